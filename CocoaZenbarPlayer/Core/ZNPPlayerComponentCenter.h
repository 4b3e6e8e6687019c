#pragma once
// ZNPPlayerComponentCenter: the process-wide, ordered list of registered component classes from which
// controllers make components on demand. Lookups walk the list in registration order; the first class
// that serves the player and matches wins. A class may be registered more than once.

#include <initializer_list>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/runtime/Class.h"

class ZNPPlayer;
class ZNPPlayerAction;
class ZNPPlayerComponent;
class ZNPPlayerComponentClass;

class ZNPPlayerComponentCenter : public pal::Object {
 public:
  static ZNPPlayerComponentCenter& defaultCenter();

  // NO for null or a class that is not ZNPPlayerComponent or one of its subclasses; otherwise appends it.
  static bool registerComponentClass(const pal::Class* cls);
  // Registers the classes in the order given (the order lookups then follow).
  static void registerComponentClasses(std::initializer_list<const pal::Class*> classes);
  // Removes every occurrence of a component class.
  static void unregisterComponentClass(const pal::Class* cls);
  // The registered classes, in order.
  static std::vector<const ZNPPlayerComponentClass*> registeredComponentClasses();

  // The registered classes whose respondsToPlayer answers YES, in order; empty for a null player.
  static std::vector<const ZNPPlayerComponentClass*> componentClassesForPlayer(const ZNPPlayer* player);
  static const ZNPPlayerComponentClass* componentClassForPlayer(const ZNPPlayer* player,
                                                                std::string_view componentKey);
  static const ZNPPlayerComponentClass* componentClassForPlayerAction(const ZNPPlayer* player,
                                                                      const ZNPPlayerAction* action);
  static const ZNPPlayerComponentClass* componentClassForPlayerPropertyKey(const ZNPPlayer* player,
                                                                           std::string_view propertyKey);

  // A new component of the matching class, not yet attached to a controller; null when none matches.
  pal::Ref<ZNPPlayerComponent> componentForPlayer(const pal::Ref<ZNPPlayer>& player,
                                                  std::string_view componentKey) const;
  pal::Ref<ZNPPlayerComponent> componentForPlayer(const pal::Ref<ZNPPlayer>& player,
                                                  const ZNPPlayerAction* action) const;
  pal::Ref<ZNPPlayerComponent> componentForPlayerPropertyKey(const pal::Ref<ZNPPlayer>& player,
                                                             std::string_view propertyKey) const;

  // Raises for a class that is not a component class; null for a component class (nothing is pooled).
  pal::Ref<ZNPPlayerComponent> playerComponentForClass(const pal::Class* cls) const;

 private:
  template <class Match>
  static const ZNPPlayerComponentClass* firstClass(const ZNPPlayer* player, const Match& match);

  static std::shared_mutex& listMutex();
  static std::vector<const ZNPPlayerComponentClass*>& list();
};
