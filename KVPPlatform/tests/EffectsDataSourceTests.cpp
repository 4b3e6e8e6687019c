// The effects panel's data source: the bare base stores what it is given; the player-bound one reads the
// player at every call, sends one action per change with itself as source, maps gravity and subtitle
// indexes, falls back for out-of-range audio tracks, and reposts rate changes as a notification.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/tests/LocalSubtitleTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/NotificationCenter.h"
#include "tests/support/TempDir.h"

using platformtest::KeyedActor;
using platformtest::LogLines;
using platformtest::ScriptedStack;

namespace {

// A fresh scripted player with the data source bound to its manager. The member order matters: the
// initializer of source reads stack.manager, so stack has to be declared first, and source is
// destroyed before the stack it was made from.
struct DataSourcePanel {
  ScriptedStack stack;
  pal::Ref<KVPZenbarPlayerSettingDataSource> source =
      KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(stack.manager);

  // The one action sent since the last clear; fails the test when there is not exactly one.
  platformtest::SentAction only() {
    // The count check does not end the test, so an empty list returns a default action rather than
    // calling front() on it, which would be undefined. Nothing is cleared here: a second call on
    // the same panel needs clearActions() in between, or the earlier action is counted again.
    auto actions = stack.player->actions();
    EXPECT_EQ(actions.size(), 1u);
    return actions.empty() ? platformtest::SentAction{} : actions.front();
  }
};

// The language is the same for all streams, so tests tell them apart only by name and identifier.
pal::Ref<ZNPInternalSubtitleItem> subtitleStream(const std::string& name, const std::string& identifier) {
  return ZNPInternalSubtitleItem::itemWithName(name, "en", identifier);
}

}  // namespace

// The base does no range checks: index 3 is kept although the subtitle list is empty. Rotating and
// adding files leave nothing behind, as the list is still empty at the end.
TEST(EffectsDataSource, TheBareBaseStoresValuesAndReadsZeroBounds) {
  KVPPlayerSettingDataSource base;
  base.setBrightness(12.5);
  base.setPlayRate(1.5);
  base.setVerticalFlipped(true);
  base.setCurrentSubtitleIndex(3);
  base.setCurrentContentGravityIndex(2);
  base.clockwiseRotate();
  base.antiColokwiseRotate();
  base.addSubtitleFiles({"/tmp/x.srt"});
  EXPECT_DOUBLE_EQ(base.brightness(), 12.5);
  EXPECT_DOUBLE_EQ(base.playRate(), 1.5);
  EXPECT_TRUE(base.verticalFlipped());
  EXPECT_FALSE(base.horizontalFlipped());
  EXPECT_EQ(base.currentSubtitleIndex(), 3);
  EXPECT_EQ(base.currentContentGravityIndex(), 2);
  // Minimum and maximum are both 0 in the base, so usable slider ranges have to come from a
  // subclass.
  for (double bound :
       {base.brightnessMinValue(), base.saturationMinValue(), base.contrastMinValue(), base.hueMinValue(),
        base.brightnessMaxValue(), base.saturationMaxValue(), base.contrastMaxValue(), base.hueMaxValue()}) {
    EXPECT_EQ(bound, 0);
  }
  EXPECT_TRUE(base.audioTrackNames().empty());
  EXPECT_TRUE(base.subtitleNames().empty());
}

