#pragma once
// KVPPlayerMenuItemRegistry: which context-menu item classes go under which parent item class, in the order
// they registered, and the item trees built from that. The process's registry (shared) is filled while the
// program starts and never shrinks; tests may build their own.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/runtime/Class.h"

class KVPPlayerMenuItem;

class KVPPlayerMenuItemRegistry {
 public:
  static KVPPlayerMenuItemRegistry& shared();

  // Appends cls under parent (under the base item class when parent is null). A class that is not the
  // base item class or below it is ignored; one registered twice is listed twice.
  void registerMenuItemClass(pal::Class* cls, pal::Class* parent);
  // The classes registered under the parent class name, in registration order.
  std::vector<pal::Class*> classesUnder(const std::string& parentClassName) const;
  // New items of the classes under the parent name, each with its own subtree, sorted by index; items of
  // equal index keep their registration order. Nothing is cached.
  std::vector<pal::Ref<KVPPlayerMenuItem>> menuItemsFromParent(const std::string& parentClassName) const;
  // The tree below the top level.
  std::vector<pal::Ref<KVPPlayerMenuItem>> rootMenuItems() const;

 private:
  std::vector<pal::Ref<KVPPlayerMenuItem>> build(const std::string& parentClassName,
                                                 std::vector<std::string>& path) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<pal::Class*>, std::less<>> classes_;
};
