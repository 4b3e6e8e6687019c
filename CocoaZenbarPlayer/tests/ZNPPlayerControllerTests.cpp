// The player bus through the controller: which component carries out an action, when components are made,
// what happens to actions and messages nobody takes, loading entries, and monitors.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"

namespace {

// The cast also accepts types derived from T, and null entries add nothing.
template <class T>
int componentCount(const std::vector<pal::Ref<ZNPPlayerComponent>>& components) {
  int count = 0;
  for (const auto& component : components) {
    count += dynamic_cast<const T*>(component.get()) ? 1 : 0;
  }
  return count;
}

TEST(ZNPPlayerControllerTests, FirstRegisteredComponentCarriesOutTheActionAndIsMadeOnFirstNeed) {
  PlayerRig rig;
  // The counter belongs to the class, not to this rig, so the test compares it with its starting
  // value instead of zero.
  const int shadowsBefore = ShadowVolumeComponent::instances.load();
  // A new controller has no components at all; they appear only when something asks for them.
  EXPECT_TRUE(rig.controller->allPlayerComponents().empty());

  auto source = std::make_shared<pal::Object>();
  // The first action makes the volume component and is then carried out by it. The second finds
  // the same object, which is why one component reports two handled actions and the property holds
  // the later value, 40.
  rig.controller->sendActionType(ZNPPlayerVolumeActionType, source, 30.0);
  rig.controller->sendActionType(ZNPPlayerVolumeActionType, source, 40.0);

  auto components = rig.controller->allPlayerComponents();
  // An assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(components.size(), 1u);
  auto volume = std::dynamic_pointer_cast<TestVolumeComponent>(components[0]);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->handled.load(), 2);
  EXPECT_EQ(volume->lastSource(), source);
  EXPECT_EQ(rig.controller->valueForPropertyKey(ZNPPlayerVolumePropertyKey), pal::Value(40.0));
  // An unchanged count shows that the other volume class was not even instantiated, which is
  // stronger than not having been given the action.
  EXPECT_EQ(ShadowVolumeComponent::instances.load(), shadowsBefore);
}

TEST(ZNPPlayerControllerTests, ComponentsAreCachedByKeyAndByPropertyAndShared) {
  PlayerRig rig;
  // Made by a property query ...
  EXPECT_EQ(rig.controller->valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey),
            pal::Value(std::int64_t{90000}));
  // Duration and current time are declared by the same component, so this lookup by a different
  // key has to find the object the first query made.
  auto byProperty = rig.controller->componentForPropertyKey(ZNPPlayerCurrentTimePropertyKey);
  // ... found again by its key, by an action, and by the other property it declares.
  auto byKey = rig.controller->awakeComponentForComponentKey(ZNPPlayerTimeComponentKey);
  auto byAction = rig.controller->componentForAction(
      rig.controller->actionWithActionType(ZNPPlayerSeekActionType, nullptr, 5));
  EXPECT_EQ(byProperty, byKey);
  EXPECT_EQ(byKey, byAction);
  // Four lookups, by two properties, a key and an action, have left a single component.
  EXPECT_EQ(rig.controller->allPlayerComponents().size(), 1u);
  // The component's key is listed although no monitor was added, so the list follows the
  // components that exist and not the registrations.
  EXPECT_EQ(rig.controller->allMonitoredComponentKeys(), std::vector<std::string>{ZNPPlayerTimeComponentKey});

  // A component made by an action is found later by key, and a monitor added then is attached to it.
  rig.controller->sendActionType(ZNPPlayerVolumeActionType, nullptr, 10.0);
  // The monitor is added between two volume actions. It is told nothing about the earlier one, so
  // its record holds only the pair for the value 20: aspect 0 before the action is carried out and
  // aspect 1 after it.
  auto monitor = std::make_shared<RecordingMonitor>();
  rig.controller->addMonitor(monitor, ZNPPlayerVolumeComponentKey);
  EXPECT_EQ(componentCount<TestVolumeComponent>(rig.controller->allPlayerComponents()), 1);
  rig.controller->sendActionType(ZNPPlayerVolumeActionType, nullptr, 20.0);
  EXPECT_EQ(monitor->details("action"), (std::vector<std::string>{"cocoaZenbarPlayer.action.volume@0",
                                                                  "cocoaZenbarPlayer.action.volume@1"}));
}

