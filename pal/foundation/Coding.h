#pragma once
// pal::Coding: what an object adopts to be written into a keyed archive and made again from one, and
// the registry of codable classes by name that the unarchiver instantiates from.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Object.h"

namespace pal {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
 public:
  // Makes an object from the unarchiver's current record; answers nullptr (after failWithError, when it
  // is a failure rather than a nil value) when it cannot.
  using Factory = std::function<Ref<Object>(KeyedUnarchiver& coder)>;

  struct ClassInfo {
    std::string name;
    Factory factory;
    bool supportsSecureCoding = false;
  };

  virtual ~Coding() = default;
  // Writes the object's state for keys of its choosing. The archive names the class by
  // Object::className(), so that is the name to register.
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;

  // Registration is explicit (called from a registration function at start-up or in a test), so it never
  // depends on the order of static initialisers. Registering a name again replaces the entry. Names used
  // by the archive for its own containers ("pal.Array", "pal.Dictionary", "pal.Date") are refused with
  // InvalidArgumentException. Thread-safe.
  static void registerClass(std::string name, Factory factory, bool supportsSecureCoding);
  template <class T>
  static void registerClass(std::string name, bool supportsSecureCoding = true) {
    registerClass(
        std::move(name), [](KeyedUnarchiver& coder) -> Ref<Object> { return T::initWithCoder(coder); },
        supportsSecureCoding);
  }
  static std::optional<ClassInfo> registeredClass(std::string_view name);
  static bool isReservedClassName(std::string_view name);
};

}  // namespace pal
