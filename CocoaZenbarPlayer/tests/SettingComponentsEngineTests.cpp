// The setting components on the real engine, each driven through sendActionType with its will- and
// did-messages and property messages reaching the monitors: rate, volume and mute, the four colours,
// gravity, rotation and flips, audio tracks, internal and external subtitles with an offset, screenshot.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"
#include "CocoaZenbarPlayer/tests/VortaPlayerEngineRig.h"
#include "pal/ui/Image.h"

namespace {

// Every test starts with the test film loaded and playing on the real engine. One monitor is
// registered under all seven component keys, so a single recording holds the messages of every
// component in the order they came. Tests call send and compare the returned texts. Work that
// finishes later is awaited by running the main loop.
struct SettingComponentsEngine : ::testing::Test {
  void SetUp() override {
    for (const char* key :
         {ZNPPlayerRateComponentKey, ZNPPlayerVolumeComponentKey, ZNPPlayerPictureComponentKey,
          ZNPPlayerAudioComponentKey, ZNPPlayerSubtitleComponentKey, ZNPPlayerScreenshotComponentKey,
          ZNPPlayerStatusComponentKey}) {
      stack.controller->addMonitor(monitor, key);
    }
    entry = playerItemAtPath(media.mkv());
    // Playback must start by itself, since no play action is sent. The wait below keeps the tests
    // from acting before the player has reached the expected status.
    stack.manager->setAutoPlayAfterLoaded(true);
    stack.controller->loadPlayerItem(entry);
    ASSERT_TRUE(runMainLoopUntil([&] { return stack.player->status() == 3; }));
  }
  // Sends the action and answers what the monitors saw meanwhile: "will"/"did" with the body, and property
  // messages as "key=value".
  std::vector<std::string> send(const char* type, const pal::Value& payload = {}) {
    // Remembers how much was recorded earlier, so the answer covers just the messages that arrive
    // during this call. Anything the engine reports afterwards is not in it.
    const std::size_t before = monitor->received().size();
    stack.controller->sendActionType(type, nullptr, payload);
    std::vector<std::string> seen;
    const auto received = monitor->received();
    for (std::size_t i = before; i < received.size(); ++i) {
      const auto& r = received[i];
      // The detail reads as the action type, '@' and a stage, where 0 marks the will-message.
      // Including the '@' in the comparison keeps out a longer type that merely begins with this
      // one.
      if (r.operation == "action" && r.detail.starts_with(std::string(type) + "@")) {
        seen.push_back((r.detail.ends_with("@0") ? "will " : "did ") + r.body.description());
      } else if (r.operation == "property" && r.detail != ZNPPlayerStatusPropertyKey &&
                 r.detail != ZNPPlayerCurrentTimePropertyKey) {
        // Keeps the part after the last dot as the key. Without a dot, rfind gives npos, and
        // adding 1 wraps to 0, so the whole text is kept. Status and current time are filtered out
        // above because they change with playback and would turn up at unpredictable places.
        seen.push_back(r.detail.substr(r.detail.rfind('.') + 1) + "=" + r.body.description());
      }
    }
    return seen;
  }
  // Expected values go through the same description as received ones, so no test depends on how a
  // number is printed.
  static std::string d(const pal::Value& v) { return v.description(); }

  VortaPlayerStack stack;
  pal::Ref<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
  vxtest::TestMedia& media = vxtest::TestMedia::shared();
  pal::Ref<ZNPPlayerItem> entry;
};

}  // namespace

TEST_F(SettingComponentsEngine, RateIsSetAndReportedOnlyWhenItChanges) {
  EXPECT_EQ(send(ZNPPlayerRateActionType, 1.5),
            (std::vector<std::string>{"will " + d(1.5), "rate=" + d(1.5), "did " + d(1.5)}));
  EXPECT_DOUBLE_EQ(stack.player->rate(), 1.5);
  // The rate is already 1.5: the action still runs with both messages, but no property message
  // comes between them.
  EXPECT_EQ(send(ZNPPlayerRateActionType, 1.5),
            (std::vector<std::string>{"will " + d(1.5), "did " + d(1.5)}));
}