TEST(ZNPPlayerControllerTests, PropertyValuesAreReadLiveAndUnknownKeysAnswerNull) {
  PlayerRig rig;
  // The test keeps the component itself so that it can change its state without going through the
  // bus.
  auto status = std::dynamic_pointer_cast<TestStatusComponent>(
      rig.controller->componentForPropertyKey(ZNPPlayerStatusPropertyKey));
  ASSERT_TRUE(status);
  EXPECT_FALSE(rig.player->isActive());
  // The field is written directly and no message announces it. The player still answers 3 on the
  // next line, so neither the player nor the controller may keep a copy of property values.
  status->status_ = 3;
  EXPECT_EQ(rig.player->status(), 3);
  EXPECT_TRUE(rig.player->isRunning());
  // An undeclared key and an empty key are both answered with null, without an exception.
  EXPECT_TRUE(rig.controller->valueForPropertyKey("cocoaZenbarPlayer.property.nothing").isNull());
  EXPECT_TRUE(rig.controller->valueForPropertyKey("").isNull());
  // Nobody declares the subtitle keys here: the typed getters answer zero values.
  EXPECT_EQ(rig.player->subtitleOffset(), 0.0);
  EXPECT_EQ(rig.player->currentSubtitle(), nullptr);
}

TEST(ZNPPlayerControllerTests, ActionsNobodyHandlesAreLoggedAndDropped) {
  PlayerRig rig;
  // The recorder becomes the delegate of the shared logger, so it has to be detached at the end of
  // the test or it would go on collecting lines from later ones.
  auto log = LogRecorder::install();

  // The unload value carries the kind word "component"; one spelled with "action" reaches nobody.
  rig.controller->sendActionType("cocoaZenbarPlayer.action.unloadMedia", nullptr);
  // The recorder searches all lines so far. Each step of this test looks for different wording, so
  // a line from one step cannot satisfy another.
  EXPECT_TRUE(log->contains(ZNPLogLevelError, "abandon action"));
  EXPECT_TRUE(rig.controller->allPlayerComponents().empty());

  // Another player's action.
  auto stranger = std::make_shared<StrangerPlayer>();
  // The type is one that this controller can carry out. Only the player differs, so the player
  // alone must be enough to reject the action.
  rig.controller->sendAction(
      ZNPPlayerAction::actionWithActionType(ZNPPlayerVolumeActionType, nullptr, stranger, 1));
  EXPECT_TRUE(log->contains(ZNPLogLevelError, "found unmatched action"));

  // No action at all.
  rig.controller->sendAction(nullptr);
  EXPECT_TRUE(log->contains(ZNPLogLevelWarning, "can NOT handle nil action."));

  // A player no registered class serves.
  auto strangerController = ZNPPlayerController::controllerWithPlayer(stranger);
  EXPECT_NO_THROW(strangerController->sendActionType(ZNPPlayerVolumeActionType, nullptr, 1.0));
  EXPECT_TRUE(strangerController->allPlayerComponents().empty());
  EXPECT_TRUE(rig.controller->allPlayerComponents().empty());
  ZNPLogger::defaultLogger().setDelegate(nullptr);
}

TEST(ZNPPlayerControllerTests, MessagesNobodyAcceptsAreLoggedAndNeverMakeComponents) {
  PlayerRig rig;
  auto log = LogRecorder::install();
  // The volume component does not exist yet. An action of this kind would make it, but a message
  // only looks among the components already there, finds none and is logged as abandoned.
  auto message = rig.player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, 1.0);
  EXPECT_NO_THROW(rig.player->sendMessage(message));
  EXPECT_TRUE(log->contains(ZNPLogLevelError, "abandon message"));
  EXPECT_TRUE(rig.controller->allPlayerComponents().empty());

  // A message of another player is dropped without a line.
  const auto before = log->lines().size();
  auto stranger = std::make_shared<StrangerPlayer>();
  // Built with the class factory because the player's own factory would stamp its player on the
  // message. The foreign player is then set by hand.
  auto foreign = ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, 1.0);
  foreign->setPlayer(stranger);
  rig.controller->sendMessage(foreign);
  // A null message leaves no line, whereas a null action is logged as a warning.
  rig.controller->sendMessage(nullptr);
  EXPECT_EQ(log->lines().size(), before);
  ZNPLogger::defaultLogger().setDelegate(nullptr);
}

