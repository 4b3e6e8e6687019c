#include "pal/foundation/Object.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace pal {

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

std::string Object::className() const {
  return demangledTypeName(typeid(*this));
}

std::string Object::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + className() + ": " + address + ">";
}

Value Object::valueForKey(std::string_view) const {
  return {};
}

bool Object::setValueForKey(const Value&, std::string_view) {
  return false;
}

Value Object::valueForKeyPath(std::string_view keyPath) const {
  const Object* current = this;
  Ref<Object> hold;
  while (true) {
    auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) {
      return current->valueForKey(keyPath);
    }
    Value part = current->valueForKey(keyPath.substr(0, dot));
    hold = part.asObject();
    if (!hold) {
      return {};
    }
    current = hold.get();
    keyPath.remove_prefix(dot + 1);
  }
}

}  // namespace pal