TEST(EffectsDataSource, GravityIndexesMapToPlayerValuesBothWays) {
  // Each pair is the player's value and the list index it reads as. Player values count from 1 and
  // the list from 0, so 2 reads as 1 and 3 as 2. Null, 0 and the unknown 7 fall back to the
  // default entry, index 0.
  const std::vector<std::pair<pal::Value, std::int64_t>> reads = {{pal::Value(), 0},  {pal::Value(0), 0},
                                                                  {pal::Value(1), 0}, {pal::Value(2), 1},
                                                                  {pal::Value(3), 2}, {pal::Value(7), 0}};
  for (const auto& [gravity, index] : reads) {
    DataSourcePanel panel;
    panel.stack.player->setProperty(ZNPPlayerPictureGravityPropertyKey, gravity);
    EXPECT_EQ(panel.source->currentContentGravityIndex(), index) << gravity.description();
    // The list is indexed without a bounds check, so every index in the table must stay within its
    // three entries.
    EXPECT_EQ(panel.source->currentContentGravityName(), panel.source->contentGravitys()[index]);
  }
  DataSourcePanel names;
  EXPECT_EQ(names.source->contentGravitys(),
            (std::vector<std::string>{localized("Content Mode Default"), localized("Aspect Fill"),
                                      localized("Scale to Fill")}));

  // The way back adds one: index 2 sends 3. An index outside the list, such as 5 or -1, is not
  // dropped but sends 1, the default gravity. Subtitle indexes behave differently, as an invalid
  // one sends nothing.
  const std::vector<std::pair<std::int64_t, std::int64_t>> writes = {{0, 1}, {1, 2}, {2, 3}, {5, 1}, {-1, 1}};
  for (const auto& [index, gravity] : writes) {
    // A new panel for each row keeps the action list empty before the change, which only() relies
    // on.
    DataSourcePanel panel;
    LogLines log;
    panel.source->setCurrentContentGravityIndex(index);
    auto sent = panel.only();
    EXPECT_EQ(sent.type, ZNPPlayerPictureGravityActionType);
    EXPECT_EQ(sent.payload, pal::Value(gravity)) << "index " << index;
    EXPECT_EQ(sent.source, panel.source);
    EXPECT_TRUE(log.contains(panel.source->description() + " setGravity = " + std::to_string(gravity)));
  }
}

TEST(EffectsDataSource, FlipsAlwaysReadOffAndEverySetSendsOneToggle) {
  DataSourcePanel panel;
  // The getter stays false, so both lines pass true, and still two actions are sent: a set asks
  // for a toggle and is not compared with an earlier value. Passing false, as for the horizontal
  // flip below, sends one just the same.
  panel.source->setVerticalFlipped(!panel.source->verticalFlipped());
  panel.source->setVerticalFlipped(!panel.source->verticalFlipped());
  panel.source->setHorizontalFlipped(false);
  EXPECT_FALSE(panel.source->verticalFlipped());
  EXPECT_FALSE(panel.source->horizontalFlipped());
  EXPECT_EQ(panel.stack.player->actions(ZNPPlayerPictureVerticalFlipActionType).size(), 2u);
  auto horizontal = panel.stack.player->actions(ZNPPlayerPictureHorizontalFlipActionType);
  ASSERT_EQ(horizontal.size(), 1u);
  // The action carries no target state, so its type alone asks for the flip.
  EXPECT_TRUE(horizontal[0].payload.isNull());
}

TEST(EffectsDataSource, EachChangeBecomesOneActionWithTheDataSourceAsSource) {
  struct Case {
    const char* name;
    std::function<void(KVPZenbarPlayerSettingDataSource&)> change;
    std::string type;
    pal::Value payload;
    // Appended to the data source's description to form the expected text, hence the leading space
    // in each case.
    std::string logLine;
  };
  // The action carries the limited value while the log keeps the requested one: brightness 150
  // sends 100 but logs 150.00, and rate 3.0 sends 2.0 but logs 3.00. Hue -20.5 is within range and
  // passes unchanged. Track index 4 is sent as given, although no track list was set.
  const std::vector<Case> cases = {
      {"rotate",
       [](auto& s) { s.clockwiseRotate(); },
       ZNPPlayerPictureClockwiseRotationActionType,
       {},
       " clockwiseRotate"},
      {"anti-rotate",
       [](auto& s) { s.antiColokwiseRotate(); },
       ZNPPlayerPictureAntiClockwiseRotationActionType,
       {},
       " antiColokwiseRotate"},
      {"enhance", [](auto& s) { s.setQualityEnhance(true); }, ZNPPlayerPictureEnhanceActionType,
       pal::Value(true), " setQualityEnhance"},
      {"brightness", [](auto& s) { s.setBrightness(150); }, ZNPPlayerPictureBrightnessActionType,
       pal::Value(100.0), " setBrightness = 150.00"},
      {"hue", [](auto& s) { s.setHue(-20.5); }, ZNPPlayerPictureHueActionType, pal::Value(-20.5),
       " setHue = -20.50"},
      {"rate", [](auto& s) { s.setPlayRate(3.0); }, ZNPPlayerRateActionType, pal::Value(2.0),
       " setPlayRate = 3.00"},
      {"audio track", [](auto& s) { s.setCurrentAudioTrackIndex(4); }, ZNPPlayerAudioTrackSwitchingActionType,
       pal::Value(4), " setAudioTrackIndex = 4"},
  };
  for (const auto& c : cases) {
    DataSourcePanel panel;
    LogLines log;
    c.change(*panel.source);
    auto sent = panel.only();
    EXPECT_EQ(sent.type, c.type) << c.name;
    EXPECT_EQ(sent.payload, c.payload) << c.name;
    EXPECT_EQ(sent.source, panel.source) << c.name;
    EXPECT_TRUE(log.contains(panel.source->description() + c.logLine)) << c.name << "\n" << log.text();
  }
}

