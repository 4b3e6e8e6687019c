#pragma once
// pal::ClassRegistry: the process-wide table of classes by name. Registration is explicit and thread-safe;
// a class whose superclass is named before that superclass is registered waits, unseen, until it is, so
// registrars that run during static initialisation work in any order.

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "pal/runtime/Class.h"

namespace pal {

class ClassRegistry {
 public:
  // The one registry of the process, made on first use from any thread.
  static ClassRegistry& shared();

  // Registers a descriptor under its name, below the given superclass (nullptr for a root class), and
  // answers it. A superclass that is not a registered class throws pal::InvalidArgumentException.
  // Registering a name again answers the descriptor already there when the superclass is the same, and
  // throws pal::InternalInconsistencyException when it differs.
  Class* registerClass(std::string name, Class* superclass, Class::Factory factory = {});
  Class* registerClass(std::unique_ptr<Class> descriptor, Class* superclass);

  // Registers below a superclass given by name ("" for a root class). When that superclass is not there
  // yet, the class waits and is linked (and becomes visible) as soon as it is registered.
  void registerClassNamed(std::string name, std::string superclassName, Class::Factory factory = {});
  void registerClassNamed(std::unique_ptr<Class> descriptor, std::string superclassName);

  // Ties a C++ type to a class, so that calls on an object of that dynamic type dispatch through it.
  void bindType(const Class* cls, std::type_index type);

  // nullptr when no linked class has the name.
  Class* classNamed(std::string_view name) const;
  // The class bound to the object's dynamic type, or nullptr.
  Class* classOf(const Object& object) const;
  Class* classForType(std::type_index type) const;

  // Every linked proper subclass (direct or not) of the class, in the order they were linked.
  std::vector<Class*> subclassesOf(const Class* cls) const;
  // Only the classes whose superclass is this one, in the order they were linked.
  std::vector<Class*> directSubclassesOf(const Class* cls) const;
  // Every linked class, in the order they were linked.
  std::vector<Class*> allClasses() const;
  // Classes still waiting for their superclass (for diagnostics).
  std::vector<std::string> waitingClassNames() const;

  // Makes an instance of the class of that name; nullptr when unknown or without a factory.
  Ref<Object> makeInstance(std::string_view className) const;

 private:
  ClassRegistry() = default;

  struct Waiting {
    std::unique_ptr<Class> descriptor;
    std::string superclassName;
  };

  Class* linkLocked(std::unique_ptr<Class> descriptor, Class* superclass);
  void linkWaitingBelowLocked(Class* superclass);
  Class* existingLocked(const std::string& name, const Class* superclass) const;

  mutable std::shared_mutex lock_;
  std::vector<std::unique_ptr<Class>> classes_;  // linked, in link order
  std::unordered_map<std::string, Class*> byName_;
  std::unordered_map<std::type_index, Class*> byType_;
  std::vector<Waiting> waiting_;
};

// Registers a class when constructed; meant as a static object next to the class it registers.
struct ClassRegistrar {
  ClassRegistrar(std::string name, std::string superclassName, Class::Factory factory = {}) {
    ClassRegistry::shared().registerClassNamed(std::move(name), std::move(superclassName),
                                               std::move(factory));
  }
};

}  // namespace pal
