// The typed player reads and the clamping setters, as tables over a scripted player; audio-track names from
// the language table and the localized name template.

#include <gtest/gtest.h>

#include <cstdlib>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/TempDir.h"

namespace pc = PropertyConvenience;
using platformtest::ScriptedStack;

namespace {

// Uses EXPECT because a function that returns a value can't contain ASSERT. A count other than one
// therefore fails the test but lets it run on: with no action the caller gets an empty value,
// since back() on an empty list is undefined, and with several it gets the last.
pal::Value sentPayload(const ScriptedStack& stack, const std::string& type) {
  auto actions = stack.player->actions(type);
  EXPECT_EQ(actions.size(), 1u) << type;
  return actions.empty() ? pal::Value() : actions.back().payload;
}

}  // namespace

// The value 1.1 tells the two precisions apart: widened from float it is about 1.10000002, far
// more than the few units in the last place that EXPECT_DOUBLE_EQ forgives. A value such as 1.5,
// exact in both, would prove nothing.
TEST(PropertyConvenience, RateReadsThroughSinglePrecisionAndDefaultsToOne) {
  ScriptedStack stack;
  // Read before the property is set, so this is the fallback and not a stored rate.
  EXPECT_DOUBLE_EQ(pc::playRate(*stack.controller), 1.0);
  stack.player->setProperty(ZNPPlayerRatePropertyKey, 1.1);
  EXPECT_DOUBLE_EQ(pc::playRate(*stack.controller), static_cast<double>(1.1f));
  EXPECT_DOUBLE_EQ(pc::playRateMinValue(*stack.controller), 0.5);
  EXPECT_DOUBLE_EQ(pc::playRateMaxValue(*stack.controller), 2.0);
}

TEST(PropertyConvenience, RateSetterClampsToHalfAndDouble) {
  // Pairs of given and sent: one value beyond each limit, both limits themselves, one value
  // between them, and a negative rate, which ends at 0.5 like any other that is too low.
  const std::vector<std::pair<double, double>> cases = {{3.0, 2.0}, {0.2, 0.5}, {0.5, 0.5},
                                                        {2.0, 2.0}, {1.5, 1.5}, {-1.0, 0.5}};
  for (auto [given, sent] : cases) {
    // Each case needs a fresh player, because the recorded actions add up and the count below must
    // be exactly one.
    ScriptedStack stack;
    auto source = std::make_shared<pal::Object>();
    pc::setPlayRate(*stack.controller, given, source);
    auto actions = stack.player->actions(ZNPPlayerRateActionType);
    // ASSERT ends the test here, as indexing an empty list below would be undefined.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(actions[0].payload.isDouble());
    EXPECT_DOUBLE_EQ(actions[0].payload.doubleValue(), sent) << "given " << given;
    // Compares shared pointers, so the very object passed in has to arrive as the source, not an
    // equal one.
    EXPECT_EQ(actions[0].source, source);
  }
}

TEST(PropertyConvenience, VolumeBoundsComeFromTheRangeWithTheExtremeAt200) {
  struct Case {
    ZNPPlayerVolumeRange range;
    double min, max, extreme;
  };
  // The extreme is the smaller of the range's third number and 200: 1000 is cut to 200, while 150
  // and 200 stay as they are. The minimum and maximum come through unchanged.
  const std::vector<Case> cases = {
      {{0, 100, 1000}, 0, 100, 200},
      {{0, 100, 150}, 0, 100, 150},
      {{10, 50, 200}, 10, 50, 200},
  };
  for (const auto& c : cases) {
    ScriptedStack stack;
    stack.player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                              ZNPPlayerVolumeRange::valueWithVolumeRange(c.range));
    EXPECT_DOUBLE_EQ(pc::playVolumnMinValue(*stack.controller), c.min);
    EXPECT_DOUBLE_EQ(pc::playVolumnMaxValue(*stack.controller), c.max);
    EXPECT_DOUBLE_EQ(pc::playVolumnExtremeValue(*stack.controller), c.extreme);
  }
  // With no range property set, the reads give 0 instead of failing, and the extreme does not fall
  // back to 200.
  ScriptedStack none;
  EXPECT_DOUBLE_EQ(pc::playVolumnMinValue(*none.controller), 0);
  EXPECT_DOUBLE_EQ(pc::playVolumnExtremeValue(*none.controller), 0);
}

