// The component registry: order of registration decides, duplicates and removal, and what only component
// classes may do.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Components/ZNPPlayerRateComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/foundation/Exception.h"
#include "pal/runtime/ClassRegistry.h"

// A player served only by the two rate classes below.
class RegistryPlayer : public ZNPPlayer {
 public:
  RegistryPlayer() = default;
};

namespace {
// A dynamic_cast keeps the two classes below from serving players of unrelated types, so
// registering them does not change the lookup for the kit's own players.
bool servesRegistryPlayer(const ZNPPlayer& player) {
  return dynamic_cast<const RegistryPlayer*>(&player) != nullptr;
}
}  // namespace

class FirstRateComponent : public ZNPPlayerRateComponent {
 public:
  // The static reference makes define run once, on the first call. Later calls return the same
  // object, so its address identifies the class, and the tests below compare and unregister by
  // that pointer.
  static const ZNPPlayerComponentClass& classObject() {
    static const auto& cls = ZNPPlayerComponentClass::define<FirstRateComponent>(
        "FirstRateComponent", &ZNPPlayerRateComponent::classObject(),
        {.respondsToPlayer = servesRegistryPlayer});
    return cls;
  }
  // Without this override an instance would inherit the answer of ZNPPlayerRateComponent and could
  // not be traced back to this class.
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
};

class SecondRateComponent : public ZNPPlayerRateComponent {
 public:
  // Differs from FirstRateComponent in one option, its own component identifier. Everything else
  // about rate handling comes from the shared parent, so both classes compete for the same actions
  // and only registration order can decide between them.
  static const ZNPPlayerComponentClass& classObject() {
    static const auto& cls = ZNPPlayerComponentClass::define<SecondRateComponent>(
        "SecondRateComponent", &ZNPPlayerRateComponent::classObject(),
        {.componentIdentifier = "second", .respondsToPlayer = servesRegistryPlayer});
    return cls;
  }
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
};