TEST(ZNPPlayerControllerTests, MonitorRegistrationForUnknownOrUnmadeKeysMakesNothing) {
  PlayerRig rig;
  auto log = LogRecorder::install();
  auto monitor = std::make_shared<RecordingMonitor>();
  // No class declares this key, so there is nothing to make and the registration is dropped
  // silently.
  rig.controller->addMonitor(monitor, "cocoaZenbarPlayer.component.nothing");
  // Removing needs no component: if none has been made for the key, no monitor can be registered
  // there, and making one just to search it would be a side effect.
  rig.controller->removeMonitor(monitor.get(), ZNPPlayerVolumeComponentKey);
  // The key is valid here, so the null monitor must be rejected before a component is made for it.
  rig.controller->addMonitor(nullptr, ZNPPlayerVolumeComponentKey);
  EXPECT_TRUE(rig.controller->allPlayerComponents().empty());
  EXPECT_TRUE(log->lines().empty());
  ZNPLogger::defaultLogger().setDelegate(nullptr);
}

TEST(ZNPPlayerControllerTests, LoadIsUnloadThenLoad) {
  PlayerRig rig;
  auto monitor = std::make_shared<RecordingMonitor>();
  // Registering first makes the loader component, so that the very first load is recorded too.
  rig.controller->addMonitor(monitor, ZNPPlayerMediaLoaderComponentKey);
  auto media1 = std::make_shared<pal::Object>();
  auto media2 = std::make_shared<pal::Object>();
  // Only the first entry has an attribute. It shows what a load passes on when the caller gives no
  // dictionary.
  auto item1 =
      std::make_shared<TestPlayerItem>(media1, pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, 5000}});
  auto item2 = std::make_shared<TestPlayerItem>(media2, pal::Dictionary{});

  // Nothing is loaded yet, so this sends a load and no unload.
  rig.controller->loadPlayerItem(item1);
  EXPECT_EQ(rig.controller->currentPlayerItem(), item1);
  // The first entry is current now, so it is unloaded before the second is loaded. The given
  // dictionary travels with the load as its user info.
  rig.controller->loadPlayerItem(item2, pal::Dictionary{{"given", true}});
  EXPECT_EQ(rig.controller->currentPlayerItem(), item2);

  const std::string load = ZNPPlayerLoadMediaActionType;
  const std::string unload = ZNPPlayerUnloadMediaActionType;
  // One load, then an unload and a load: three actions with two messages each. An action's aspect
  // 1 comes before the next action starts, so unload and load never interleave.
  EXPECT_EQ(monitor->details("action"), (std::vector<std::string>{load + "@0", load + "@1", unload + "@0",
                                                                  unload + "@1", load + "@0", load + "@1"}));
  auto received = monitor->received();
  // Bodies are collected in the order of the six messages: 0 and 1 belong to the first load, 2 and
  // 3 to the unload, 4 and 5 to the second load.
  std::vector<pal::Value> actionBodies;
  for (const auto& entry : received) {
    if (entry.operation == "action") {
      actionBodies.push_back(entry.body);
    }
  }
  EXPECT_EQ(actionBodies[4], pal::Value(media2));  // the load will-message carries the new media item

  auto loader = std::dynamic_pointer_cast<TestLoaderComponent>(
      rig.controller->awakeComponentForComponentKey(ZNPPlayerMediaLoaderComponentKey));
  ASSERT_EQ(loader->actions.size(), 3u);
  // With no dictionary from the caller, the entry's own attributes become the user info, here the
  // progress of 5000.
  EXPECT_EQ(loader->actions[0]->userInfo(), (pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, 5000}}));
  EXPECT_EQ(loader->actions[0]->source(), rig.controller);
  EXPECT_EQ(loader->actions[2]->userInfo(), (pal::Dictionary{{"given", true}}));

  // Loading nothing unloads the current entry and asks the loader to load nothing.
  rig.controller->loadPlayerItem(nullptr);
  EXPECT_EQ(rig.controller->currentPlayerItem(), nullptr);
  ASSERT_EQ(loader->actions.size(), 5u);
  EXPECT_EQ(loader->actions[3]->actionType(), unload);
  EXPECT_EQ(loader->actions[4]->actionType(), load);
  EXPECT_TRUE(loader->actions[4]->payload().isNull());
  EXPECT_FALSE(loader->actions[4]->userInfo().has_value());
}

