#pragma once
// pal::PasteboardWriting: something that can put itself on a pasteboard: the types it offers and, per
// type, a property-list value.

#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Value.h"

namespace pal {

class PasteboardWriting {
 public:
  virtual ~PasteboardWriting() = default;
  virtual std::vector<std::string> writableTypes() const = 0;
  // No value for a type the writer does not offer.
  virtual std::optional<Value> propertyListForType(const std::string& type) const = 0;
};

}  // namespace pal
