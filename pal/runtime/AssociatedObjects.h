#pragma once
// Associated objects: values kept with any pal::Object under a string key, held strongly (Retain) or
// weakly (Assign), without the object's class declaring a field for them.

#include <cstddef>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace pal::runtime {

enum class AssociationPolicy {
  Assign,  // an object value is held weakly and reads as null once it has gone; other values are copied
  Retain,  // the value is held until replaced, removed, or its owner has gone
};

// Sets (or, for a null value, removes) the value under the key. The owner must be held by a pal::Ref:
// throws pal::InvalidArgumentException otherwise. A previous value is released after the call's lock
// is dropped, so its destructor may use associations itself.
void setAssociatedObject(const Object& owner,
                         std::string_view key,
                         Value value,
                         AssociationPolicy policy = AssociationPolicy::Retain);

// The value under the key, or null.
Value associatedObject(const Object& owner, std::string_view key);

template <class T>
Ref<T> associatedObjectAs(const Object& owner, std::string_view key) {
  return associatedObject(owner, key).asObject<T>();
}

// Removes every value of the owner. Safe to call from the owner's destructor, which releases its values at
// once instead of at the next sweep.
void removeAssociatedObjects(const Object& owner);

// Associations are kept in a side table keyed by the owner's address and checked against the owner's
// identity (its shared ownership) on every access, so an object made later at the same address never sees
// them. Values of owners that have gone are released at the next access to that address, by the sweep that
// runs every so many accesses, or by this call. Answers the number of owners whose values it released.
std::size_t pruneAssociations();

// The number of owners that have values in the table, gone ones not yet swept included (for tests).
std::size_t associationOwnerCount();

}  // namespace pal::runtime
