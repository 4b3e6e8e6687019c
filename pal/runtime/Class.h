#pragma once
// pal::Class: the run-time descriptor of a class: its name, its superclass, a factory for instances and a
// table of named methods that can be added, replaced and exchanged while the program runs. Descriptors are
// made and owned by pal::ClassRegistry and live until the process ends, so Class* is a stable identity.

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/runtime/Implementation.h"
#include "pal/runtime/Method.h"

namespace pal {

class ClassRegistry;

class Class {
 public:
  using Factory = std::function<Ref<Object>()>;

  // A descriptor for a class of this name. Its superclass is set when the registry links it.
  // Descriptors may be subclassed to carry class-side operations.
  explicit Class(std::string name, Factory factory = {});
  virtual ~Class();
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  const std::string& name() const { return name_; }
  // nullptr for a root class.
  Class* superclass() const { return superclass_.load(std::memory_order_acquire); }

  // True for the class itself and for every class that descends from other.
  bool isSubclassOfClass(const Class* other) const;
  // True only when other is a proper superclass: a class is not its own proper subclass.
  bool isProperSubclassOf(const Class* other) const;

  bool canMakeInstance() const { return static_cast<bool>(factory_); }
  // A new instance made by the factory; nullptr for a class without one.
  Ref<Object> makeInstance() const;

  // The entry for the selector in this class or the nearest superclass that has it.
  std::optional<Method> instanceMethod(std::string_view selector) const;
  // The entry in this class's own table only.
  std::optional<Method> ownMethod(std::string_view selector) const;
  bool respondsToSelector(std::string_view selector) const { return instanceMethod(selector).has_value(); }
  // The selectors of the own table, in name order.
  std::vector<std::string> ownSelectors() const;

  // Adds an entry to this class's own table. Fails (answers false, changes nothing) when the class itself
  // already has the selector or the implementation is empty; an inherited entry does not count.
  bool addMethod(std::string_view selector, Implementation implementation);
  template <class Sig, class F>
  bool addMethod(std::string_view selector, F&& body) {
    return addMethod(selector, Implementation::make<Sig>(std::forward<F>(body)));
  }

  // Sets the own entry, adding it when the class has none. Answers the own implementation it replaced
  // (empty when it was added). Throws pal::InvalidArgumentException for an empty implementation.
  Implementation replaceMethod(std::string_view selector, Implementation implementation);

  // Exchanges what the two selectors run on this class. An entry the class only inherits is first copied
  // into its own table, so superclasses and sibling classes keep what they had. Throws
  // pal::InvalidArgumentException, changing nothing, when either selector has no entry on the class or the
  // two implementations have different signatures.
  void exchangeImplementations(std::string_view first, std::string_view second);

 private:
  friend class ClassRegistry;

  const Implementation* findLocked(std::string_view selector, const Class** owner) const;

  std::string name_;
  Factory factory_;
  std::atomic<Class*> superclass_{nullptr};
  std::map<std::string, Implementation, std::less<>> methods_;  // guarded by the runtime's method lock
};

}  // namespace pal