// What the unload writes into the entry (its state at the end of a play) is where the same entry, loaded
// again, starts: a repeat plays the file from there, not from what the entry held before.
TEST(ZNPPlayerControllerTests, AnEntryLoadedAgainStartsWhereItsUnloadLeftIt) {
  class WriteBack : public ZNPPlayerMonitor {
   public:
    explicit WriteBack(pal::Ref<TestPlayerItem> item) : item_(std::move(item)) {}
    // Acts on aspect 0 of the unload, which is sent before the unload is carried out and so before
    // the load that follows it.
    void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor&) override {
      if (message.actionType() == ZNPPlayerUnloadMediaActionType && message.aspect() == 0) {
        item_->setAttribute(ZNPPlayerItemProgressAttributeKey, 60000);
      }
    }

   private:
    pal::Ref<TestPlayerItem> item_;
  };
  PlayerRig rig;
  auto item = std::make_shared<TestPlayerItem>(std::make_shared<pal::Object>(),
                                               pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, 50000}});
  auto writeBack = std::make_shared<WriteBack>(item);
  // The monitor must be registered before the first load. That load has no unload in front of it,
  // so nothing is written back and it starts at 50000.
  rig.controller->addMonitor(writeBack, ZNPPlayerMediaLoaderComponentKey);
  rig.controller->loadPlayerItem(item);
  // Loading the entry that is already current is not skipped. It is unloaded, which writes 60000
  // into it, and loaded again with attributes read after that write; reading them before the
  // unload would give 50000 again.
  rig.controller->loadPlayerItem(item);
  auto loader = std::dynamic_pointer_cast<TestLoaderComponent>(
      rig.controller->awakeComponentForComponentKey(ZNPPlayerMediaLoaderComponentKey));
  ASSERT_EQ(loader->actions.size(), 3u);
  EXPECT_EQ(loader->actions[0]->userInfo(), (pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, 50000}}));
  EXPECT_EQ(loader->actions[2]->userInfo(), (pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, 60000}}));
}

TEST(ZNPPlayerControllerTests, MonitorsReceiveTheFourKindsAndErrorsReachTheirComponents) {
  PlayerRig rig;
  auto volumeMonitor = std::make_shared<RecordingMonitor>();
  auto timeMonitor = std::make_shared<RecordingMonitor>();
  auto general = std::make_shared<GeneralOnlyMonitor>();
  // Two monitors share the volume component and one sits on the time component, so the records can
  // show both how a component fans out its messages and which component a message reaches.
  rig.controller->addMonitor(volumeMonitor, ZNPPlayerVolumeComponentKey);
  rig.controller->addMonitor(general, ZNPPlayerVolumeComponentKey);
  rig.controller->addMonitor(timeMonitor, ZNPPlayerTimeComponentKey);

  rig.player->setVolume(70);  // will, property, did
  auto error = MZRError::errorWithDomain(MZRPlayerErrorDomain, 13, 1007, 2);
  rig.player->sendMessage(rig.player->emptyErrorMessageWithError(error));  // every component
  auto keyed = rig.player->emptyErrorMessageWithError(pal::Error::make("d", 5));
  // Setting a component key limits the error to that component. The error before it has no key and
  // therefore goes to both.
  keyed->setComponentKey(ZNPPlayerTimeComponentKey);
  rig.player->sendMessage(keyed);  // the time component only

  EXPECT_EQ(
      volumeMonitor->details("action"),
      (std::vector<std::string>{"cocoaZenbarPlayer.action.volume@0", "cocoaZenbarPlayer.action.volume@1"}));
  EXPECT_EQ(volumeMonitor->details("property"), std::vector<std::string>{ZNPPlayerVolumePropertyKey});
  EXPECT_EQ(volumeMonitor->details("error"), std::vector<std::string>{"13.1007.2"});
  // The four are aspect 0, the property, aspect 1 and the unkeyed error. The keyed error would
  // make it five if it reached this component.
  EXPECT_EQ(volumeMonitor->details("message").size(), 4u);  // the general operation comes first for each
  EXPECT_EQ(volumeMonitor->received().front().operation, "message");
  EXPECT_EQ(timeMonitor->details("error"), (std::vector<std::string>{"13.1007.2", "5"}));
  EXPECT_TRUE(timeMonitor->details("action").empty());
  // Each component passes its own actor to its monitors, so even the error sent to all components
  // arrives here under the time component's key.
  for (const auto& entry : timeMonitor->received()) {
    EXPECT_EQ(entry.actorIdentifier, ZNPPlayerTimeComponentKey);
  }
  // The same four messages seen through the general operation alone, in the order they were sent.
  EXPECT_EQ(general->kinds, (std::vector<std::string>{"ZNPPlayerActionMessage", "ZNPPlayerPropertyMessage",
                                                      "ZNPPlayerActionMessage", "ZNPPlayerErrorMessage"}));
}

