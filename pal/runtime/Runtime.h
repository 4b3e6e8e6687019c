#pragma once
// Calls through method tables. Code whose operations may be exchanged at run time calls them with
// pal::runtime::invoke, so that it runs whatever the class's table holds at that moment.

#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"

namespace pal::runtime {

[[noreturn]] void throwUnrecognizedSelector(const Class* cls, std::string_view selector);
[[noreturn]] void throwSignatureMismatch(const Class* cls,
                                         std::string_view selector,
                                         const std::type_info& wanted);

// The class an object dispatches through: the class bound to its dynamic type, else the one bound to the
// static type the caller knows it by (so a subclass without a class of its own uses its base's table).
// nullptr when neither is bound.
const Class* dispatchClass(const Object& object, std::type_index staticType);

// Calls the class's entry for the selector with exactly these arguments. Sig is the signature the entry
// was made with. Throws pal::InvalidArgumentException when the class has no such entry or the entry has
// another signature.
template <class Sig, class... Args>
decltype(auto) invoke(const Class* cls, std::string_view selector, Args&&... args) {
  std::optional<Method> method = cls ? cls->instanceMethod(selector) : std::nullopt;
  if (!method) {
    throwUnrecognizedSelector(cls, selector);
  }
  const std::function<Sig>* body = method->implementation.template target<Sig>();
  if (!body) {
    throwSignatureMismatch(cls, selector, typeid(Sig));
  }
  // The Method copy keeps the implementation alive even if the entry is exchanged during the call.
  return (*body)(std::forward<Args>(args)...);
}

// Calls the entry of the object's class with the object as the first argument:
// invoke<void(pal::View&, bool)>(view, "setNeedsDisplay:", true).
template <class Sig, class T, class... Args>
requires std::is_base_of_v<Object, T>
decltype(auto) invoke(T& object, std::string_view selector, Args&&... args) {
  return invoke<Sig>(dispatchClass(object, typeid(T)), selector, object, std::forward<Args>(args)...);
}

// Whether the object's class (as dispatchClass finds it) has an entry for the selector.
template <class T>
requires std::is_base_of_v<Object, T>
bool respondsToSelector(const T& object, std::string_view selector) {
  const Class* cls = dispatchClass(object, typeid(T));
  return cls && cls->respondsToSelector(selector);
}

}  // namespace pal::runtime
