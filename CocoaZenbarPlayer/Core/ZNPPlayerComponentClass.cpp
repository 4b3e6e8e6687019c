/*
 * Answers questions about a component class by walking from its descriptor up through the
 * superclasses until one of them has declared the value asked for. defineClass puts a descriptor
 * into the shared class registry and binds it to its C++ type; after that the shown code only
 * reads the declarations. Each public query first rejects the root class, directly or through the
 * list getter it calls, and falls back to a default when no class in the chain declares anything.
 * The supports and receives tests are searches in the lists these getters return.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentClass.h"

#include <algorithm>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"
#include "pal/foundation/Exception.h"

namespace {
constexpr char kDirectUseReason[] = "Do NOT use `ZNPPlayerComponent` directly.";
constexpr char kOverrideReason[] = "Sub class MUST override this method.";
}  // namespace

bool ZNPStringListContains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

ZNPPlayerComponentClass::ZNPPlayerComponentClass(std::string name, Factory factory, Declarations declarations)
    : pal::Class(std::move(name), std::move(factory)), declarations_(std::move(declarations)) {}

const ZNPPlayerComponentClass& ZNPPlayerComponentClass::defineClass(std::string name,
                                                                    const ZNPPlayerComponentClass* superclass,
                                                                    Factory factory,
                                                                    Declarations declarations,
                                                                    std::type_index type) {
  auto& registry = pal::ClassRegistry::shared();
  auto descriptor =
      std::make_unique<ZNPPlayerComponentClass>(std::move(name), std::move(factory), std::move(declarations));
  // The registry takes a mutable superclass, whereas descriptors are handed out const, hence the
  // cast.
  pal::Class* registered =
      registry.registerClass(std::move(descriptor), const_cast<ZNPPlayerComponentClass*>(superclass));
  // The registry answers a plain pal::Class, so its kind is checked before bindType; otherwise the
  // C++ type could be bound to a class that cannot answer component queries.
  auto* componentClass = dynamic_cast<ZNPPlayerComponentClass*>(registered);
  if (!componentClass) {
    throw pal::InternalInconsistencyException("Class '" + registered->name() +
                                              "' is registered and is not a player component class.");
  }
  registry.bindType(componentClass, type);
  return *componentClass;
}

const ZNPPlayerComponentClass& ZNPPlayerComponentClass::defineRoot(std::string name, std::type_index type) {
  // The null superclass is what isRootClass tests, so it is also what makes the queries raise for
  // this class.
  return defineClass(std::move(name), nullptr, {}, {}, type);
}

const ZNPPlayerComponentClass* ZNPPlayerComponentClass::superComponentClass() const {
  return dynamic_cast<const ZNPPlayerComponentClass*>(superclass());
}

void ZNPPlayerComponentClass::raiseIfRoot(const char* reason) const {
  if (isRootClass()) {
    throw pal::InternalInconsistencyException(reason);
  }
}

// The nearest declaration wins whole; lists are not merged. An empty list that was declared also
// ends the walk: if a class declares {} and its superclass {"a"}, the answer is {}. The pointer
// refers into the declaring descriptor, not to a copy.
template <class T>
const T* ZNPPlayerComponentClass::declared(std::optional<T> Declarations::*field) const {
  for (const ZNPPlayerComponentClass* cls = this; cls; cls = cls->superComponentClass()) {
    const auto& value = cls->declarations_.*field;
    if (value) {
      return &*value;
    }
  }
  return nullptr;
}

bool ZNPPlayerComponentClass::respondsToPlayer(const ZNPPlayer& player) const {
  raiseIfRoot(kDirectUseReason);
  for (const ZNPPlayerComponentClass* cls = this; cls; cls = cls->superComponentClass()) {
    // A std::function has its own empty state, so this walk is separate from declared(). The
    // nearest predicate decides alone: when it answers false, the superclass is not asked.
    if (cls->declarations_.respondsToPlayer) {
      return cls->declarations_.respondsToPlayer(player);
    }
  }
  return false;
}

pal::Ref<ZNPPlayerComponent> ZNPPlayerComponentClass::componentForPlayer(const pal::Ref<ZNPPlayer>&) const {
  raiseIfRoot(kDirectUseReason);
  // An instance that is not a ZNPPlayerComponent turns into null here.
  return std::dynamic_pointer_cast<ZNPPlayerComponent>(makeInstance());
}

const std::string& ZNPPlayerComponentClass::componentIdentifier() const {
  raiseIfRoot(kDirectUseReason);
  const std::string* identifier = declared(&Declarations::componentIdentifier);
  // The fallback is this class's own name, not an ancestor's. Subclasses of a class that declares
  // "x" share the key "x" unless they declare another.
  return identifier ? *identifier : name();
}

namespace {
const ZNPPlayerComponentClass::StringList& emptyList() {
  // The getters return references, so the empty default needs static lifetime.
  static const ZNPPlayerComponentClass::StringList empty;
  return empty;
}
}  // namespace

const ZNPPlayerComponentClass::StringList& ZNPPlayerComponentClass::supportActionTypes() const {
  raiseIfRoot(kOverrideReason);
  const StringList* list = declared(&Declarations::supportActionTypes);
  return list ? *list : emptyList();
}

const ZNPPlayerComponentClass::StringList& ZNPPlayerComponentClass::supportPropertyKeys() const {
  raiseIfRoot(kOverrideReason);
  const StringList* list = declared(&Declarations::supportPropertyKeys);
  return list ? *list : emptyList();
}

const ZNPPlayerComponentClass::StringList& ZNPPlayerComponentClass::receivablePropertyKeys() const {
  raiseIfRoot(kOverrideReason);
  const StringList* list = declared(&Declarations::receivablePropertyKeys);
  // An inherited declaration comes before this fallback. If the superclass declares
  // receivablePropertyKeys {"a"} and this class only supportPropertyKeys {"b"}, the answer is
  // {"a"}.
  return list ? *list : supportPropertyKeys();
}

const ZNPPlayerComponentClass::StringList& ZNPPlayerComponentClass::receivableEventTypes() const {
  raiseIfRoot(kOverrideReason);
  const StringList* list = declared(&Declarations::receivableEventTypes);
  return list ? *list : emptyList();
}

bool ZNPPlayerComponentClass::supportsActionType(std::string_view actionType) const {
  return ZNPStringListContains(supportActionTypes(), actionType);
}

bool ZNPPlayerComponentClass::supportsPropertyKey(std::string_view key) const {
  return ZNPStringListContains(supportPropertyKeys(), key);
}

bool ZNPPlayerComponentClass::receivesPropertyKey(std::string_view key) const {
  return ZNPStringListContains(receivablePropertyKeys(), key);
}

bool ZNPPlayerComponentClass::receivesEventType(std::string_view eventType) const {
  return ZNPStringListContains(receivableEventTypes(), eventType);
}
