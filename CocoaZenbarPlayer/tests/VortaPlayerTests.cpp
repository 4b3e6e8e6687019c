// The engine-bound player without playing anything: construction, the open URL, the status and gravity
// mappings, message validity, registration order, loads that cannot reach an engine, and the conversion of
// decoder answers into media attributes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaMediaPlayerLoaderComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerPictureComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerStatusComponent.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaFileMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"

namespace {

pal::Ref<ZNPMediaItem> fileItem(const std::string& path) {
  return ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path, false));
}

}  // namespace

// A plain view and a null output object both give a null player, not an exception, so callers have
// to check the result.
TEST(VortaPlayer, OnlyAPlayerViewCanHoldThePlayer) {
  EXPECT_EQ(ZNPVortaPlayer::playerWithOutputObject(std::make_shared<pal::View>()), nullptr);
  EXPECT_EQ(ZNPVortaPlayer::playerWithOutputObject(nullptr), nullptr);
}

// The progress is in milliseconds and the start position in whole seconds, rounded down: 61999
// becomes 61. Whether a position is added is decided on the milliseconds, before the division,
// which is why 999 still gives startpos=0 while 0, a negative value and a missing one give none.
TEST(VortaPlayer, OpenURLEscapesThePathAndAddsOnlyAForwardStartPosition) {
  struct Case {
    const char* path;
    pal::Value progress;
    const char* url;
  };
  // The path is one escaped value inside the URL, so even its slashes become %2F, and "&", "=" and
  // "%" cannot be mistaken for separators or escapes. Letters, digits and "-", "_", ".", "~" stay
  // as they are. Text outside ASCII is escaped byte by byte from its UTF-8 form, so one accented
  // letter gives two escapes, %C3%A9.
  const std::vector<Case> cases = {
      {"/Movies/a b.mp4", 5000, "kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1&startpos=5"},
      {"/Movies/a b.mp4", 999, "kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1&startpos=0"},
      {"/Movies/a b.mp4", 0, "kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1"},
      {"/Movies/a b.mp4", pal::Value(), "kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1"},
      // A negative remembered position starts at the top, not before it.
      {"/Movies/a b.mp4", -1500, "kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1"},
      {"/x/R&D #1 100%.mkv", 61999,
       "kivolive://sso/localfile=%2Fx%2FR%26D%20%231%20100%25.mkv&pathencoded=1&startpos=61"},
      {"/x/a=b+c;d(e)!*'[f]~_-.mp4", pal::Value(),
       "kivolive://sso/localfile=%2Fx%2Fa%3Db%2Bc%3Bd%28e%29%21%2A%27%5Bf%5D~_-.mp4&pathencoded=1"},
      {"/x/\xC3\xA9t\xC3\xA9.mp4", pal::Value(),
       "kivolive://sso/localfile=%2Fx%2F%C3%A9t%C3%A9.mp4&pathencoded=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.progress.description());
    // A null progress is passed as no user info at all, not as a dictionary holding a null.
    std::optional<pal::Dictionary> userInfo;
    if (!c.progress.isNull()) {
      userInfo = pal::Dictionary{{ZNPPlayerItemProgressAttributeKey, c.progress}};
    }
    EXPECT_EQ(ZNPVortaMediaPlayerLoaderComponent::vortaPlayerSchemaWithMediaItem(fileItem(c.path), userInfo),
              c.url);
  }
  // A missing string stays missing; it does not turn into an empty one.
  EXPECT_FALSE(ZNPVortaMediaPlayerLoaderComponent::percentString(std::nullopt).has_value());
}

TEST(VortaPlayer, EngineStatusesMapToPlayerStatuses) {
  // The numbers are what the player bus carries: they must not change.
  const std::vector<std::pair<std::int64_t, std::int64_t>> table = {
      {0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, -1000}, {7, -1}, {-3, -1},
  };
  // Engine values 1 to 5 move down by one, so 4 becomes 3, playing. 6 becomes -1000, stopped. 0
  // and numbers beyond the known range, such as 7 or -3, fall back to -1, idle.
  for (const auto& [engine, player] : table) {
    SCOPED_TRACE(engine);
    EXPECT_EQ(ZNPPlayerStatusValue(ZNPPlayerStatusFromEngineStatus(engine)), player);
  }
}

// The three facts are nested: a status with loaded media is also running, and a running one is
// also active. Opening (0) and the engine error (-100) are active without running, so code that
// asks whether the player is active must not conclude that media can be played.
TEST(PlayerStatus, BusValuesReadBackAsStatusesAndOtherValuesAsNone) {
  struct Case {
    std::int64_t number;
    ZNPPlayerStatus status;
    bool running;
    bool active;
    bool loadedMedia;
  };
  for (const Case& c : std::vector<Case>{{-100, ZNPPlayerStatus::EngineError, false, true, false},
                                         {-1, ZNPPlayerStatus::Idle, false, false, false},
                                         {0, ZNPPlayerStatus::Opening, false, true, false},
                                         {1, ZNPPlayerStatus::Opened, true, true, false},
                                         {2, ZNPPlayerStatus::Prepared, true, true, true},
                                         {3, ZNPPlayerStatus::Playing, true, true, true},
                                         {4, ZNPPlayerStatus::Paused, true, true, true},
                                         {-1000, ZNPPlayerStatus::Stopped, false, false, false}}) {
    SCOPED_TRACE(c.number);
    // Number to status and status to number are both checked, since the bus carries the number and
    // the code works with the enum.
    EXPECT_EQ(ZNPPlayerStatusValue(c.status), c.number);
    EXPECT_EQ(ZNPPlayerStatusFromValue(pal::Value(c.number)), c.status);
    EXPECT_EQ(ZNPPlayerStatusIsRunning(c.status), c.running);
    EXPECT_EQ(ZNPPlayerStatusIsActive(c.status), c.active);
    EXPECT_EQ(ZNPPlayerStatusHasLoadedMedia(c.status), c.loadedMedia);
  }
  // There is no conversion and no nearest match: the string "3" is not read as playing, and 5, 6
  // and -2 belong to no status, so the result is empty and not idle.
  for (const pal::Value& other :
       {pal::Value(), pal::Value("3"), pal::Value(5), pal::Value(-2), pal::Value(6)}) {
    EXPECT_FALSE(ZNPPlayerStatusFromValue(other)) << other.description();
  }
}

TEST(VortaPlayer, GravityPassesOneToFiveAndZeroesTheRest) {
  for (std::int64_t g : {-1, 0, 1, 3, 5, 6, 7}) {
    SCOPED_TRACE(g);
    // The two directions use the same rule, so a gravity from 1 to 5 survives a round trip, while
    // 0, -1, 6 and 7 end as 0 either way.
    const std::int64_t expected = g >= 1 && g <= 5 ? g : 0;
    EXPECT_EQ(ZNPVortaPlayerPictureComponent::videoGravityForPlayerGravity(g), expected);
    EXPECT_EQ(ZNPVortaPlayerPictureComponent::playerGravityForVideoGravity(g), expected);
  }
}

// The second call must add nothing; a repeat would show up in the exact comparison at the end, as
// would a changed order.
TEST(VortaPlayer, ComponentClassesRegisterOnceInTheirFixedOrder) {
  ZNPVortaPlayer::registerComponentClasses();
  ZNPVortaPlayer::registerComponentClasses();
  std::vector<std::string> names;
  for (const auto* cls : ZNPPlayerComponentCenter::registeredComponentClasses()) {
    // The list of registered classes is shared by the whole process, so classes that other tests
    // registered have to be filtered out by name.
    if (cls->name().starts_with("ZNPVorta")) {
      names.push_back(cls->name());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ZNPVortaPlayerRateComponent", "ZNPVortaPlayerSubtitleComponent",
                       "ZNPVortaPlayerTimeComponent", "ZNPVortaPlayerVolumeComponent",
                       "ZNPVortaPlayerAudioComponent", "ZNPVortaPlayerStatusComponent",
                       "ZNPVortaPlayerPictureComponent", "ZNPVortaPlayerScreenshotComponent",
                       "ZNPVortaMediaPlayerLoaderComponent", "ZNPVortaPlayerPlayPauseComponent"}));
}

