/*
 * Looks selectors up along the superclass chain and edits one class's own method table, all under
 * a single lock shared by every class. Readers take the lock shared and answer copies of entries,
 * so a result stays usable after the table changes. The methods that edit take it exclusively and
 * write only to this class's own map, never to a superclass's. The name and factory are set at
 * construction and read without the lock, and the superclass link is atomic.
 */
#include "pal/runtime/Class.h"

#include <mutex>
#include <shared_mutex>

#include "pal/foundation/Exception.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {

namespace {

// One lock for every method table: an exchange reads inherited entries of superclasses and writes the
// class's own table as one step, and lookups by many threads share it.
// Never destroyed: other threads may still call through method tables while the process exits.
std::shared_mutex& methodLock() {
  static NoDestructor<std::shared_mutex> lock;
  return lock.get();
}

}  // namespace

Class::Class(std::string name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

Class::~Class() = default;

bool Class::isSubclassOfClass(const Class* other) const {
  if (!other) {
    return false;
  }
  for (const Class* c = this; c; c = c->superclass()) {
    if (c == other) {
      return true;
    }
  }
  return false;
}

// Starts the walk one step up, which leaves the class itself out. With C below B below root A, C
// against A walks B, then A, and answers true; A against A has no parent to start from and answers
// false.
bool Class::isProperSubclassOf(const Class* other) const {
  const Class* parent = superclass();
  return other && parent && parent->isSubclassOfClass(other);
}

Ref<Object> Class::makeInstance() const {
  return factory_ ? factory_() : nullptr;
}

// The caller must hold the method lock, and must copy what the pointer shows before it drops the
// lock or changes the table. The nearest class wins, so an own entry hides an inherited one. owner
// is left as it was when nothing is found.
const Implementation* Class::findLocked(std::string_view selector, const Class** owner) const {
  for (const Class* c = this; c; c = c->superclass()) {
    auto it = c->methods_.find(selector);
    if (it != c->methods_.end()) {
      if (owner) {
        *owner = c;
      }
      return &it->second;
    }
  }
  return nullptr;
}

std::optional<Method> Class::instanceMethod(std::string_view selector) const {
  std::shared_lock lock(methodLock());
  const Class* owner = nullptr;
  const Implementation* found = findLocked(selector, &owner);
  if (!found) {
    return std::nullopt;
  }
  // The copy shares ownership of the holder, so the caller can run the body after the lock is
  // dropped, even while another thread replaces the entry.
  return Method{std::string(selector), *found, owner};
}

std::optional<Method> Class::ownMethod(std::string_view selector) const {
  std::shared_lock lock(methodLock());
  auto it = methods_.find(selector);
  if (it == methods_.end()) {
    return std::nullopt;
  }
  return Method{it->first, it->second, this};
}

std::vector<std::string> Class::ownSelectors() const {
  std::shared_lock lock(methodLock());
  std::vector<std::string> result;
  result.reserve(methods_.size());
  for (const auto& entry : methods_) {
    result.push_back(entry.first);
  }
  return result;
}

bool Class::addMethod(std::string_view selector, Implementation implementation) {
  if (!implementation) {
    return false;
  }
  std::unique_lock lock(methodLock());
  // emplace leaves an entry that is already there alone and reports false, so the test and the
  // insertion are one step.
  return methods_.emplace(std::string(selector), std::move(implementation)).second;
}

Implementation Class::replaceMethod(std::string_view selector, Implementation implementation) {
  // An empty entry would still be found by lookups and would hide an inherited method, so it is
  // refused before the table is touched.
  if (!implementation) {
    throw InvalidArgumentException("replaceMethod: empty implementation for '" + std::string(selector) +
                                   "' of class '" + name_ + "'");
  }
  std::unique_lock lock(methodLock());
  auto it = methods_.find(selector);
  if (it == methods_.end()) {
    methods_.emplace(std::string(selector), std::move(implementation));
    return {};
  }
  return std::exchange(it->second, std::move(implementation));
}

void Class::exchangeImplementations(std::string_view first, std::string_view second) {
  std::unique_lock lock(methodLock());
  const Implementation* a = findLocked(first, nullptr);
  const Implementation* b = findLocked(second, nullptr);
  if (!a || !b) {
    throw InvalidArgumentException("exchangeImplementations: class '" + name_ + "' has no method '" +
                                   std::string(a ? second : first) + "'");
  }
  // Callers fetch a body by its exact signature, so after a swap of unlike ones calls through
  // either selector would fail.
  if (a->signature() != b->signature()) {
    throw InvalidArgumentException("exchangeImplementations: '" + std::string(first) + "' and '" +
                                   std::string(second) + "' of class '" + name_ +
                                   "' have different signatures");
  }
  // Comes after the lookups, so an unknown selector named twice still throws.
  if (first == second) {
    return;
  }
  // Both are copied before either write, since a and b may point into this class's own map. With
  // own f holding X and inherited g holding Y, the own table ends with f as Y and g as X, while
  // the superclass keeps g as Y.
  Implementation firstImp = *a;
  Implementation secondImp = *b;
  methods_.insert_or_assign(std::string(first), std::move(secondImp));
  methods_.insert_or_assign(std::string(second), std::move(firstImp));
}

}  // namespace pal
