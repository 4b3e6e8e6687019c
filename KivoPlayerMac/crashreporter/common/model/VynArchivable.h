#pragma once
// VynArchivable: what a record declares so that its variables can be written into a keyed archive and
// read back by name: per class, the table of its own variables (archive key, how to read and set the value,
// which model classes may appear inside it) and its superclass's table.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

struct VynArchiveField {
  // The archive key: the variable's name as declared, leading underscore included.
  std::string name;
  // The value, or null when the variable is nil.
  std::function<pal::Value(const pal::Object& object)> get;
  // Sets the variable from a decoded value; values of another kind are ignored.
  std::function<void(pal::Object& object, const pal::Value& value)> set;
  // The model classes that may be made while decoding this variable; nothing else is instantiated.
  pal::KeyedUnarchiver::ClassSet classes;
};

struct VynArchiveClass {
  std::string name;
  const VynArchiveClass* superclass = nullptr;
  std::vector<VynArchiveField> fields;
};

class VynArchivable {
 public:
  virtual ~VynArchivable() = default;
  // The table of the object's own class.
  virtual const VynArchiveClass& archiveClass() const = 0;
};