namespace {

// A player of the binding with no engine behind it.
struct EnginelessStack {
  EnginelessStack() {
    ZNPVortaPlayer::registerComponentClasses();
    // Constructed directly and not through playerWithOutputObject, so that loads meet a player
    // that has no engine.
    player = std::make_shared<ZNPVortaPlayer>(std::make_shared<ZNPPlayerView>());
    controller = ZNPPlayerController::controllerWithPlayer(player);
    // The monitor is declared last but already exists here, because member initialisers run before
    // the constructor body.
    controller->addMonitor(monitor, ZNPPlayerMediaLoaderComponentKey);
  }
  pal::Ref<ZNPVortaPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
  pal::Ref<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
};

}  // namespace

TEST(VortaPlayer, ALoadThatCannotReachAnEngineEndsInAnErrorMessage) {
  struct Case {
    const char* name;
    pal::Ref<ZNPMediaItem> media;
    const char* code;
  };
  // The error code tells how far the load got. The web address gives -103 although the engine is
  // missing too, so the media is checked before the engine is looked for. A file passes that check
  // and then fails with -104.
  const std::vector<Case> cases = {
      {"a web address", ZNPMediaItem::mediaItemWithURL(pal::URL::URLWithString("https://example.com/a.mp4")),
       "-103"},
      {"no media item", nullptr, "-103"},
      {"a file, but no engine", fileItem("/Movies/a.mp4"), "-104"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new stack for each case keeps messages of an earlier load out of the record.
    EnginelessStack stack;
    // The case without media passes a null player item, not an item whose media is null. No loop
    // is run afterwards, so the failure has to be reported before loadPlayerItem returns.
    stack.controller->loadPlayerItem(c.media ? ZNPPlayerItem::playerItemWithMediaItem(c.media) : nullptr);
    const auto received = stack.monitor->received();
    // Actions and errors go into one list so that their relative order is checked: first the
    // will-message, then the error, and no did-message. Other operations, such as property
    // changes, are left out.
    std::vector<std::string> seen;
    for (const auto& r : received) {
      if (r.operation == "action") {
        seen.push_back(r.detail);
      } else if (r.operation == "error") {
        seen.push_back("error");
      }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(ZNPPlayerLoadMediaActionType) + "@0", "error"}));
    ASSERT_FALSE(stack.monitor->details("error").empty());
    EXPECT_THAT(stack.monitor->details("error")[0], ::testing::HasSubstr(c.code));
    // A load refused this early leaves the player as if nothing had been loaded: no current media
    // and status -1, not the -100 of an engine error.
    EXPECT_EQ(stack.player->currentMediaItem(), nullptr);
    EXPECT_EQ(stack.player->status(), -1);
  }
}