// The upper bound is the extreme, not the maximum, so 200 passes although the range's maximum is
// 100. Order matters only when the minimum lies above the extreme: 250 is first cut to 200, then
// raised to 300. Clamping the other way round would send 200.
TEST(PropertyConvenience, VolumeSetterClampsUpperBoundFirst) {
  struct Case {
    // Empty means the property is never set on the player, which is a different case from a range
    // made of zeros.
    std::optional<ZNPPlayerVolumeRange> range;
    double given, sent;
  };
  const std::vector<Case> cases = {
      {ZNPPlayerVolumeRange{0, 100, 1000}, 250, 200},
      {ZNPPlayerVolumeRange{0, 100, 1000}, -5, 0},
      {ZNPPlayerVolumeRange{0, 100, 1000}, 200, 200},
      {ZNPPlayerVolumeRange{0, 100, 1000}, 80, 80},
      // The minimum wins when it exceeds the extreme.
      {ZNPPlayerVolumeRange{300, 400, 1000}, 250, 300},
      // No range: both bounds are 0.
      {std::nullopt, 70, 0},
  };
  for (const auto& c : cases) {
    ScriptedStack stack;
    if (c.range) {
      stack.player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                                ZNPPlayerVolumeRange::valueWithVolumeRange(*c.range));
    }
    pc::setPlayVolumn(*stack.controller, c.given, nullptr);
    EXPECT_DOUBLE_EQ(sentPayload(stack, ZNPPlayerVolumeActionType).doubleValue(), c.sent)
        << "given " << c.given;
  }
}

// The four setters share one signature and the limits -100 and 100, so every setter runs through
// every value: 130 goes out as 100, and 7.5 keeps its fraction.
TEST(PropertyConvenience, ColourSettersClampToTheirRange) {
  using Setter = void (*)(ZNPPlayerController&, double, const pal::Ref<pal::Object>&);
  const std::vector<std::pair<Setter, const char*>> setters = {
      {pc::setBrightness, ZNPPlayerPictureBrightnessActionType},
      {pc::setSaturation, ZNPPlayerPictureSaturationActionType},
      {pc::setContrast, ZNPPlayerPictureContrastActionType},
      {pc::setHue, ZNPPlayerPictureHueActionType},
  };
  const std::vector<std::pair<double, double>> values = {
      {130, 100}, {-130, -100}, {100, 100}, {-100, -100}, {7.5, 7.5}};
  for (const auto& [setter, type] : setters) {
    for (auto [given, sent] : values) {
      ScriptedStack stack;
      setter(*stack.controller, given, nullptr);
      const pal::Value payload = sentPayload(stack, type);
      // Whole numbers must go out as doubles too, so the type is checked apart from the amount.
      EXPECT_TRUE(payload.isDouble());
      EXPECT_DOUBLE_EQ(payload.doubleValue(), sent) << type << " given " << given;
    }
  }
}

TEST(PropertyConvenience, ColourAndOtherReads) {
  ScriptedStack stack;
  stack.player->setProperty(ZNPPlayerPictureBrightnessPropertyKey, 12);
  stack.player->setProperty(ZNPPlayerPictureSaturationPropertyKey, -30);
  stack.player->setProperty(ZNPPlayerPictureContrastPropertyKey, 55.0);  // read as an integer
  stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 4500);
  stack.player->setProperty(ZNPPlayerPictureGravityPropertyKey, 2);
  stack.player->setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 1);
  stack.player->setProperty(ZNPPlayerPictureMatrixPropertyKey, 5);
  EXPECT_DOUBLE_EQ(pc::brightness(*stack.controller), 12);
  EXPECT_DOUBLE_EQ(pc::saturation(*stack.controller), -30);
  EXPECT_DOUBLE_EQ(pc::contrast(*stack.controller), 55);
  // Hue is the one colour value not set above, so this covers its default.
  EXPECT_DOUBLE_EQ(pc::hue(*stack.controller), 0);
  EXPECT_DOUBLE_EQ(pc::currentTime(*stack.controller), 4500);
  EXPECT_EQ(pc::contentGravity(*stack.controller), 2u);
  EXPECT_EQ(pc::currentAudioTrackIndex(*stack.controller), 1);
  EXPECT_EQ(pc::currentTranslateMatrixData(*stack.controller), pal::Value(5));
  // An unset subtitle reads as no value at all, unlike the numeric reads, which fall back to a
  // number.
  EXPECT_EQ(pc::currentSubtitleIdentifier(*stack.controller), std::nullopt);
}