TEST(EffectsDataSource, ReadsComeFromThePlayerAtEachCall) {
  DataSourcePanel panel;
  EXPECT_DOUBLE_EQ(panel.source->playRate(), 1.0);
  EXPECT_FALSE(panel.source->qualityEnhance());
  // Only the player's properties change here and no message is delivered to the data source, so
  // the new values below show that it keeps no copy of its own.
  panel.stack.player->setProperty(ZNPPlayerRatePropertyKey, 1.5);
  panel.stack.player->setProperty(ZNPPlayerPictureBrightnessPropertyKey, 30);
  panel.stack.player->setProperty(ZNPPlayerPicturePerformanceEnhancedPropertyKey, true);
  EXPECT_DOUBLE_EQ(panel.source->playRate(), 1.5);
  EXPECT_DOUBLE_EQ(panel.source->brightness(), 30);
  EXPECT_TRUE(panel.source->qualityEnhance());
  EXPECT_DOUBLE_EQ(panel.source->hueMinValue(), -100);
  EXPECT_DOUBLE_EQ(panel.source->contrastMaxValue(), 100);
}

TEST(EffectsDataSource, TheAudioTrackNameFallsBackOutsideTheList) {
  // The names come from the localized template; two entries make two tracks.
  const pal::Array tracks{pal::Value("first"), pal::Value("second")};
  // The flag says whether the index names a track. With two tracks, 0 and 1 do; 2 is the first
  // past the end and -1 lies before the start.
  const std::vector<std::pair<std::int64_t, bool>> cases = {{0, true}, {1, true}, {2, false}, {-1, false}};
  for (const auto& [index, named] : cases) {
    DataSourcePanel panel;
    panel.stack.player->setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks);
    panel.stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, index);
    const auto names = panel.source->audioTrackNames();
    ASSERT_EQ(names.size(), 2u);
    // Only the chosen branch is evaluated, so names is never indexed with -1, which the cast would
    // turn into a huge number.
    EXPECT_EQ(panel.source->currentAudioTrackName(),
              named ? names[static_cast<std::size_t>(index)] : localized("no available audiotrack"))
        << index;
  }
  // A player that was given no track list at all gives the same fallback text.
  DataSourcePanel none;
  EXPECT_EQ(none.source->currentAudioTrackName(), localized("no available audiotrack"));
}

// An embedded subtitle nobody titled is named by its number, in the list and as the current one.
TEST(EffectsDataSource, AnUntitledSubtitleIsNamedByItsNumber) {
  DataSourcePanel panel;
  testsupport::TempDir dir("effects-untitled");
  platformtest::loadEntry(panel.stack, (dir / "movie.mp4").string());
  PlayerSubtitle::setReadyForSubtitle(*panel.stack.controller, true);
  // The number is the stream's position counted from 1, not a count of untitled streams: the
  // second stream is called 2 although it is the first without a title.
  panel.stack.player->setProperty(
      ZNPPlayerInternalSubtitlesPropertyKey,
      pal::Array{pal::Value(subtitleStream("One", "s1")), pal::Value(subtitleStream("", "s2"))});
  EXPECT_EQ(panel.source->subtitleNames(),
            (std::vector<std::string>{localized("don't display subtitle"), "One", "(内嵌)字幕 2"}));
  // This is a separate object with an empty name and the identifier s2. Nothing in it says 2, so
  // the number has to come from its place in the player's stream list.
  panel.stack.player->setProperty(ZNPPlayerCurrentSubtitlePropertyKey, pal::Value(subtitleStream("", "s2")));
  EXPECT_EQ(panel.source->currentSubtitleName(), "(内嵌)字幕 2");
}

