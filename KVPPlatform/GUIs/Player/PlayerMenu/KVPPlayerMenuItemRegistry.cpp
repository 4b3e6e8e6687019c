/*
 * Keeps lists of classes by parent name and builds new item trees from them on request.
 * Registration and lookup share the map under a mutex, while building works on copied lists
 * outside it. The recursion carries the names of the classes above the current one, which is how
 * it recognises a loop.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemRegistry.h"

#include <algorithm>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"
#include "pal/foundation/NoDestructor.h"

KVPPlayerMenuItemRegistry& KVPPlayerMenuItemRegistry::shared() {
  // Being local to the function, the registry is made at the first call, so code running during
  // static initialisation can register into it whatever the order of the source files. It is not
  // destroyed at exit.
  static pal::NoDestructor<KVPPlayerMenuItemRegistry> registry;
  return registry.get();
}

void KVPPlayerMenuItemRegistry::registerMenuItemClass(pal::Class* cls, pal::Class* parent) {
  pal::Class* base = KVPPlayerMenuItem::menuItemClass();
  if (!cls || !cls->isSubclassOfClass(base)) {
    return;
  }
  // The key is the parent's name, so a class may be registered before its parent is; it shows up
  // once the parent is in the tree.
  const std::string key = parent ? parent->name() : base->name();
  std::lock_guard lock(mutex_);
  classes_[key].push_back(cls);
}

std::vector<pal::Class*> KVPPlayerMenuItemRegistry::classesUnder(const std::string& parentClassName) const {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(parentClassName);
  // A copy is returned so that build can make instances without holding the lock, and a
  // registration meanwhile cannot disturb its loop.
  return found == classes_.end() ? std::vector<pal::Class*>{} : found->second;
}

std::vector<pal::Ref<KVPPlayerMenuItem>> KVPPlayerMenuItemRegistry::menuItemsFromParent(
    const std::string& parentClassName) const {
  // Starting with the parent's own name catches a class registered directly under itself.
  std::vector<std::string> path{parentClassName};
  return build(parentClassName, path);
}

std::vector<pal::Ref<KVPPlayerMenuItem>> KVPPlayerMenuItemRegistry::rootMenuItems() const {
  return menuItemsFromParent(KVPPlayerMenuItem::menuItemClass()->name());
}

std::vector<pal::Ref<KVPPlayerMenuItem>> KVPPlayerMenuItemRegistry::build(
    const std::string& parentClassName,
    std::vector<std::string>& path) const {
  std::vector<pal::Ref<KVPPlayerMenuItem>> items;
  for (pal::Class* cls : classesUnder(parentClassName)) {
    // A class registered below itself would make an endless tree; it is left out where it repeats.
    if (std::find(path.begin(), path.end(), cls->name()) != path.end()) {
      MZR_LOG_ERROR("Menu item class " + cls->name() + " is registered below itself; left out");
      continue;
    }
    auto item = std::dynamic_pointer_cast<KVPPlayerMenuItem>(cls->makeInstance());
    if (!item) {
      MZR_LOG_ERROR("Menu item class " + cls->name() + " makes no menu item; left out");
      continue;
    }
    // The path holds just the ancestors of the current level, because each name is taken off again
    // after its subtree is built. With A under B and B under A, the second A is dropped, yet one
    // class may still appear under two different parents.
    path.push_back(cls->name());
    item->setSubItems(build(cls->name(), path));
    path.pop_back();
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a->index() < b->index(); });
  return items;
}