TEST_F(SettingComponentsEngine, VolumeIsClampedAndEveryChangeIsAnnounced) {
  const auto half = send(ZNPPlayerVolumeActionType, 50);
  EXPECT_EQ(half, (std::vector<std::string>{"will " + d(50.0), "volume=" + d(50.0), "did " + d(50.0)}));
  // 33 has no exact 32-bit hundredth; it is still announced, with the value the engine now has.
  const auto third = send(ZNPPlayerVolumeActionType, 33);
  ASSERT_EQ(third.size(), 3u);
  // Only the leading digits are compared, because the engine's value may differ from 33 in the
  // last decimals.
  EXPECT_THAT(third[1], ::testing::StartsWith("volume=33"));
  EXPECT_NEAR(stack.player->volume(), 33.0, 0.001);

  // The limits are 0 and 1000. Clamping comes before the will-message, which already carries 1000
  // and not 1500.
  EXPECT_EQ(send(ZNPPlayerVolumeActionType, 1500).front(), "will " + d(1000.0));
  EXPECT_NEAR(stack.player->volume(), 1000.0, 0.01);
  EXPECT_EQ(send(ZNPPlayerVolumeActionType, -5).back(), "did " + d(0.0));
  // -5 becomes 0 again, which is the present volume, so the volume message is missing this time.
  // What counts is the clamped value and not the one sent.
  EXPECT_EQ(send(ZNPPlayerVolumeActionType, -5),
            (std::vector<std::string>{"will " + d(0.0), "did " + d(0.0)}));

  EXPECT_EQ(send(ZNPPlayerMuteActionType, true),
            (std::vector<std::string>{"will " + d(true), "muted=" + d(true), "did " + d(true)}));
  EXPECT_EQ(send(ZNPPlayerMuteActionType, true),
            (std::vector<std::string>{"will " + d(true), "did " + d(true)}));
  EXPECT_TRUE(stack.player->hasMuted());
}

TEST_F(SettingComponentsEngine, ColoursGravityRotationAndFlips) {
  struct Case {
    const char* type;
    const char* key;
    // A pointer to the getter lets one loop check all four colours, each through its own action,
    // its own property name and its own reader.
    std::int64_t (ZNPPlayer::*getter)() const;
  };
  for (const Case& c : {Case{ZNPPlayerPictureBrightnessActionType, "brightness", &ZNPPlayer::brightness},
                        Case{ZNPPlayerPictureContrastActionType, "contrast", &ZNPPlayer::contrast},
                        Case{ZNPPlayerPictureSaturationActionType, "saturation", &ZNPPlayer::saturation},
                        Case{ZNPPlayerPictureHueActionType, "hue", &ZNPPlayer::hue}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(send(c.type, 40),
              (std::vector<std::string>{"will " + d(40), std::string(c.key) + "=" + d(40), "did " + d(40)}));
    EXPECT_EQ(((*stack.player).*c.getter)(), 40);
    EXPECT_EQ(send(c.type, 40), (std::vector<std::string>{"will " + d(40), "did " + d(40)}));  // unchanged
  }

  send(ZNPPlayerPictureGravityActionType, 3);
  // Stored here so that the refused value below can be seen to leave 3 in place.
  EXPECT_EQ(stack.player->gravity(), 3u);
  // 7 is no gravity: the adapter is handed 0, which it does not apply.
  auto log = LogRecorder::install();
  send(ZNPPlayerPictureGravityActionType, 7);
  EXPECT_TRUE(log->contains(ZNPLogLevelInfo, "SetVideoResizeMode = 0"));
  EXPECT_EQ(stack.player->gravity(), 3u);

  for (const char* type :
       {ZNPPlayerPictureClockwiseRotationActionType, ZNPPlayerPictureAntiClockwiseRotationActionType,
        ZNPPlayerPictureVerticalFlipActionType, ZNPPlayerPictureHorizontalFlipActionType}) {
    SCOPED_TRACE(type);
    // Rotations and flips carry no payload, so both messages hold a null value, and no property
    // change is reported.
    EXPECT_EQ(send(type), (std::vector<std::string>{"will " + d(pal::Value()), "did " + d(pal::Value())}));
  }
}

TEST_F(SettingComponentsEngine, AudioTracksAreListedAndSwitched) {
  const pal::Value items = stack.player->audioTrackItems();
  ASSERT_TRUE(items.isArray());
  ASSERT_EQ(items.asArray()->size(), 2u);
  // The second track in the list has stream index 1, so the indexes start at 0. That index is what
  // the switching action takes.
  auto second = (*items.asArray())[1].asObject<ZNPAudioTrackItem>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->streamIndex(), 1);
  EXPECT_THAT(second->info(), ::testing::HasSubstr("fra"));

  EXPECT_EQ(send(ZNPPlayerAudioTrackSwitchingActionType, 1),
            (std::vector<std::string>{"will " + d(1), "did " + d(1)}));
  // Asks the player itself, since a did-message alone would not prove that the track changed.
  EXPECT_EQ(stack.player->currentAudioTrackIndex(), 1);
  // A track the media does not have: the did-message tells the track still in use.
  EXPECT_EQ(send(ZNPPlayerAudioTrackSwitchingActionType, 9),
            (std::vector<std::string>{"will " + d(9), "did " + d(1)}));
}