namespace {

TEST(ZNPPlayerComponentCenterTests, FirstRegisteredClassWinsAndDuplicatesAreRemovedTogether) {
  auto player = std::make_shared<RegistryPlayer>();
  // The action has no source or payload and is never sent. It only gives the lookup a type and a
  // player to match.
  auto action = ZNPPlayerAction::actionWithActionType(ZNPPlayerRateActionType, nullptr, player);
  const auto* second = &SecondRateComponent::classObject();
  const auto* first = &FirstRateComponent::classObject();

  // The class registered twice stands on both sides of the other one. A duplicate is accepted with
  // true and keeps its own place, so the list becomes second, first, second and the lookup takes
  // the front entry.
  ASSERT_TRUE(ZNPPlayerComponentCenter::registerComponentClass(second));
  ASSERT_TRUE(ZNPPlayerComponentCenter::registerComponentClass(first));
  ASSERT_TRUE(ZNPPlayerComponentCenter::registerComponentClass(second));
  EXPECT_EQ(ZNPPlayerComponentCenter::componentClassForPlayerAction(player.get(), action.get()), second);
  EXPECT_EQ(ZNPPlayerComponentCenter::componentClassesForPlayer(player.get()),
            (std::vector<const ZNPPlayerComponentClass*>{second, first, second}));

  // One call has to drop both entries. If it removed only one, the list would still hold two
  // classes, and a lookup could still answer with the class that was unregistered.
  ZNPPlayerComponentCenter::unregisterComponentClass(second);
  EXPECT_EQ(ZNPPlayerComponentCenter::componentClassForPlayerAction(player.get(), action.get()), first);
  EXPECT_EQ(ZNPPlayerComponentCenter::componentClassesForPlayer(player.get()),
            (std::vector<const ZNPPlayerComponentClass*>{first}));
  // Unlike the lookups above, which answer with class objects, this one makes an instance. Its
  // type shows that the surviving class was used.
  auto made = ZNPPlayerComponentCenter::defaultCenter().componentForPlayerPropertyKey(
      player, ZNPPlayerRatePropertyKey);
  EXPECT_TRUE(std::dynamic_pointer_cast<FirstRateComponent>(made));
  // Subclasses inherit the component key unless they declare one.
  EXPECT_EQ(first->componentIdentifier(), ZNPPlayerRateComponentKey);
  EXPECT_EQ(second->componentIdentifier(), "second");
  // The registry is reached through static functions and outlives the test, so the classes added
  // here must be taken out again before other tests count or compare registered classes.
  ZNPPlayerComponentCenter::unregisterComponentClass(first);
  EXPECT_TRUE(ZNPPlayerComponentCenter::componentClassesForPlayer(player.get()).empty());
  // A null player is a valid argument and gets an empty list.
  EXPECT_TRUE(ZNPPlayerComponentCenter::componentClassesForPlayer(nullptr).empty());
}

TEST(ZNPPlayerComponentCenterTests, OnlyComponentClassesAreAccepted) {
  auto* plain = pal::ClassRegistry::shared().registerClass("RegistryTestPlainClass", nullptr);
  // Plain auto makes a copy, so this is a snapshot. Comparing it after the two refused calls shows
  // that they added nothing, not just that they returned false.
  const auto before = ZNPPlayerComponentCenter::registeredComponentClasses();
  EXPECT_FALSE(ZNPPlayerComponentCenter::registerComponentClass(plain));
  EXPECT_FALSE(ZNPPlayerComponentCenter::registerComponentClass(nullptr));
  EXPECT_EQ(ZNPPlayerComponentCenter::registeredComponentClasses(), before);
  // Asking for an instance of a class that is no component class is a programming error and
  // throws. A real component class that is not registered, as in the next check, passes that test
  // and gets null.
  EXPECT_THROW(ZNPPlayerComponentCenter::defaultCenter().playerComponentForClass(plain),
               pal::InternalInconsistencyException);
  EXPECT_EQ(
      ZNPPlayerComponentCenter::defaultCenter().playerComponentForClass(&FirstRateComponent::classObject()),
      nullptr);
}

TEST(ZNPPlayerComponentCenterTests, RootClassAnswersNoClassOperation) {
  // The root class object is complete enough to be called, but its operations throw. The message
  // differs: two operations say that the root is not for direct use, four say that a subclass must
  // override them.
  const auto& root = ZNPPlayerComponent::classObject();
  auto player = std::make_shared<RegistryPlayer>();
  struct Case {
    std::function<void()> call;
    const char* reason;
  } cases[] = {
      {[&] { root.respondsToPlayer(*player); }, "Do NOT use `ZNPPlayerComponent` directly."},
      {[&] { (void)root.componentIdentifier(); }, "Do NOT use `ZNPPlayerComponent` directly."},
      {[&] { (void)root.supportActionTypes(); }, "Sub class MUST override this method."},
      {[&] { (void)root.supportPropertyKeys(); }, "Sub class MUST override this method."},
      {[&] { (void)root.receivablePropertyKeys(); }, "Sub class MUST override this method."},
      {[&] { (void)root.receivableEventTypes(); }, "Sub class MUST override this method."},
  };
  // Each entry must throw with exactly its text. ADD_FAILURE records a missing exception without
  // leaving the loop, so the remaining entries are still checked.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "expected: " << c.reason;
    } catch (const pal::InternalInconsistencyException& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
  // The abstract components serve no player, so they are never made by a registry lookup.
  EXPECT_FALSE(ZNPPlayerRateComponent::classObject().respondsToPlayer(*player));
  // Below the root the operations do answer: the rate component receives no events, and the
  // property keys it receives are the same ones it supports.
  EXPECT_TRUE(ZNPPlayerRateComponent::classObject().receivableEventTypes().empty());
  EXPECT_EQ(ZNPPlayerRateComponent::classObject().receivablePropertyKeys(),
            ZNPPlayerRateComponent::classObject().supportPropertyKeys());
}

TEST(ZNPPlayerComponentCenterTests, SettingTheSameControllerRunsNoHooks) {
  // The class declares no class object of its own, so it is handed to the controller as a ready
  // instance rather than made through the registry.
  class HookCounter : public ZNPPlayerRateComponent {
   public:
    void willAddToPlayerController(const pal::Ref<ZNPPlayerController>&) override { ++will; }
    void didAddToPlayerController(const pal::Ref<ZNPPlayerController>&) override { ++did; }
    int will = 0;
    int did = 0;
  };
  PlayerRig rig;
  auto component = std::make_shared<HookCounter>();
  // Adding the component sets its controller and runs both hooks, taking each counter from 0 to 1.
  // Setting the same controller again must leave them there; a second run would show as 2.
  rig.controller->addPlayerComponent(component);
  component->setPlayerController(rig.controller);
  EXPECT_EQ(component->will, 1);
  EXPECT_EQ(component->did, 1);
  // The test never gives the component a player. It reaches the player through the controller it
  // was added to.
  EXPECT_EQ(component->player(), rig.player);
}

}  // namespace