TEST(ZNPPlayerControllerTests, ReleasedAndRemovedMonitorsHearNothingMore) {
  PlayerRig rig;
  auto kept = std::make_shared<RecordingMonitor>();
  auto released = std::make_shared<RecordingMonitor>();
  auto removed = std::make_shared<RecordingMonitor>();
  // The braced list holds copies of the three pointers, but only until the loop ends. After that
  // the local variables are the owners again, which the expiry check below depends on.
  for (const auto& monitor : {kept, released, removed}) {
    rig.controller->addMonitor(monitor, ZNPPlayerVolumeComponentKey);
  }
  rig.player->setVolume(1);
  // The weak pointer is taken before the reset because it is the only way left to see whether the
  // monitor was destroyed.
  std::weak_ptr<RecordingMonitor> weakReleased = released;
  released.reset();
  EXPECT_TRUE(weakReleased.expired());  // the component does not keep it alive
  rig.controller->removeMonitor(removed.get(), ZNPPlayerVolumeComponentKey);
  rig.player->setVolume(2);

  // The kept monitor hears both volume changes. The removed one hears only the first.
  EXPECT_EQ(kept->details("property").size(), 2u);
  EXPECT_EQ(removed->details("property").size(), 1u);
  auto component = rig.controller->awakeComponentForComponentKey(ZNPPlayerVolumeComponentKey);
  // The released monitor was never removed explicitly, yet it no longer counts: a registration
  // whose monitor is gone is left out of the list.
  EXPECT_EQ(component->allMonitors().size(), 1u);
}

TEST(ZNPPlayerControllerTests, TypedSettersSendTheirActionsWithThePlayerAsSource) {
  PlayerRig rig;
  // The typed setter also makes the volume component, which the lookup after it then finds.
  rig.player->setMuted(true);
  auto volume = std::dynamic_pointer_cast<TestVolumeComponent>(
      rig.controller->awakeComponentForComponentKey(ZNPPlayerVolumeComponentKey));
  EXPECT_TRUE(rig.player->hasMuted());
  EXPECT_EQ(volume->lastSource(), rig.player);
  // A property write goes through the component, which makes it an action with itself as source.
  rig.controller->setValueForPropertyKey(false, ZNPPlayerMutedPropertyKey);
  EXPECT_FALSE(rig.player->hasMuted());
  EXPECT_EQ(volume->lastSource(), volume);
  EXPECT_EQ(rig.player->volumeRange(), (ZNPPlayerVolumeRange{0, 100, 100}));
}

TEST(ZNPPlayerControllerTests, ProxyControllersKnowTheirOwner) {
  PlayerRig rig;
  PlayerRig other;
  PlayerRig third;
  // Setting a proxy also writes the link back from the proxy to its owner.
  rig.controller->setProxyController(other.controller);
  EXPECT_EQ(other.controller->ownerController(), rig.controller);
  // Replacing the proxy has to clear the old one's link; otherwise two controllers would name the
  // same owner while only one of them is its proxy.
  rig.controller->setProxyController(third.controller);
  EXPECT_EQ(other.controller->ownerController(), nullptr);
  EXPECT_EQ(third.controller->ownerController(), rig.controller);
  // Without a player no controller is made, so callers of the factory must be ready for null.
  EXPECT_EQ(ZNPPlayerController::controllerWithPlayer(nullptr), nullptr);
}

}  // namespace