TEST_F(SettingComponentsEngine, InternalAndExternalSubtitlesWithAnOffset) {
  // The manager asked for the embedded subtitles when playback began.
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return sawAction(*monitor, ZNPPlayerInitializeInternalSubtitlesActionType, 1); }));
  const pal::Value internals = stack.player->internalSubtitles();
  ASSERT_TRUE(internals.isArray());
  ASSERT_FALSE(internals.asArray()->empty());
  // Embedded subtitles come as internal items, while the file loaded below is a plugin item.
  EXPECT_NE((*internals.asArray())[0].asObject<ZNPInternalSubtitleItem>(), nullptr);
  // Once loaded, a second request does nothing at all.
  EXPECT_TRUE(send(ZNPPlayerInitializeInternalSubtitlesActionType, pal::Value(entry->mediaItem())).empty());

  auto external = ZNPSubtitleItem::subtitleItemAtFilePath(media.srt());
  send(ZNPPlayerLoadSubtitleActionType, pal::Value(external));
  // The did-message for an external file may arrive after send has returned, so the main loop runs
  // until it is seen.
  ASSERT_TRUE(runMainLoopUntil([&] { return sawAction(*monitor, ZNPPlayerLoadSubtitleActionType, 1); }));
  EXPECT_EQ(stack.player->currentSubtitle(), external);

  // Offsets below a second reach the engine (in milliseconds); each sync replaces the last.
  send(ZNPPlayerSyncSubtitleActionType, 0.1);
  send(ZNPPlayerSyncSubtitleActionType, -0.3);
  // 0.1 followed by -0.3 leaves -0.3. If offsets were added up, the result would be -0.2 and the
  // engine would have -200.
  EXPECT_DOUBLE_EQ(stack.player->subtitleOffset(), -0.3);
  // The player counts in seconds and the adapter in whole milliseconds: -0.3 * 1000 = -300.
  EXPECT_EQ(stack.player->playerAdapter()->mainSubtitleTimeOffset(), -300);

  EXPECT_EQ(send(ZNPPlayerUnloadSubtitleActionType),
            (std::vector<std::string>{"will " + d(pal::Value()), "did " + d(pal::Value())}));
}

TEST_F(SettingComponentsEngine, AScreenshotArrivesInTheDidMessage) {
  // Only the will-message is checked here, as the picture may not be ready when send returns.
  EXPECT_EQ(send(ZNPPlayerScreenshotActionType).front(), "will " + d(pal::Value()));
  ASSERT_TRUE(runMainLoopUntil([&] { return sawAction(*monitor, ZNPPlayerScreenshotActionType, 1); }));
  // The wait above ensures that at least one did-message is in the recording, so the checks inside
  // the loop are reached.
  for (const auto& r : monitor->received()) {
    if (r.operation == "action" && r.detail == std::string(ZNPPlayerScreenshotActionType) + "@1") {
      // Gives null if the body holds anything but an image. The assertion then stops the test
      // before the width is read.
      auto image = r.body.asObject<pal::Image>();
      ASSERT_NE(image, nullptr);
      EXPECT_GT(image->width(), 0);
    }
  }
}