TEST(EffectsDataSource, SubtitleIndexesCountFromTheNoSubtitleEntry) {
  DataSourcePanel panel;
  testsupport::TempDir dir("effects-subtitles");
  platformtest::loadEntry(panel.stack, (dir / "movie.mp4").string());
  PlayerSubtitle::setReadyForSubtitle(*panel.stack.controller, true);
  // Two streams share an identifier: the first of them gives the index.
  panel.stack.player->setProperty(
      ZNPPlayerInternalSubtitlesPropertyKey,
      pal::Array{pal::Value(subtitleStream("One", "s1")), pal::Value(subtitleStream("Two", "s2")),
                 pal::Value(subtitleStream("Two again", "s2"))});
  // This entry takes index 0, so stream n of the player, counted from 0, sits at index n + 1.
  const std::string none = localized("don't display subtitle");
  EXPECT_EQ(panel.source->subtitleNames(), (std::vector<std::string>{none, "One", "Two", "Two again"}));
  EXPECT_EQ(panel.source->currentSubtitleIndex(), 0);
  EXPECT_EQ(panel.source->currentSubtitleName(), none);

  // The index comes from the identifier and the name from the current item itself. The third
  // stream therefore reads as index 2, where the list says "Two", while its name reads "Two
  // again".
  panel.stack.player->setProperty(ZNPPlayerCurrentSubtitlePropertyKey,
                                  pal::Value(subtitleStream("Two again", "s2")));
  EXPECT_EQ(panel.source->currentSubtitleIndex(), 2);
  EXPECT_EQ(panel.source->currentSubtitleName(), "Two again");
  // An identifier found in no stream reads as index 0, the same as no subtitle.
  panel.stack.player->setProperty(ZNPPlayerCurrentSubtitlePropertyKey,
                                  pal::Value(subtitleStream("Gone", "s9")));
  EXPECT_EQ(panel.source->currentSubtitleIndex(), 0);

  LogLines log;
  // Four entries make 0 to 3 valid, so 4 is the first index past the end.
  for (std::int64_t outOfRange : {4, 5, -1}) {
    panel.source->setCurrentSubtitleIndex(outOfRange);
  }
  EXPECT_TRUE(panel.stack.player->actions().empty());
  EXPECT_FALSE(log.contains("switchSubtitle"));

  // Index 2 less the entry for no subtitle is stream 1, "Two" with identifier s2.
  panel.source->setCurrentSubtitleIndex(2);
  auto sent = panel.only();
  EXPECT_EQ(sent.type, ZNPPlayerLoadSubtitleActionType);
  EXPECT_EQ(sent.payload.asObject<ZNPSubtitleItem>()->name(), "Two");
  EXPECT_TRUE(log.contains(" switchSubtitle = s2"));

  // Without this the load action would still be in the list and only() would count two.
  panel.stack.player->clearActions();
  panel.source->setCurrentSubtitleIndex(0);
  EXPECT_EQ(panel.only().type, ZNPPlayerUnloadSubtitleActionType);
  EXPECT_TRUE(log.contains(panel.source->description() + " nonuseSubtitle"));
}

