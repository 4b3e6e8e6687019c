/*
 * Picks the class a call on an object goes through and builds the errors for calls that cannot be
 * made. A null class is written as nil in both messages.
 */
#include "pal/runtime/Runtime.h"

#include <string>

#include "pal/foundation/Exception.h"

namespace pal::runtime {

void throwUnrecognizedSelector(const Class* cls, std::string_view selector) {
  throw InvalidArgumentException("-[" + (cls ? cls->name() : std::string("nil")) + " " +
                                 std::string(selector) + "]: unrecognized selector");
}

void throwSignatureMismatch(const Class* cls, std::string_view selector, const std::type_info& wanted) {
  throw InvalidArgumentException("-[" + (cls ? cls->name() : std::string("nil")) + " " +
                                 std::string(selector) + "]: called as " + demangledTypeName(wanted) +
                                 " but defined with another signature");
}

const Class* dispatchClass(const Object& object, std::type_index staticType) {
  ClassRegistry& registry = ClassRegistry::shared();
  // With only a base bound, an object of a derived type misses here and falls back to the type the
  // caller knows it by.
  if (const Class* cls = registry.classOf(object)) {
    return cls;
  }
  return registry.classForType(staticType);
}

}  // namespace pal::runtime
