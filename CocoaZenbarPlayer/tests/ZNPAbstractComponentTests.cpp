// The abstract components: how writes become actions, derived status facts, the picture action map, and
// what an abstract hook or accessor raises.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Components/ZNPPlayerAudioComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerCompletionHandler.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerPictureComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerPlayPauseComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerRateComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerScreenshotComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerSubtitleComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/foundation/Exception.h"

namespace {

// Active means neither -1 nor -1000, and running means 1 to 4. The raw number 5 shows the
// difference: it counts as active but not as running.
TEST(ZNPAbstractComponentTests, StatusFactsFollowTheStatus) {
  struct Case {
    std::int64_t status;
    bool active;
    bool running;
  } cases[] = {{-100, true, false}, {-1, false, false}, {0, true, false},
               {1, true, true},     {2, true, true},    {3, true, true},
               {4, true, true},     {5, true, false},   {-1000, false, false}};
  // One component serves all the cases, so the facts have to be worked out from the status at each
  // read and not remembered from an earlier one.
  TestStatusComponent status;
  for (const auto& c : cases) {
    status.status_ = c.status;
    EXPECT_EQ(status.isActive(), c.active) << c.status;
    EXPECT_EQ(status.isRunning(), c.running) << c.status;
    // Reading through the property key must give the same answer as the method, boxed as a
    // boolean.
    EXPECT_EQ(status.valueForPropertyKey(ZNPPlayerStatusIsActivePropertyKey), pal::Value(c.active));
  }
}

TEST(ZNPAbstractComponentTests, WritesBecomeActionsWithTheComponentAsSource) {
  PlayerRig rig;
  auto loaderMonitor = std::make_shared<RecordingMonitor>();
  rig.controller->addMonitor(loaderMonitor, ZNPPlayerMediaLoaderComponentKey);
  auto media = std::make_shared<pal::Object>();
  // Writing media to this key loads it and writing null unloads it, both within the call, as the
  // checks follow with no wait.
  rig.controller->setValueForPropertyKey(media, ZNPPlayerCurrentMediaItemPropertyKey);
  EXPECT_EQ(rig.player->currentMediaItem(), media);
  rig.controller->setValueForPropertyKey(pal::Value(), ZNPPlayerCurrentMediaItemPropertyKey);  // unloads
  EXPECT_EQ(rig.player->currentMediaItem(), nullptr);
  // Looks at the last action because the messages of the load come before it in the same record.
  EXPECT_EQ(loaderMonitor->details("action").back(), std::string(ZNPPlayerUnloadMediaActionType) + "@1");

  rig.controller->setValueForPropertyKey(2500, ZNPPlayerCurrentTimePropertyKey);
  // The cast reaches the test component behind the controller, which keeps the seek actions it was
  // given.
  auto time = std::dynamic_pointer_cast<TestTimeComponent>(
      rig.controller->componentForPropertyKey(ZNPPlayerCurrentTimePropertyKey));
  ASSERT_EQ(time->seeks.size(), 1u);
  // The written value travels as the payload, and the component names itself as the source of the
  // action.
  EXPECT_EQ(time->seeks[0]->payload(), pal::Value(2500));
  EXPECT_EQ(time->seeks[0]->source(), time);
  // The duration key is answered by the time component's duration.
  EXPECT_EQ(rig.player->duration(), 90000.0);
  // The test component records seeks without carrying them out, so the time is still its fixed
  // 1234 and not 2500.
  EXPECT_EQ(rig.player->currentTime(), 1234.0);
  // A key the component does not write does nothing.
  rig.controller->setValueForPropertyKey(1, ZNPPlayerMediaDurationPropertyKey);
  // The duration can be read through the time component but not written: the write raises no error
  // and the count stays at the one seek from before.
  EXPECT_EQ(time->seeks.size(), 1u);
}

// The target time is the payload; tolerances and the completion handler travel beside it in the
// user info.
TEST(ZNPAbstractComponentTests, SeekWithTolerancesKeepsTheTimeAsPayload) {
  PlayerRig rig;
  auto time = std::dynamic_pointer_cast<TestTimeComponent>(
      rig.controller->awakeComponentForComponentKey(ZNPPlayerTimeComponentKey));
  bool finished = false;
  time->seekToTime(7000, 0, 300, [&](bool done) { finished = done; });
  time->seekToTime(8000);
  ASSERT_EQ(time->seeks.size(), 2u);
  EXPECT_EQ(time->seeks[0]->payload(), pal::Value(std::int64_t{7000}));
  const auto& info = *time->seeks[0]->userInfo();
  // A tolerance of zero is left out, while 300 is stored. A receiver therefore has to read a
  // missing tolerance as zero.
  EXPECT_FALSE(info.contains(ZNPPlayerPayloadToleranceBeforeTimeKey));
  EXPECT_EQ(info.at(ZNPPlayerPayloadToleranceAfterTimeKey), pal::Value(std::int64_t{300}));
  // The callback is wrapped in an object so that it fits into the user info. Whoever carries out
  // the seek has to call it with the outcome; the test does so itself because the component merely
  // records.
  auto handler = info.at(ZNPPlayerPayloadHandlerKey).asObject<ZNPPlayerCompletionHandler>();
  ASSERT_TRUE(handler);
  (*handler)(true);
  EXPECT_TRUE(finished);
  // With no tolerance and no handler there is no user info at all, so a receiver must check for it
  // before looking up keys.
  EXPECT_FALSE(time->seeks[1]->userInfo().has_value());
}

TEST(ZNPAbstractComponentTests, PictureMapIsBuiltOnceAndCoversEveryPictureAction) {
  const auto& map = ZNPPlayerPictureComponent::actionMap();
  // Compares addresses, not contents: a second call has to return the same map, which also keeps
  // earlier references to it usable.
  EXPECT_EQ(&map, &ZNPPlayerPictureComponent::actionMap());
  const auto& types = ZNPPlayerPictureComponent::classObject().supportActionTypes();
  // An assertion and not an expectation, because the next line indexes into the list.
  ASSERT_EQ(types.size(), 11u);
  // Spelled out instead of using the constant, so that a change to the text of the action type is
  // noticed.
  EXPECT_EQ(types[2], "cocoaZenbarPlayer.action.Saturation");
  // Checks one direction: a supported type missing from the map fails, while an extra map entry
  // would not.
  for (const auto& type : types) {
    EXPECT_TRUE(map.contains(type)) << type;
  }
}

// The two texts differ in "class" and "classes", and which one applies can vary within one
// component: the volume component raises the second for an action but the first for its volume
// accessor. The cases therefore pair a call with its exact text.
TEST(ZNPAbstractComponentTests, AbstractHooksAndAccessorsRaiseWithTheirTexts) {
  PlayerRig rig;
  const std::string a = "Sub class MUST override this method.";
  const std::string b = "Sub classes MUST override this method.";
  // The controller of the rig builds the actions, while the components under test stand alone and
  // belong to no player.
  auto action = [&](const char* type) { return rig.controller->actionWithActionType(type, nullptr); };
  ZNPPlayerPictureComponent picture;
  ZNPPlayerPlayPauseComponent playPause;
  ZNPPlayerRateComponent rate;
  ZNPPlayerVolumeComponent volume;
  ZNPPlayerSubtitleComponent subtitle;
  ZNPPlayerScreenshotComponent screenshot;
  ZNPPlayerAudioComponent audio;
  struct Case {
    std::function<void()> call;
    std::string reason;
  } cases[] = {
      {[&] { picture.handleAction(action(ZNPPlayerPictureSaturationActionType)); }, a},
      {[&] { (void)picture.brightness(); }, a},
      {[&] { playPause.handleAction(action(ZNPPlayerPlayActionType)); }, b},
      {[&] { (void)playPause.isPlaying(); }, b},
      {[&] { rate.handleAction(action(ZNPPlayerRateActionType)); }, b},
      {[&] { volume.handleAction(action(ZNPPlayerMuteActionType)); }, b},
      {[&] { (void)volume.volume(); }, a},
      {[&] { subtitle.handleAction(action(ZNPPlayerSyncSubtitleActionType)); }, a},
      {[&] { (void)subtitle.applyingSubtitle(); }, a},
      {[&] { screenshot.handleAction(action(ZNPPlayerScreenshotActionType)); }, a},
      {[&] { (void)audio.audioTrackItems(); }, a},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached when the call returned without raising. The failure is recorded without ending the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "expected: " << c.reason;
    } catch (const pal::InternalInconsistencyException& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
  // A type outside the picture map goes to the base class, which refuses it.
  EXPECT_THROW(picture.handleAction(action(ZNPPlayerPlayActionType)), pal::InvalidArgumentException);
  // Some accessors have a default and do not raise: the track index is 0, and the volume range is
  // the one given here. A subclass that leaves them out gets these values silently.
  EXPECT_EQ(audio.currentAudioTrackIndex(), 0);
  EXPECT_EQ(volume.volumeRange(), (ZNPPlayerVolumeRange{0, 100, 100}));
}

TEST(ZNPAbstractComponentTests, RangesTravelBoxedAndBadBoxesReadAsZero) {
  ZNPPlayerRateRange rate{0.5, 2.0};
  // Boxing and unboxing have to give back an equal range, as ranges pass through the generic
  // property values.
  EXPECT_EQ(ZNPPlayerRateRange::rateRangeValue(ZNPPlayerRateRange::valueWithRateRange(rate)), rate);
  ZNPPlayerVolumeRange volume{0, 100, 1000};
  EXPECT_EQ(ZNPPlayerVolumeRange::volumeRangeValue(ZNPPlayerVolumeRange::valueWithVolumeRange(volume)),
            volume);
  // A plain number is no range and reads as the default one, without an exception.
  EXPECT_EQ(ZNPPlayerRateRange::rateRangeValue(pal::Value(3)), ZNPPlayerRateRange{});
  // A box of the wrong kind counts as bad too: a rate range is not reinterpreted as a volume
  // range, even though both are boxed ranges.
  EXPECT_EQ(ZNPPlayerVolumeRange::volumeRangeValue(ZNPPlayerRateRange::valueWithRateRange(rate)),
            ZNPPlayerVolumeRange{});
}

}  // namespace