TEST(EffectsDataSource, AddingFilesSelectsTheFirstAndWarnsAboutUnpairedOnes) {
  DataSourcePanel panel;
  testsupport::TempDir dir("effects-add");
  platformtest::loadEntry(panel.stack, (dir / "movie.mp4").string());
  // The query is set on the class, not on this panel, so it would stay in force for later tests.
  // The last line of the test resets it; the checks in between are all non-fatal, so a failing one
  // does not skip the reset.
  PlayerSubtitle::setSandboxQuery([] { return false; });
  InstalledTestDesktop desktop;
  // A reference, so sheets added later show up in the counts below.
  const auto& alerts = desktop->alerts;
  LogLines log;

  panel.source->addSubtitleFiles({});
  EXPECT_TRUE(log.contains(" addSubtitleFile: "));
  EXPECT_TRUE(panel.stack.player->actions().empty());

  const std::string srt = testsupport::writeFile(dir / "x.srt", "1").string();
  const std::string lonely = testsupport::writeFile(dir / "lonely.idx", "1").string();
  // The .idx file comes first but has no .sub beside it, so the selection goes to the first usable
  // file, x.srt, not to the first one given.
  panel.source->addSubtitleFiles({lonely, srt});
  EXPECT_EQ(panel.only().payload.asObject<ZNPSubtitleItem>()->name(), "x.srt");
  EXPECT_TRUE(log.contains("Not paired files:"));
  EXPECT_TRUE(log.contains(lonely));
  EXPECT_EQ(alerts.size(), 0u) << "the sheet waits for the main queue";
  platformtest::drainMainQueue();
  EXPECT_EQ(alerts.size(), 1u);

  // The count of alerts is cumulative, so staying at 1 means this call added none.
  panel.source->addSubtitleFiles({testsupport::writeFile(dir / "y.srt", "1").string()});
  platformtest::drainMainQueue();
  EXPECT_EQ(alerts.size(), 1u) << "nothing unpaired, no sheet";
  PlayerSubtitle::setSandboxQuery(nullptr);
}

TEST(EffectsDataSource, RateChangesArePostedWithThePlayerAsObject) {
  DataSourcePanel panel;
  std::vector<pal::Ref<pal::Object>> objects;
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      KVPPlayerSettingPlayRateDidChangeNotification, nullptr,
      [&](const pal::Notification& note) { objects.push_back(note.object); });
  // Both messages are delivered with this same actor, so only the property key path tells them
  // apart.
  const KeyedActor rate(ZNPPlayerRateComponentKey);
  auto rateMessage = ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerRatePropertyKey, 1.5);
  rateMessage->setPlayer(panel.stack.player);
  auto otherMessage = ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, 10);
  otherMessage->setPlayer(panel.stack.player);

  // The volume message goes first, while the list is still empty, so a wrongly posted notification
  // cannot be mistaken for the one the rate causes.
  panel.source->receivePropertyMessage(*otherMessage, rate);
  EXPECT_TRUE(objects.empty());
  panel.source->receivePropertyMessage(*rateMessage, rate);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0], panel.stack.player);
}

TEST(EffectsDataSource, WithTheManagerGoneReadsAreEmptyAndChangesDoNothing) {
  // Held by pointer so that the stack can be destroyed in mid-test. The player is kept separately,
  // to look at its actions afterwards.
  auto stack = std::make_unique<ScriptedStack>();
  auto player = stack->player;
  auto source = KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(stack->manager);
  stack.reset();
  // Shows that the data source does not keep the manager alive. It is fatal because the checks
  // below mean nothing while a manager remains.
  ASSERT_FALSE(source->playerManager());
  // The rate reads 0 here, not the 1.0 that an untouched player gives.
  EXPECT_DOUBLE_EQ(source->playRate(), 0);
  EXPECT_TRUE(source->audioTrackNames().empty());
  EXPECT_EQ(source->currentAudioTrackName(), localized("no available audiotrack"));
  EXPECT_EQ(source->currentSubtitleName(), localized("don't display subtitle"));
  EXPECT_EQ(source->subtitleNames(), std::vector<std::string>{localized("don't display subtitle")});
  EXPECT_EQ(source->currentSubtitleIndex(), 0);
  EXPECT_DOUBLE_EQ(source->brightnessMaxValue(), 0);
  source->setPlayRate(1.5);
  source->clockwiseRotate();
  // Index 0 stays valid without a manager, yet the unload action it would otherwise send is not
  // sent.
  source->setCurrentSubtitleIndex(0);
  source->addSubtitleFiles({"/tmp/x.srt"});
  EXPECT_TRUE(player->actions().empty());
}
