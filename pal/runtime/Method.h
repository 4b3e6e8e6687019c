#pragma once
// pal::Method: one entry of a class's method table as a lookup answers it: the selector, its
// implementation and the class whose own table holds the entry (a superclass when it is inherited).

#include <string>

#include "pal/runtime/Implementation.h"

namespace pal {

class Class;

struct Method {
  std::string selector;
  Implementation implementation;
  const Class* owner = nullptr;
};

}  // namespace pal
