#include "KVPBaseKit/Runtime/RuntimeUtils.h"

#include <cstdio>
#include <string>

#include "pal/runtime/Class.h"

bool instanceMethodSwizzling(pal::Class* cls,
                             std::string_view firstSelector,
                             std::string_view secondSelector) {
  if (!cls) {
    return false;
  }
  const auto first = cls->instanceMethod(firstSelector);
  const auto second = cls->instanceMethod(secondSelector);
  if (!first || !second) {
    std::fprintf(stderr, "instanceMethodSwizzling: %s does not respond to %s\n", cls->name().c_str(),
                 std::string(first ? secondSelector : firstSelector).c_str());
    return false;
  }
  if (first->implementation.signature() != second->implementation.signature()) {
    std::fprintf(stderr, "instanceMethodSwizzling: %s and %s of %s have different signatures\n",
                 std::string(firstSelector).c_str(), std::string(secondSelector).c_str(),
                 cls->name().c_str());
    return false;
  }
  // When the class only inherits the first method, it gets its own entry with the second body and its
  // own entry for the second selector gets the first body.
  if (cls->addMethod(firstSelector, second->implementation)) {
    cls->replaceMethod(secondSelector, first->implementation);
    return true;
  }
  // The class defines the first method itself. The runtime's exchange copies an inherited second
  // method into the class before exchanging, so the superclass that defines it is left untouched.
  cls->exchangeImplementations(firstSelector, secondSelector);
  return true;
}

bool is_subclass_of(const pal::Class* cls, const pal::Class* superclass) {
  if (!cls || !superclass) {
    return false;
  }
  return cls->isProperSubclassOf(superclass);
}