TEST(VortaPlayer, ActionMessagesOfAnotherPlayerClassAreNotDelivered) {
  EnginelessStack stack;
  auto foreign =
      ZNPPlayerActionMessage::messageWithPlayerScheme("TestPlayer", ZNPPlayerUnloadMediaActionType, 1);
  // Both messages belong to the same player and have the same type and aspect, so the scheme is
  // what decides whether they are valid.
  foreign->setPlayer(stack.player);
  auto own = stack.player->emptyActionMessageWithActionType(ZNPPlayerUnloadMediaActionType, 1);
  EXPECT_FALSE(stack.player->isValidMessage(*foreign));
  EXPECT_TRUE(stack.player->isValidMessage(*own));
  // A message with a foreign scheme is dropped silently. The own message sent next does arrive,
  // which shows that the monitor was listening and the empty record came from the drop.
  stack.player->sendMessage(foreign);
  EXPECT_TRUE(stack.monitor->details("action").empty());
  stack.player->sendMessage(own);
  EXPECT_EQ(stack.monitor->details("action").size(), 1u);
  EXPECT_EQ(stack.player->scheme(), "ZNPVortaPlayer");
}

// The codec keys lose their "Name" ending, so "videoCodecName" becomes "videoCodec", while keys
// such as "videoWidth" keep their names. A key outside the known set, here "unrelated", is not
// copied. The order of the streams is kept, and a key that a stream lacks is not filled in: the
// second audio stream ends with just its sample rate.
TEST(VortaPlayer, TheFileGeneratorRenamesTheDecodersStreamKeys) {
  auto media = fileItem("/Movies/a.mp4");
  const pal::Dictionary answer = {
      {"duration", 2000},
      {"videoInfos", pal::Array{pal::Dictionary{{"videoCodecName", "h264"},
                                                {"videoWidth", 160},
                                                {"videoHeight", 120},
                                                {"videoFPS", 25.0},
                                                {"unrelated", 1}}}},
      {"audioInfos", pal::Array{pal::Dictionary{{"audioCodecName", "aac"}, {"audioChannels", 2}},
                                pal::Dictionary{{"audioSampleRate", 22050}}}},
  };
  ZNPVortaFileMediaInfoGenerator::updateDurationInMediaItem(*media, answer);
  ZNPVortaFileMediaInfoGenerator::updateVideoInfosInMediaItem(*media, answer);
  ZNPVortaFileMediaInfoGenerator::updateAudioInfosInMediaItem(*media, answer);
  // The duration is taken over unchanged, with no change of unit.
  EXPECT_DOUBLE_EQ(media->duration(), 2000);
  EXPECT_EQ(media->videoInfos(),
            pal::Value(pal::Array{pal::Dictionary{
                {"videoCodec", "h264"}, {"videoWidth", 160}, {"videoHeight", 120}, {"videoFPS", 25.0}}}));
  EXPECT_EQ(media->audioInfos(),
            pal::Value(pal::Array{pal::Dictionary{{"audioCodec", "aac"}, {"audioChannels", 2}},
                                  pal::Dictionary{{"audioSampleRate", 22050}}}));

  // An answer without stream information adds no attribute, not even an empty list, so a reader
  // can still tell "unknown" from "no streams".
  auto untouched = fileItem("/Movies/b.mp4");
  ZNPVortaFileMediaInfoGenerator::updateVideoInfosInMediaItem(*untouched, {});
  EXPECT_TRUE(untouched->mediaAttributes().empty());
  pal::Dictionary to;
  ZNPVortaFileMediaInfoGenerator::moveObjectForKey("a", {{"a", 1}}, to, "");
  EXPECT_TRUE(to.empty());
}
