/*
 * Ties one player to its components and signals: it turns requests into actions for the player,
 * finds or makes the component that should handle an action, component key or property key, and
 * hands messages to the components that accept them. Components are made on demand through
 * ZNPPlayerComponentCenter, attached to the controller, then appended to a list that lookups
 * search in order, with two caches in front of it for keys. lock_ guards the current item, the
 * signals, the list and the caches; creationLock_ lets one thread at a time add components;
 * relationsLock_ guards the links to manager, owner and proxy. creationLock_ is taken before
 * lock_, so code that holds lock_ must not ask for creationLock_.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"

#include <set>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerSignal.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/NotificationCenter.h"

namespace {

// Each player class announces itself once, when the first player of that class gets its controller.
void announcePlayerClass(const ZNPPlayer& player) {
  static std::mutex mutex;
  static std::set<std::string> announced;
  const std::string name = player.className();
  {
    // The name is recorded under the lock but posted after its release, so an observer that
    // creates another player can enter this function again. A second thread may therefore return
    // before the first has finished posting.
    std::lock_guard lock(mutex);
    if (!announced.insert(name).second) {
      return;
    }
  }
  pal::NotificationCenter::defaultCenter().post(ZNPPlayerClassDidInitializeNotification, nullptr,
                                                pal::Dictionary{{"class", name}});
}

}  // namespace

ZNPPlayerController::ZNPPlayerController(pal::Ref<ZNPPlayer> player) : player_(std::move(player)) {}

ZNPPlayerController::~ZNPPlayerController() = default;

pal::Ref<ZNPPlayerController> ZNPPlayerController::controllerWithPlayer(const pal::Ref<ZNPPlayer>& player) {
  if (!player) {
    return nullptr;
  }
  announcePlayerClass(*player);
  // The controller must be owned by a shared pointer, since loading, reloading and attaching
  // components all call shared_from_this or sharedFrom. For the same reason it is handed to the
  // player here and not in the constructor.
  auto controller = std::make_shared<ZNPPlayerController>(player);
  player->setPlayerController(controller);
  return controller;
}

std::string ZNPPlayerController::description() const {
  return pal::Object::description() + "[Player: " + player_->description() + "]";
}

// ---- Entries ----

void ZNPPlayerController::loadPlayerItem(const pal::Ref<pal::Object>& item,
                                         const std::optional<pal::Dictionary>& userInfo) {
  pal::Ref<pal::Object> mediaItem = item ? item->valueForKey("mediaItem").asObject() : nullptr;
  pal::Ref<pal::Object> current;
  std::vector<pal::Ref<ZNPPlayerSignal>> signals;
  {
    // Both are copied so that the resets and the unload run without lock_. The unload leads back
    // into sendMessage, which takes lock_ itself to clear the item.
    std::lock_guard lock(lock_);
    current = currentPlayerItem_;
    signals = signals_;
  }
  // Signals are reset on every load, including one with a null item or with nothing loaded before.
  for (const auto& signal : signals) {
    signal->reset();
  }
  if (current) {
    // The loader announces the unload and stops before this returns; its did-message clears the entry.
    player_->sendAction(actionWithActionType(ZNPPlayerUnloadMediaActionType, shared_from_this()));
  }
  {
    // The new item is stored only after the unload has returned. Stored earlier, it would be wiped
    // when the unload message sets currentPlayerItem_ to null.
    std::lock_guard lock(lock_);
    currentPlayerItem_ = item;
  }
  // Read after the unload: its monitors write the entry's state back, and an entry loaded again (a
  // repeat, or the only entry of a list played round) starts where that left it, not where it was before.
  std::optional<pal::Dictionary> info = userInfo;
  // A userInfo passed by the caller replaces the item's attributes entirely, even if it is an
  // empty dictionary; the two are not merged. Attributes that are not a dictionary leave info
  // unset.
  if (item && !info) {
    const pal::Value attributes = item->valueForKey("attributes");
    if (const pal::Dictionary* dictionary = attributes.asDictionary()) {
      info = *dictionary;
    }
  }
  // A load action goes out even for a null item or one without a mediaItem; it then carries an
  // empty value as payload.
  auto load = actionWithActionType(ZNPPlayerLoadMediaActionType, shared_from_this(),
                                   mediaItem ? pal::Value(mediaItem) : pal::Value());
  load->setUserInfo(info);
  player_->sendAction(load);
}

void ZNPPlayerController::reload() {
  if (!currentPlayerItem()) {
    return;
  }
  sendActionType(ZNPPlayerReloadMediaActionType, shared_from_this());
}

pal::Ref<pal::Object> ZNPPlayerController::currentPlayerItem() const {
  std::lock_guard lock(lock_);
  return currentPlayerItem_;
}

// ---- Actions ----

void ZNPPlayerController::sendActionType(const std::string& actionType,
                                         const pal::Ref<pal::Object>& source,
                                         const pal::Value& payload) {
  sendAction(actionWithActionType(actionType, source, payload));
}

pal::Ref<ZNPPlayerAction> ZNPPlayerController::actionWithActionType(const std::string& actionType,
                                                                    const pal::Ref<pal::Object>& source,
                                                                    const pal::Value& payload) const {
  return ZNPPlayerAction::actionWithActionType(actionType, source, player_, payload);
}

void ZNPPlayerController::sendAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (!action) {
    ZNP_LOG(ZNPLogLevelWarning, "Player controller '" + description() + "' can NOT handle nil action.");
    return;
  }
  // Players are compared by identity, so an action built for another player is logged and dropped
  // even if the two players are of the same class.
  if (action->player() != player_) {
    ZNP_LOG(ZNPLogLevelError, "Player controller '" + description() + "' found unmatched action '" +
                                  action->description() + "'.");
    return;
  }
  player_->sendAction(action);
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::lookUpActionComponent(const ZNPPlayerAction& action) const {
  // The walk follows the order in which components were added, so the earliest one that accepts
  // the action wins. It uses a copy, so respondActionTest runs without lock_.
  for (const auto& component : componentsSnapshot()) {
    if (component->respondActionTest(&action)) {
      return component;
    }
  }
  return nullptr;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::componentForAction(
    const pal::Ref<ZNPPlayerAction>& action) {
  if (!action) {
    return nullptr;
  }
  if (auto component = lookUpActionComponent(*action)) {
    return component;
  }
  // The second lookup closes the gap between the first miss and getting this lock. If threads A
  // and B both miss, A makes the component and adds it; B then gets the lock, finds A's component
  // and makes none.
  std::lock_guard creation(creationLock_);
  if (auto component = lookUpActionComponent(*action)) {
    return component;  // another thread made it meanwhile
  }
  auto component = ZNPPlayerComponentCenter::defaultCenter().componentForPlayer(player_, action.get());
  if (component) {
    // No cache entry is written, because actions are matched by asking each component and not by a
    // key.
    adoptComponent(component, nullptr, {});
  }
  return component;
}

// ---- Monitors and components ----

ZNPPlayerController::ComponentList ZNPPlayerController::componentsSnapshot() const {
  std::lock_guard lock(lock_);
  return components_;
}

// The caller must hold creationLock_, or two threads could each miss and add a component for the
// same request. lock_ must not be held on entry, since it is taken here.
void ZNPPlayerController::adoptComponent(
    const pal::Ref<ZNPPlayerComponent>& component,
    std::map<std::string, pal::Ref<ZNPPlayerComponent>, std::less<>>* cache,
    std::string_view cacheKey) {
  // Attached before it is published, so that nobody else sees a component without its controller.
  component->setPlayerController(sharedFrom<ZNPPlayerController>());
  std::lock_guard lock(lock_);
  components_.push_back(component);
  // The cache points to one of this controller's own maps, which lock_ guards, so it is written in
  // the same locked step as the list. No thread can see the component in one and not yet in the
  // other.
  if (cache) {
    cache->insert_or_assign(std::string(cacheKey), component);
  }
}

// The caller must hold lock_, because a hit in the list also writes the cache. A component first
// made for an action or a property key enters this cache when it is first asked for by its
// component key. Misses are not cached, so a class registered later can still be found.
pal::Ref<ZNPPlayerComponent> ZNPPlayerController::lookUpComponentKeyLocked(std::string_view componentKey) {
  if (auto it = componentKeyCache_.find(componentKey); it != componentKeyCache_.end()) {
    return it->second;
  }
  for (const auto& component : components_) {
    if (component->componentClass().componentIdentifier() == componentKey) {
      componentKeyCache_.insert_or_assign(std::string(componentKey), component);
      return component;
    }
  }
  return nullptr;
}

// Works like lookUpComponentKeyLocked, with its own cache. One component may sit under several
// property keys, and under its component key in the other cache as well.
pal::Ref<ZNPPlayerComponent> ZNPPlayerController::lookUpPropertyKeyLocked(std::string_view propertyKey) {
  if (auto it = propertyKeyCache_.find(propertyKey); it != propertyKeyCache_.end()) {
    return it->second;
  }
  for (const auto& component : components_) {
    if (component->componentClass().supportsPropertyKey(propertyKey)) {
      propertyKeyCache_.insert_or_assign(std::string(propertyKey), component);
      return component;
    }
  }
  return nullptr;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::findOrMakeComponentForComponentKey(
    std::string_view componentKey) {
  if (componentKey.empty()) {
    ZNP_LOG(ZNPLogLevelError, "Player controller '" + description() + "' can NOT handle nil component key.");
    return nullptr;
  }
  {
    // This scope ends before creationLock_ is taken, which keeps the lock order. Known keys are
    // answered here without waiting for a component that another thread is making.
    std::lock_guard lock(lock_);
    if (auto component = lookUpComponentKeyLocked(componentKey)) {
      return component;
    }
  }
  std::lock_guard creation(creationLock_);
  {
    // Again a scope of its own: adoptComponent takes lock_ later, and the center should question
    // its classes and build the component without it.
    std::lock_guard lock(lock_);
    if (auto component = lookUpComponentKeyLocked(componentKey)) {
      return component;
    }
  }
  auto component = ZNPPlayerComponentCenter::defaultCenter().componentForPlayer(player_, componentKey);
  if (component) {
    adoptComponent(component, &componentKeyCache_, componentKey);
  }
  return component;
}

void ZNPPlayerController::addMonitor(const pal::Ref<ZNPPlayerMonitor>& monitor,
                                     std::string_view componentKey) {
  if (!monitor || componentKey.empty()) {
    return;
  }
  // Adding a monitor can create the component. It is dropped silently when no class serves the
  // key.
  if (auto component = findOrMakeComponentForComponentKey(componentKey)) {
    component->addMonitor(monitor);
  }
}

void ZNPPlayerController::removeMonitor(const ZNPPlayerMonitor* monitor, std::string_view componentKey) {
  if (!monitor || componentKey.empty()) {
    return;
  }
  pal::Ref<ZNPPlayerComponent> component;
  {
    std::lock_guard lock(lock_);
    // Only the cache is consulted, so removing a monitor does not create a component. That
    // suffices for monitors added through addMonitor, because findOrMakeComponentForComponentKey
    // leaves the key cached whenever it succeeds.
    if (auto it = componentKeyCache_.find(componentKey); it != componentKeyCache_.end()) {
      component = it->second;
    }
  }
  if (component) {
    component->removeMonitor(monitor);
  }
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::awakeComponentForComponentKey(
    std::string_view componentKey) {
  return findOrMakeComponentForComponentKey(componentKey);
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::componentForComponentKey(std::string_view componentKey) {
  // The same find-or-make as the others: making a component outside the lock could make two.
  return findOrMakeComponentForComponentKey(componentKey);
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::componentForPropertyKey(std::string_view propertyKey) {
  if (propertyKey.empty()) {
    return nullptr;
  }
  {
    std::lock_guard lock(lock_);
    if (auto component = lookUpPropertyKeyLocked(propertyKey)) {
      return component;
    }
  }
  std::lock_guard creation(creationLock_);
  {
    std::lock_guard lock(lock_);
    if (auto component = lookUpPropertyKeyLocked(propertyKey)) {
      return component;
    }
  }
  auto component =
      ZNPPlayerComponentCenter::defaultCenter().componentForPlayerPropertyKey(player_, propertyKey);
  if (component) {
    // Only the property key is cached here; the component key gets its entry on a later lookup by
    // that key.
    adoptComponent(component, &propertyKeyCache_, propertyKey);
  }
  return component;
}

void ZNPPlayerController::addPlayerComponent(const pal::Ref<ZNPPlayerComponent>& component) {
  if (!component) {
    return;
  }
  std::lock_guard creation(creationLock_);
  // The component goes to the end of the list with no test for duplicates, so an earlier component
  // with the same key keeps winning lookups.
  adoptComponent(component, nullptr, {});
}

void ZNPPlayerController::addPlayerSignal(const pal::Ref<ZNPPlayerSignal>& signal) {
  if (!signal) {
    ZNP_LOG(ZNPLogLevelError, "Player controller '" + description() + "' can NOT handle nil signal.");
    return;
  }
  {
    std::lock_guard lock(lock_);
    signals_.push_back(signal);
  }
  signal->setPlayerController(sharedFrom<ZNPPlayerController>());
}

std::vector<pal::Ref<ZNPPlayerComponent>> ZNPPlayerController::allPlayerComponents() const {
  return componentsSnapshot();
}

std::vector<std::string> ZNPPlayerController::allMonitoredComponentKeys() const {
  std::lock_guard lock(lock_);
  std::vector<std::string> keys;
  // These are the keys looked up successfully so far, with or without a monitor attached. A
  // component reached only by an action or a property key is absent. Keys come out in the map's
  // sorted order.
  for (const auto& [key, component] : componentKeyCache_) {
    keys.push_back(key);
  }
  return keys;
}

// ---- Properties ----

pal::Value ZNPPlayerController::valueForPropertyKey(std::string_view propertyKey) const {
  return player_->valueForPropertyKey(propertyKey);
}

void ZNPPlayerController::setValueForPropertyKey(const pal::Value& value, std::string_view propertyKey) {
  player_->setValueForPropertyKey(value, propertyKey);
}

// ---- Messages ----

void ZNPPlayerController::sendMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  if (!message || message->player() != player_) {
    return;
  }
  if (auto* action = dynamic_cast<const ZNPPlayerActionMessage*>(message.get())) {
    if (action->aspect() == 1 && action->actionType() == ZNPPlayerUnloadMediaActionType) {
      // Cleared before delivery, so a component that asks for currentPlayerItem while handling
      // this message already gets null.
      std::lock_guard lock(lock_);
      currentPlayerItem_ = nullptr;
    }
  }
  // The receivers are settled before the first delivery; a component added while the message is
  // being handled does not get it.
  auto components = componentsForMessage(*message);
  if (components.empty()) {
    forwardMessage(message);
    return;
  }
  for (const auto& component : components) {
    component->sendMessage(message);
  }
}

std::vector<pal::Ref<ZNPPlayerComponent>> ZNPPlayerController::componentsForMessage(
    const ZNPPlayerMessage& message) const {
  std::vector<pal::Ref<ZNPPlayerComponent>> accepting;
  for (const auto& component : componentsSnapshot()) {
    if (component->respondMessageTest(message)) {
      accepting.push_back(component);
    }
  }
  return accepting;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerController::componentForMessage(const ZNPPlayerMessage& message) const {
  // Stops at the first component that accepts, whereas sendMessage delivers to each one that
  // componentsForMessage collects.
  for (const auto& component : componentsSnapshot()) {
    if (component->respondMessageTest(message)) {
      return component;
    }
  }
  return nullptr;
}

void ZNPPlayerController::forwardMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  abandonMessage(message);
}

void ZNPPlayerController::abandonMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  ZNP_LOG(ZNPLogLevelError, "Player controller '" + description() + "' abandon message '" +
                                (message ? message->description() : std::string("(null)")) + "'.");
}

// ---- Related controllers ----

pal::Ref<pal::Object> ZNPPlayerController::playerManager() const {
  std::lock_guard lock(relationsLock_);
  // The manager is held weakly, so this answers null once it has been destroyed.
  return playerManager_.lock();
}

void ZNPPlayerController::setPlayerManager(const pal::Ref<pal::Object>& manager) {
  std::lock_guard lock(relationsLock_);
  playerManager_ = manager;
}

pal::Ref<ZNPPlayerController> ZNPPlayerController::ownerController() const {
  std::lock_guard lock(relationsLock_);
  // The owner is weak while the proxy is strong: an owner keeps its proxy alive, and the pair
  // forms no reference cycle.
  return ownerController_.lock();
}

void ZNPPlayerController::setOwnerController(const pal::Ref<ZNPPlayerController>& owner) {
  std::lock_guard lock(relationsLock_);
  ownerController_ = owner;
}

pal::Ref<ZNPPlayerController> ZNPPlayerController::proxyController() const {
  std::lock_guard lock(relationsLock_);
  return proxyController_;
}

void ZNPPlayerController::setProxyController(const pal::Ref<ZNPPlayerController>& proxy) {
  pal::Ref<ZNPPlayerController> old;
  {
    std::lock_guard lock(relationsLock_);
    // Only the swap happens under the lock. setOwnerController locks the other controller's
    // relationsLock_, and holding both could deadlock two controllers that set each other as proxy
    // at the same moment.
    old = std::exchange(proxyController_, proxy);
  }
  // If A replaces proxy P with Q, P loses its owner and Q gets A. Setting P again skips this step
  // and just renews its owner; setting null only detaches P.
  if (old && old != proxy) {
    old->setOwnerController(nullptr);
  }
  if (proxy) {
    proxy->setOwnerController(sharedFrom<ZNPPlayerController>());
  }
}