// This player has been given no audio tracks, yet 42 is sent as it stands. Callers that need a
// valid index have to check it themselves.
TEST(PropertyConvenience, AudioTrackIndexIsSentUnchecked) {
  ScriptedStack stack;
  pc::setCurrentAudioTrackIndex(*stack.controller, 42, nullptr);
  EXPECT_EQ(sentPayload(stack, ZNPPlayerAudioTrackSwitchingActionType), pal::Value(42));
}

TEST(PropertyConvenience, LanguageNamesFromTheCodeTable) {
  // Pieces may be separated by spaces or by bars, and a backslash keeps a bar inside a title. A
  // known language comes back in parentheses, a title without them. An unknown or empty language
  // gives an empty name, while text with no key at all, such as "stereo 48000", is returned whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"codec:aac language:eng channels:2", "(English)"},
      {"language:xyz", ""},
      {"language:Korean", "(Korean)"},
      {"language:korean", "(Korean)"},
      {"language:chi", "(中文)"},
      {"language:jap", "(Japanese)"},
      {"language:ENG", ""},  // codes are matched exactly
      {"stereo 48000", "stereo 48000"},
      {"language:", ""},
      {"language:fre language:eng", "(French)"},  // only the first language piece counts
      {"", ""},
      // The engine's own form: a title names the track, else the language does.
      {"title:English|language:eng|codec:aac|channels:2", "English"},
      {"title:Director \\| Commentary|language:eng", "Director | Commentary"},
      {"language:jpn|codec:aac|channels:2", "(Japanese)"},
      {"title:|language:eng|codec:aac", "(English)"},
      {"codec:aac|channels:2", ""},
  };
  for (const auto& [info, name] : cases) {
    EXPECT_EQ(pc::languageName(ZNPAudioTrackItem(info)), name) << info;
  }
  // Pins the size of the table, so adding or removing a code means changing this number as well.
  EXPECT_EQ(pc::languageCodeMap().size(), 56u);  // the 55 codes and the lower-case "korean"
}

// The test brings its own strings file, so the expected names don't depend on the shipped
// translations. The template's %lu takes the track's number, counted from 1, and %@ its language
// name.
TEST(PropertyConvenience, AudioTrackNamesFillTheTemplate) {
  testsupport::TempDir bundle;
  testsupport::writeFile(bundle / "resources/en.lproj/Localizable.strings",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict><key>Audio Name Template</key>"
                         "<string>Track %lu %@</string></dict></plist>\n");
  ::setenv(pal::Bundle::kRootEnvironmentVariable, bundle.path().c_str(), 1);

  ScriptedStack stack;
  EXPECT_TRUE(pc::audioTrackNames(*stack.controller).empty());
  stack.player->setProperty(
      ZNPPlayerAudioTrackItemsPropertyKey,
      pal::Array{pal::Value(std::make_shared<ZNPAudioTrackItem>("codec:aac language:eng")),
                 pal::Value(std::make_shared<ZNPAudioTrackItem>("language:fre"))});
  // Stays an EXPECT so that the variable is unset below even after a failure. An ASSERT would
  // return early and leave later tests in this process with this bundle root.
  EXPECT_EQ(pc::audioTrackNames(*stack.controller),
            (std::vector<std::string>{"Track 1 (English)", "Track 2 (French)"}));
  ::unsetenv(pal::Bundle::kRootEnvironmentVariable);
}

// The number fills either integer form, %@ takes the name and %% becomes one percent sign. A
// format without %@ drops the name, and an empty format gives an empty string.
TEST(PropertyConvenience, NameFormatConversions) {
  EXPECT_EQ(pc::formatAudioName("%llu: %@ 100%%", 3, "(Dutch)"), "3: (Dutch) 100%");
  EXPECT_EQ(pc::formatAudioName("Audio %ld", 12, "x"), "Audio 12");
  EXPECT_EQ(pc::formatAudioName("", 1, "x"), "");
}
