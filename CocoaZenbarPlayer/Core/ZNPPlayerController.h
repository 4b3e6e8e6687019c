#pragma once
// ZNPPlayerController: the hub of one player. It makes each component on first need through the component
// registry and keeps it, routes actions down to the player, offers messages to every component made so
// far, loads playlist entries (unload, then load) and registers monitors per component key.
//
// Threads: actions and messages run synchronously on the calling thread. One lock guards the component
// list, the two component caches and the current entry; it is never held while a component or a monitor
// runs, so both may call back into the controller. Making a component is serialised, so one class never
// gets two components even when several threads ask at once.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayer;
class ZNPPlayerAction;
class ZNPPlayerComponent;
class ZNPPlayerMessage;
class ZNPPlayerMonitor;
class ZNPPlayerSignal;

class ZNPPlayerController : public pal::Object {
 public:
  // Null for a null player. Sets the player's controller (held weakly by the player).
  static pal::Ref<ZNPPlayerController> controllerWithPlayer(const pal::Ref<ZNPPlayer>& player);
  ~ZNPPlayerController() override;

  // The standard description followed by "[Player: <player description>]".
  std::string description() const override;

  const pal::Ref<ZNPPlayer>& player() const { return player_; }

  // ---- Entries ----
  // Unloads the current entry (when there is one), makes the entry current and sends the load-media action
  // with the entry's media item; the action's user info is the given dictionary, else the entry's
  // attributes. A null entry stops: it unloads and asks the loader to load nothing. The entry answers
  // valueForKey("mediaItem") (an object) and valueForKey("attributes") (a dictionary).
  void loadPlayerItem(const pal::Ref<pal::Object>& item,
                      const std::optional<pal::Dictionary>& userInfo = std::nullopt);
  // Sends the reload-media action when there is a current entry.
  void reload();
  pal::Ref<pal::Object> currentPlayerItem() const;

  // ---- Actions ----
  void sendActionType(const std::string& actionType,
                      const pal::Ref<pal::Object>& source,
                      const pal::Value& payload = {});
  pal::Ref<ZNPPlayerAction> actionWithActionType(const std::string& actionType,
                                                 const pal::Ref<pal::Object>& source,
                                                 const pal::Value& payload = {}) const;
  // Null actions and actions of another player are logged and dropped.
  void sendAction(const pal::Ref<ZNPPlayerAction>& action);
  // The first component that handles the action, made from the registry when none exists yet; or null.
  pal::Ref<ZNPPlayerComponent> componentForAction(const pal::Ref<ZNPPlayerAction>& action);

  // ---- Monitors and components ----
  // Null monitor or empty key does nothing; a key no registered class has registers nothing.
  void addMonitor(const pal::Ref<ZNPPlayerMonitor>& monitor, std::string_view componentKey);
  // Looks only among the components already made; never makes one.
  void removeMonitor(const ZNPPlayerMonitor* monitor, std::string_view componentKey);
  pal::Ref<ZNPPlayerComponent> awakeComponentForComponentKey(std::string_view componentKey);
  pal::Ref<ZNPPlayerComponent> componentForComponentKey(std::string_view componentKey);
  // The component that declares the property key, made when needed; null when none does.
  pal::Ref<ZNPPlayerComponent> componentForPropertyKey(std::string_view propertyKey);
  void addPlayerComponent(const pal::Ref<ZNPPlayerComponent>& component);
  void addPlayerSignal(const pal::Ref<ZNPPlayerSignal>& signal);
  std::vector<pal::Ref<ZNPPlayerComponent>> allPlayerComponents() const;
  std::vector<std::string> allMonitoredComponentKeys() const;

  // ---- Properties ----
  pal::Value valueForPropertyKey(std::string_view propertyKey) const;
  void setValueForPropertyKey(const pal::Value& value, std::string_view propertyKey);

  // ---- Messages ----
  // Offers the message to every component made so far that accepts it, in the order they were made;
  // a message none accepts is logged as abandoned. Messages of another player are dropped.
  void sendMessage(const pal::Ref<ZNPPlayerMessage>& message);
  std::vector<pal::Ref<ZNPPlayerComponent>> componentsForMessage(const ZNPPlayerMessage& message) const;
  pal::Ref<ZNPPlayerComponent> componentForMessage(const ZNPPlayerMessage& message) const;
  void forwardMessage(const pal::Ref<ZNPPlayerMessage>& message);
  void abandonMessage(const pal::Ref<ZNPPlayerMessage>& message);

  // ---- Related controllers ----
  pal::Ref<pal::Object> playerManager() const;
  void setPlayerManager(const pal::Ref<pal::Object>& manager);  // held weakly
  pal::Ref<ZNPPlayerController> ownerController() const;
  void setOwnerController(const pal::Ref<ZNPPlayerController>& owner);  // held weakly
  pal::Ref<ZNPPlayerController> proxyController() const;
  void setProxyController(const pal::Ref<ZNPPlayerController>& proxy);

  explicit ZNPPlayerController(pal::Ref<ZNPPlayer> player);  // use controllerWithPlayer

 private:
  using ComponentList = std::vector<pal::Ref<ZNPPlayerComponent>>;

  // Looks up (under the lock) the component for a key or property key; caches one found by walking.
  pal::Ref<ZNPPlayerComponent> lookUpComponentKeyLocked(std::string_view componentKey);
  pal::Ref<ZNPPlayerComponent> lookUpPropertyKeyLocked(std::string_view propertyKey);
  pal::Ref<ZNPPlayerComponent> lookUpActionComponent(const ZNPPlayerAction& action) const;
  pal::Ref<ZNPPlayerComponent> findOrMakeComponentForComponentKey(std::string_view componentKey);
  // Attaches a new component to this controller and publishes it in the list (and a cache).
  void adoptComponent(const pal::Ref<ZNPPlayerComponent>& component,
                      std::map<std::string, pal::Ref<ZNPPlayerComponent>, std::less<>>* cache,
                      std::string_view cacheKey);
  ComponentList componentsSnapshot() const;

  const pal::Ref<ZNPPlayer> player_;

  mutable std::mutex lock_;  // guards the list, the caches, the signals and the current entry
  ComponentList components_;
  std::map<std::string, pal::Ref<ZNPPlayerComponent>, std::less<>> componentKeyCache_;
  std::map<std::string, pal::Ref<ZNPPlayerComponent>, std::less<>> propertyKeyCache_;
  std::vector<pal::Ref<ZNPPlayerSignal>> signals_;
  pal::Ref<pal::Object> currentPlayerItem_;

  // Held while a component is made and attached (not while it runs), so that two threads never make
  // components of one class. Recursive: an attach hook may itself need another component.
  std::recursive_mutex creationLock_;

  mutable std::mutex relationsLock_;
  pal::Weak<pal::Object> playerManager_;
  pal::Weak<ZNPPlayerController> ownerController_;
  pal::Ref<ZNPPlayerController> proxyController_;
};
