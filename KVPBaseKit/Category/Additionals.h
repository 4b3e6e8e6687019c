#pragma once
// A set that does not keep its members alive, for listeners that must not be owned by what they
// listen to. Members compare by identity, and a member that goes away drops out of the set by itself.

#include <memory>

#include "pal/foundation/Object.h"
#include "pal/foundation/WeakSet.h"

namespace Additionals {

// A new, empty set of that kind.
template <class T = pal::Object>
std::shared_ptr<pal::WeakSet<T>> weakObjectsPointerSet() {
  return std::make_shared<pal::WeakSet<T>>();
}

}  // namespace Additionals
