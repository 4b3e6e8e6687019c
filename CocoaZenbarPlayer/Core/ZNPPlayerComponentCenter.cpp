/*
 * Keeps one ordered vector of component class descriptors and answers which of them serves a given
 * player, component key, action or property key. Registration passes its input through
 * asComponentClass and appends under an exclusive lock, while lookups copy the vector under a
 * shared lock and question the copy. The lookups for a single class go through firstClass; the
 * component lookups add one step and ask the class found for a new instance. The list and its
 * mutex are function-local statics, so every center object would see the same registrations.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"

#include <algorithm>
#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"
#include "pal/foundation/Exception.h"

namespace {

const ZNPPlayerComponentClass* asComponentClass(const pal::Class* cls) {
  if (!cls || !cls->isSubclassOfClass(&ZNPPlayerComponent::classObject())) {
    return nullptr;
  }
  // Descent from ZNPPlayerComponent is not enough: a descriptor of another C++ type gives null
  // here too, so callers need only one null test.
  return dynamic_cast<const ZNPPlayerComponentClass*>(cls);
}

}  // namespace

ZNPPlayerComponentCenter& ZNPPlayerComponentCenter::defaultCenter() {
  static ZNPPlayerComponentCenter center;
  return center;
}

std::shared_mutex& ZNPPlayerComponentCenter::listMutex() {
  // Made on first use, so registration may run from a static initializer in another source file
  // without depending on initialization order.
  static std::shared_mutex mutex;
  return mutex;
}

std::vector<const ZNPPlayerComponentClass*>& ZNPPlayerComponentCenter::list() {
  static std::vector<const ZNPPlayerComponentClass*> classes;
  return classes;
}

bool ZNPPlayerComponentCenter::registerComponentClass(const pal::Class* cls) {
  const ZNPPlayerComponentClass* componentClass = asComponentClass(cls);
  if (!componentClass) {
    return false;
  }
  std::unique_lock lock(listMutex());
  // Duplicates are kept. After registering A, B, A the list has three entries:
  // componentClassesForPlayer can answer A twice, while first-match lookups behave as if the last
  // entry were absent.
  list().push_back(componentClass);
  return true;
}

void ZNPPlayerComponentCenter::registerComponentClasses(std::initializer_list<const pal::Class*> classes) {
  for (const pal::Class* cls : classes) {
    // The result is dropped, so a rejected class is skipped and the rest still register. The lock
    // is taken once per class, so another thread's class may land between two of these.
    registerComponentClass(cls);
  }
}

void ZNPPlayerComponentCenter::unregisterComponentClass(const pal::Class* cls) {
  const ZNPPlayerComponentClass* componentClass = asComponentClass(cls);
  if (!componentClass) {
    return;
  }
  std::unique_lock lock(listMutex());
  // A lookup that has already taken its copy can still answer this class afterwards.
  std::erase(list(), componentClass);
}

std::vector<const ZNPPlayerComponentClass*> ZNPPlayerComponentCenter::registeredComponentClasses() {
  std::shared_lock lock(listMutex());
  // The returned copy is made before the lock is released.
  return list();
}

std::vector<const ZNPPlayerComponentClass*> ZNPPlayerComponentCenter::componentClassesForPlayer(
    const ZNPPlayer* player) {
  std::vector<const ZNPPlayerComponentClass*> result;
  if (!player) {
    return result;
  }
  for (const auto* cls : registeredComponentClasses()) {
    if (cls->respondsToPlayer(*player)) {
      result.push_back(cls);
    }
  }
  return result;
}

template <class Match>
const ZNPPlayerComponentClass* ZNPPlayerComponentCenter::firstClass(const ZNPPlayer* player,
                                                                    const Match& match) {
  if (!player) {
    return nullptr;
  }
  // A copy, so that no class operation runs while the list is locked.
  for (const auto* cls : registeredComponentClasses()) {
    // The player test comes first, so match runs only on classes that serve this player.
    if (cls->respondsToPlayer(*player) && match(*cls)) {
      return cls;
    }
  }
  return nullptr;
}

const ZNPPlayerComponentClass* ZNPPlayerComponentCenter::componentClassForPlayer(
    const ZNPPlayer* player,
    std::string_view componentKey) {
  if (componentKey.empty()) {
    return nullptr;
  }
  // componentIdentifier falls back to the class name, so a class with no identifier declared or
  // inherited is found by that name.
  return firstClass(
      player, [&](const ZNPPlayerComponentClass& cls) { return cls.componentIdentifier() == componentKey; });
}

const ZNPPlayerComponentClass* ZNPPlayerComponentCenter::componentClassForPlayerAction(
    const ZNPPlayer* player,
    const ZNPPlayerAction* action) {
  if (!action) {
    return nullptr;
  }
  return firstClass(player, [&](const ZNPPlayerComponentClass& cls) {
    return cls.supportsActionType(action->actionType());
  });
}

const ZNPPlayerComponentClass* ZNPPlayerComponentCenter::componentClassForPlayerPropertyKey(
    const ZNPPlayer* player,
    std::string_view propertyKey) {
  if (propertyKey.empty()) {
    return nullptr;
  }
  return firstClass(player,
                    [&](const ZNPPlayerComponentClass& cls) { return cls.supportsPropertyKey(propertyKey); });
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerComponentCenter::componentForPlayer(
    const pal::Ref<ZNPPlayer>& player,
    std::string_view componentKey) const {
  // A null player passes through as a null pointer, finds no class and so ends in a null
  // component.
  const auto* cls = componentClassForPlayer(player.get(), componentKey);
  return cls ? cls->componentForPlayer(player) : nullptr;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerComponentCenter::componentForPlayer(
    const pal::Ref<ZNPPlayer>& player,
    const ZNPPlayerAction* action) const {
  const auto* cls = componentClassForPlayerAction(player.get(), action);
  return cls ? cls->componentForPlayer(player) : nullptr;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerComponentCenter::componentForPlayerPropertyKey(
    const pal::Ref<ZNPPlayer>& player,
    std::string_view propertyKey) const {
  const auto* cls = componentClassForPlayerPropertyKey(player.get(), propertyKey);
  return cls ? cls->componentForPlayer(player) : nullptr;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerComponentCenter::playerComponentForClass(const pal::Class* cls) const {
  if (!asComponentClass(cls)) {
    throw pal::InternalInconsistencyException("Can NOT dequeue player component for class '" +
                                              (cls ? cls->name() : std::string("(null)")) + "'.");
  }
  return nullptr;
}
