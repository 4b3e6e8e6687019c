/*
 * Links class descriptors into a tree and answers lookups by name and by C++ type. A registration
 * checks the name, links the descriptor and then links the classes waiting below it under one
 * exclusive lock, so queries, which take the lock shared, see a class only once its superclass is
 * set. A class named below an unknown superclass is parked in waiting_ instead. classes_ owns the
 * linked descriptors and the maps hold plain pointers to them; linked classes are not removed, so
 * those pointers stay valid.
 */
#include "pal/runtime/ClassRegistry.h"

#include <algorithm>

#include "pal/foundation/Exception.h"

namespace pal {

ClassRegistry& ClassRegistry::shared() {
  static ClassRegistry* registry = new ClassRegistry();  // never destroyed: descriptors outlive every user
  return *registry;
}

// Needs lock_ held. Superclasses are compared by pointer and nullptr counts as one: a root class
// registered again as a root is a repeat, but registered again below a superclass it is a clash
// and throws.
Class* ClassRegistry::existingLocked(const std::string& name, const Class* superclass) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    return nullptr;
  }
  if (it->second->superclass() != superclass) {
    throw InternalInconsistencyException("Class '" + name +
                                         "' is already registered with another superclass");
  }
  return it->second;
}

Class* ClassRegistry::registerClass(std::string name, Class* superclass, Class::Factory factory) {
  return registerClass(std::make_unique<Class>(std::move(name), std::move(factory)), superclass);
}

Class* ClassRegistry::registerClass(std::unique_ptr<Class> descriptor, Class* superclass) {
  if (!descriptor) {
    throw InvalidArgumentException("registerClass: no descriptor");
  }
  std::unique_lock lock(lock_);
  // The pointer is compared as well as the name, so an unlinked descriptor that merely shares a
  // registered name is refused as a superclass.
  if (superclass) {
    auto known = byName_.find(superclass->name());
    if (known == byName_.end() || known->second != superclass) {
      throw InvalidArgumentException("registerClass: the superclass of '" + descriptor->name() +
                                     "' is not a registered class");
    }
  }
  // On a repeat the new descriptor is destroyed together with its factory; those of the first
  // registration stay in force.
  if (Class* existing = existingLocked(descriptor->name(), superclass)) {
    return existing;
  }
  Class* linked = linkLocked(std::move(descriptor), superclass);
  linkWaitingBelowLocked(linked);
  return linked;
}

void ClassRegistry::registerClassNamed(std::string name, std::string superclassName, Class::Factory factory) {
  registerClassNamed(std::make_unique<Class>(std::move(name), std::move(factory)), std::move(superclassName));
}

void ClassRegistry::registerClassNamed(std::unique_ptr<Class> descriptor, std::string superclassName) {
  if (!descriptor) {
    throw InvalidArgumentException("registerClassNamed: no descriptor");
  }
  std::unique_lock lock(lock_);
  Class* superclass = nullptr;
  if (!superclassName.empty()) {
    auto it = byName_.find(superclassName);
    if (it == byName_.end()) {
      // A repeat is recognised by both names, so a class queued twice below one superclass waits
      // once. The same name below two different superclasses waits twice: the superclass
      // registered first gets the class, and registering the other one then throws.
      bool alreadyWaiting = std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) {
        return w.descriptor->name() == descriptor->name() && w.superclassName == superclassName;
      });
      if (!alreadyWaiting) {
        waiting_.push_back({std::move(descriptor), std::move(superclassName)});
      }
      return;
    }
    superclass = it->second;
  }
  if (existingLocked(descriptor->name(), superclass)) {
    return;
  }
  Class* linked = linkLocked(std::move(descriptor), superclass);
  linkWaitingBelowLocked(linked);
}

Class* ClassRegistry::linkLocked(std::unique_ptr<Class> descriptor, Class* superclass) {
  // Set before the class is put in the tables. superclass() is read without lock_, and this
  // release store pairs with its acquire load.
  descriptor->superclass_.store(superclass, std::memory_order_release);
  // Taken before the move, which leaves descriptor null.
  Class* linked = descriptor.get();
  classes_.push_back(std::move(descriptor));
  byName_.emplace(linked->name(), linked);
  return linked;
}

// Works through a list of parents instead of recursing. With C waiting below B and B below A,
// registering A links B and adds it to the list; B's turn scans waiting_ again and links C. It
// ends because each class linked here has left waiting_.
void ClassRegistry::linkWaitingBelowLocked(Class* superclass) {
  std::vector<Class*> newlyLinked{superclass};
  while (!newlyLinked.empty()) {
    Class* parent = newlyLinked.back();
    newlyLinked.pop_back();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->superclassName != parent->name()) {
        ++it;
        continue;
      }
      // Moved out before the erase, which destroys the entry that held it.
      std::unique_ptr<Class> descriptor = std::move(it->descriptor);
      it = waiting_.erase(it);
      // A name taken meanwhile keeps its first registration; a clash of superclasses is reported.
      if (existingLocked(descriptor->name(), parent)) {
        continue;
      }
      newlyLinked.push_back(linkLocked(std::move(descriptor), parent));
    }
  }
}

// The lookup proves that the pointer is the linked descriptor and also yields the non-const
// pointer the map stores. Binding a type again replaces its earlier class, and several types may
// share one class.
void ClassRegistry::bindType(const Class* cls, std::type_index type) {
  std::unique_lock lock(lock_);
  auto it = byName_.find(cls ? cls->name() : std::string());
  if (!cls || it == byName_.end() || it->second != cls) {
    throw InvalidArgumentException("bindType: the class is not registered");
  }
  byType_.insert_or_assign(type, it->second);
}

Class* ClassRegistry::classNamed(std::string_view name) const {
  std::shared_lock lock(lock_);
  // The map is keyed by std::string with the default hash, so a string_view has to be turned into
  // a string first.
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

Class* ClassRegistry::classForType(std::type_index type) const {
  std::shared_lock lock(lock_);
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// typeid gives the most derived type and the match is exact: an object of an unbound subclass gets
// nullptr here even when its base is bound.
Class* ClassRegistry::classOf(const Object& object) const {
  return classForType(typeid(object));
}

std::vector<Class*> ClassRegistry::subclassesOf(const Class* cls) const {
  std::shared_lock lock(lock_);
  std::vector<Class*> result;
  for (const auto& c : classes_) {
    if (c->isProperSubclassOf(cls)) {
      result.push_back(c.get());
    }
  }
  return result;
}

std::vector<Class*> ClassRegistry::directSubclassesOf(const Class* cls) const {
  std::shared_lock lock(lock_);
  std::vector<Class*> result;
  for (const auto& c : classes_) {
    // Root classes have a null superclass, so without the test of cls a null argument would answer
    // all of them.
    if (cls && c->superclass() == cls) {
      result.push_back(c.get());
    }
  }
  return result;
}

std::vector<Class*> ClassRegistry::allClasses() const {
  std::shared_lock lock(lock_);
  std::vector<Class*> result;
  result.reserve(classes_.size());
  for (const auto& c : classes_) {
    result.push_back(c.get());
  }
  return result;
}

std::vector<std::string> ClassRegistry::waitingClassNames() const {
  std::shared_lock lock(lock_);
  std::vector<std::string> result;
  for (const auto& w : waiting_) {
    result.push_back(w.descriptor->name());
  }
  return result;
}

// lock_ is released when classNamed returns, so the factory runs without it and may itself look up
// or register classes.
Ref<Object> ClassRegistry::makeInstance(std::string_view className) const {
  Class* cls = classNamed(className);
  return cls ? cls->makeInstance() : nullptr;
}

}  // namespace pal
