#pragma once
// ZNPPlayerComponentClass: the class side of a player component. It names the component key, the action
// types, property keys and event types a component class answers for, whether it serves a given player,
// and makes new components. A class inherits every declaration it does not make itself, as class methods
// are inherited; the root class (ZNPPlayerComponent) answers none of them and raises instead.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/runtime/Class.h"
#include "pal/runtime/ClassRegistry.h"

class ZNPPlayer;
class ZNPPlayerComponent;

class ZNPPlayerComponentClass : public pal::Class {
 public:
  using StringList = std::vector<std::string>;

  // What a class declares for itself; anything left empty is inherited from its superclass.
  struct Declarations {
    std::optional<std::string> componentIdentifier = {};
    std::optional<StringList> supportActionTypes = {};
    std::optional<StringList> supportPropertyKeys = {};
    std::optional<StringList> receivablePropertyKeys = {};
    std::optional<StringList> receivableEventTypes = {};
    std::function<bool(const ZNPPlayer& player)> respondsToPlayer = {};
  };

  ZNPPlayerComponentClass(std::string name, Factory factory, Declarations declarations);

  // Registers the class of the C++ type C (made with `std::make_shared<C>()`) with the runtime, below the
  // given superclass (nullptr only for the root class), and answers its descriptor. Call it once per class,
  // from the class's classObject().
  template <class C>
  static const ZNPPlayerComponentClass& define(std::string name,
                                               const ZNPPlayerComponentClass* superclass,
                                               Declarations declarations) {
    Factory factory = [] { return pal::Ref<pal::Object>(std::make_shared<C>()); };
    return defineClass(std::move(name), superclass, std::move(factory), std::move(declarations), typeid(C));
  }

  // The same for the abstract root, which has no factory.
  static const ZNPPlayerComponentClass& defineRoot(std::string name, std::type_index type);

  bool isRootClass() const { return superclass() == nullptr; }

  // Whether components of this class serve the player; NO unless a class says otherwise.
  bool respondsToPlayer(const ZNPPlayer& player) const;
  // A new component of this class (the player is not used); not yet attached to a controller.
  pal::Ref<ZNPPlayerComponent> componentForPlayer(const pal::Ref<ZNPPlayer>& player) const;
  // The component key; the class name unless a class declares one.
  const std::string& componentIdentifier() const;
  const StringList& supportActionTypes() const;
  const StringList& supportPropertyKeys() const;
  // The property keys whose messages the component accepts; its supportPropertyKeys unless declared.
  const StringList& receivablePropertyKeys() const;
  const StringList& receivableEventTypes() const;

  bool supportsActionType(std::string_view actionType) const;
  bool supportsPropertyKey(std::string_view key) const;
  bool receivesPropertyKey(std::string_view key) const;
  bool receivesEventType(std::string_view eventType) const;

 private:
  static const ZNPPlayerComponentClass& defineClass(std::string name,
                                                    const ZNPPlayerComponentClass* superclass,
                                                    Factory factory,
                                                    Declarations declarations,
                                                    std::type_index type);

  const ZNPPlayerComponentClass* superComponentClass() const;
  void raiseIfRoot(const char* reason) const;
  template <class T>
  const T* declared(std::optional<T> Declarations::*field) const;

  Declarations declarations_;
};

// The player's own component lookups answer whether a list holds a string.
bool ZNPStringListContains(const std::vector<std::string>& list, std::string_view value);
