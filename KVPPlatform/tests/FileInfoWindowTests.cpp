// The file information window: texts of sizes, durations and bitrates, the labels filled from a media
// item's information, the captions, placing the window and folding its stream section.

#include <gtest/gtest.h>

#include <array>

#include <chrono>
#include <cmath>
#include <limits>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"
#include "pal/ui/Button.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// Drives the file information window through its controller and reads the results back from its
// labels and frames. Media items are built in memory with chosen attributes, passed to the
// controller, and the label texts are compared as whole vectors so that a wrong row shows up in
// one check. Placement runs against an installed desktop with a fixed screen size. Folding runs
// against a manual clock, where advancing the time and then draining the main queue decides when
// delayed work happens. Apart from the check of the shared window, the tests that need a window
// make their own controller, so they leave no labels behind for each other.
const char* const kMissing = "Unavailable";  // the English text of the missing-value key

// The path needn't exist. Most tests use one under /nowhere, for which the window shows a size of
// 0 bytes.
pal::Ref<ZNPMediaItem> itemForPath(const std::string& path) {
  return ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path));
}

// A stream attribute is a list, so each dictionary is wrapped in a one-element array. Passing
// nullopt leaves the attribute unset, meaning no stream, while an empty dictionary is still a
// stream whose values are unknown.
void setStreams(ZNPMediaItem& item,
                std::optional<pal::Dictionary> video,
                std::optional<pal::Dictionary> audio) {
  if (video) {
    item.setValueForMediaAttributeKey(pal::Value(pal::Array{pal::Value(*video)}),
                                      kZNPMediaVideoInfosAttributeKey);
  }
  if (audio) {
    item.setValueForMediaAttributeKey(pal::Value(pal::Array{pal::Value(*audio)}),
                                      kZNPMediaAudioInfosAttributeKey);
  }
}

using testsupport::drainMainQueue;

// The order is codec, bit rate, frame rate, aspect ratio, resolution. Mind the last two accessors:
// the display rate label holds the ratio, such as 1.78, and the resolution ratio label holds the
// size, such as 1920x1080.
std::vector<std::string> videoTexts(const KVPFileInfoWindowController& c) {
  return {c.videoFormatTextField()->stringValue(), c.videoBitrateTextField()->stringValue(),
          c.videoFrameRateTextiField()->stringValue(), c.videoDisplayRateTextField()->stringValue(),
          c.resolutionRatioTextField()->stringValue()};
}

// The order is codec, bit rate, sample size, channels, sample rate. Expected vectors in the tests
// rely on it.
std::vector<std::string> audioTexts(const KVPFileInfoWindowController& c) {
  return {c.audioFormatTextField()->stringValue(), c.audioBitrateTextField()->stringValue(),
          c.audioBitsTextField()->stringValue(), c.audioChannelCountTextField()->stringValue(),
          c.audioSampleCountTextField()->stringValue()};
}

// Without a stream: the first row says so, the others are empty.
const std::vector<std::string> kNoVideo{"No video stream", "", "", "", ""};
const std::vector<std::string> kNoAudio{"No audio stream", "", "", "", ""};

// Which rows of a stream show: their captions, then their values.
std::vector<bool> shownRows(const std::array<const pal::Ref<KVPInfoLabel>*, 10>& labels) {
  std::vector<bool> shown;
  for (const auto* label : labels) {
    shown.push_back(!(*label)->isHidden());
  }
  return shown;
}
// Five captions come first, then their values in the order of videoTexts, so entries i and i + 5
// belong to the same row.
std::vector<bool> videoRowsShown(const KVPFileInfoWindowController& c) {
  return shownRows({&c.videoFormatItem(), &c.videoBitrateItem(), &c.videoFrameRateItem(),
                    &c.videoDisplayRatioItem(), &c.videoResolutionItem(), &c.videoFormatTextField(),
                    &c.videoBitrateTextField(), &c.videoFrameRateTextiField(), &c.videoDisplayRateTextField(),
                    &c.resolutionRatioTextField()});
}
// Laid out like the video rows, which lets both kinds of stream be compared with the same two
// constants below.
std::vector<bool> audioRowsShown(const KVPFileInfoWindowController& c) {
  return shownRows({&c.audioFormatItem(), &c.audioBitrateItem(), &c.audioBitsItem(), &c.audioChannelsItem(),
                    &c.audioSmapleItem(), &c.audioFormatTextField(), &c.audioBitrateTextField(),
                    &c.audioBitsTextField(), &c.audioChannelCountTextField(),
                    &c.audioSampleCountTextField()});
}
// The parentheses matter: they ask for ten elements that are true, whereas braces would be taken
// as a list of elements.
const std::vector<bool> kAllRows(10, true);
// The one true entry is index 5, the codec's value label, because that is where the "No video
// stream" or "No audio stream" text goes. Even its caption is hidden.
const std::vector<bool> kOnlyTheSayingRow{false, false, false, false, false,
                                          true,  false, false, false, false};

}  // namespace

TEST(FileInfoWindowTexts, SizesInDecimalUnitsNarrowedToSinglePrecision) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1'000, "1.0 KB"},
      {1'050, "1.0 KB"} /* 1.05f lies just below 1.05 */,
      {999'999, "1000.0 KB"},
      {1'000'000, "1.0 MB"},
      {1'500'000, "1.5 MB"},
      {999'999'999, "1000.0 MB"},
      {1'000'000'000, "1.0 GB"},
      {1'234'567'890, "1.2 GB"},
      {5'000'000'000'000, "5000.0 GB"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(KVPFileInfoWindowController::stirngWithSize(bytes), text) << bytes;
  }
}

// Lengths are milliseconds and part seconds are dropped, so 59'999 is still 00:59. Hours appear
// from 3'600'000 on and don't wrap at a day: 90'061'000 ms is 90'061 s, which is 25 hours (90'000
// s), one minute and one second.
TEST(FileInfoWindowTexts, DurationsInMinutesUnderAnHourAndHoursFromThen) {
  const std::pair<double, const char*> cases[] = {
      {0, "00:00"},
      {999.9, "00:00"},
      {59'999, "00:59"},
      {60'000, "01:00"},
      {3'599'999, "59:59"},
      {3'600'000, "01:00:00"},
      {90'061'000, "25:01:01"},
      {360'000'000, "100:00:00"},
      // A negative or undefined length reads as none rather than as a huge unsigned number.
      {-1'000, "00:00"},
      {-3'599'000, "00:00"},
      {-7'200'000, "00:00"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00"},
  };
  for (const auto& [ms, text] : cases) {
    EXPECT_EQ(KVPFileInfoWindowController::durationStirngWithDuration(ms), text) << ms;
  }
  EXPECT_EQ(KVPFileInfoWindowController::bitrateSting(4500), "4500 kbps");
  // Unlike a duration, a negative bit rate is not turned into zero but printed as it is.
  EXPECT_EQ(KVPFileInfoWindowController::bitrateSting(-1), "-1 kbps");
}

TEST(FileInfoWindowFill, EveryLabelFromAVideoFile) {
  testsupport::TempDir dir;
  // A real file is needed here because the size is read from disk and not from an attribute. Its
  // 1'500 bytes give "1.5 KB".
  auto path = testsupport::writeFile(dir / "Holiday clip.mkv", std::string(1'500, 'x'));
  auto item = itemForPath(path.string());
  item->setValueForMediaAttributeKey(pal::Value(std::int64_t{90'061'000}), kZNPMediaDurationAttributeKey);
  setStreams(*item,
             pal::Dictionary{{kZNPVideoInfoCodecAttributeKey, pal::Value("h264")},
                             {kZNPVideoInfoBitrateAttributeKey, pal::Value(4500)},
                             {kZNPVideoInfoFPSAttributeKey, pal::Value(29.97)},
                             {kZNPVideoInfoWidthAttributeKey, pal::Value(1920)},
                             {kZNPVideoInfoHeightAttributeKey, pal::Value(1080)}},
             pal::Dictionary{{kZNPAudioInfoCodecAttributeKey, pal::Value("aac")},
                             {kZNPAudioInfoBitrateAttributeKey, pal::Value(128)},
                             {kZNPAudioInfoBitsAttributeKey, pal::Value(16)},
                             {kZNPAudioInfoChannelsAttributeKey, pal::Value(6)},
                             {kZNPAudioInfoSampleRateAttributeKey, pal::Value(48000)}});
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  controller->updateWithMediaItem(item);

  EXPECT_EQ(controller->mediaItem(), item);
  EXPECT_EQ(controller->fileNameTextField()->stringValue(), "Holiday clip.mkv");
  EXPECT_EQ(controller->fileNameTextField()->toolTip(), "Holiday clip.mkv");
  EXPECT_EQ(controller->typeTextField()->stringValue(), "mkv");
  EXPECT_EQ(controller->sizeTextField()->stringValue(), "1.5 KB");
  EXPECT_EQ(controller->durationTextField()->stringValue(), "25:01:01");
  EXPECT_EQ(controller->locationTextField()->stringValue(), path.string());
  EXPECT_EQ(controller->locationTextField()->toolTip(), path.string());
  // The frame rate is cut and not rounded, so 29.97 gives 29. The ratio is rounded to two places:
  // 1920 / 1080 = 1.777… gives 1.78.
  EXPECT_EQ(videoTexts(*controller),
            (std::vector<std::string>{"h264", "4500 kbps", "29 fps", "1.78", "1920x1080"}));
  EXPECT_EQ(audioTexts(*controller),
            (std::vector<std::string>{"aac", "128 kbps", "16 bits", "6 channels", "48000 Hz"}));
}

// Unknown numbers show as 0 with their unit, while an unknown codec or ratio shows the
// missing-value text. A height of 1e-8 counts as zero for the ratio, which avoids dividing by it.
// In the portrait case 720.9 / 1280.5 is about 0.563, shown as 0.56.
TEST(FileInfoWindowFill, VideoStreamsWithMissingValues) {
  struct Case {
    const char* name;
    pal::Dictionary stream;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"no height",
       {{kZNPVideoInfoCodecAttributeKey, pal::Value("hevc")},
        {kZNPVideoInfoWidthAttributeKey, pal::Value(1920)}},
       {"hevc", "0 kbps", "0 fps", kMissing, "1920x0"}},
      {"nothing known", {}, {kMissing, "0 kbps", "0 fps", kMissing, "0x0"}},
      {"height under the single-precision epsilon",
       {{kZNPVideoInfoWidthAttributeKey, pal::Value(640)},
        {kZNPVideoInfoHeightAttributeKey, pal::Value(1e-8)}},
       {kMissing, "0 kbps", "0 fps", kMissing, "640x0"}},
      {"portrait, fractional sizes truncated",
       {{kZNPVideoInfoWidthAttributeKey, pal::Value(720.9)},
        {kZNPVideoInfoHeightAttributeKey, pal::Value(1280.5)},
        {kZNPVideoInfoFPSAttributeKey, pal::Value(59.94)}},
       {kMissing, "0 kbps", "59 fps", "0.56", "720x1280"}},
      {"codec that is not a text",
       {{kZNPVideoInfoCodecAttributeKey, pal::Value(7)}},
       {kMissing, "0 kbps", "0 fps", kMissing, "0x0"}},
  };
  // One controller serves all the cases, so text left over from the previous case would be
  // noticed.
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  for (const Case& c : cases) {
    auto item = itemForPath("/nowhere/a.mp4");
    setStreams(*item, c.stream, std::nullopt);
    controller->updateWithMediaItem(item);
    EXPECT_EQ(videoTexts(*controller), c.texts) << c.name;
  }
}

TEST(FileInfoWindowFill, AudioChannelWordsAndMissingValues) {
  struct Case {
    std::optional<std::int64_t> channels;
    const char* text;
  };
  // The plural starts at two, so zero takes the singular word. An absent count and an explicit 0
  // must read the same.
  const Case cases[] = {{1, "1 channel"}, {2, "2 channels"}, {std::nullopt, "0 channel"}, {0, "0 channel"}};
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  for (const Case& c : cases) {
    auto item = itemForPath("/nowhere/a.mp3");
    pal::Dictionary stream;
    // Without a count the dictionary stays empty but is still passed as a stream. That is why the
    // row expects "0 channel" and not "No audio stream".
    if (c.channels) {
      stream[kZNPAudioInfoChannelsAttributeKey] = pal::Value(*c.channels);
    }
    setStreams(*item, std::nullopt, stream);
    controller->updateWithMediaItem(item);
    EXPECT_EQ(controller->audioChannelCountTextField()->stringValue(), c.text);
    EXPECT_EQ(audioTexts(*controller),
              (std::vector<std::string>{kMissing, "0 kbps", "0 bits", c.text, "0 Hz"}));
  }
}

TEST(FileInfoWindowFill, AMissingStreamEmptiesItsFiveLabelsEvenAfterAFullItem) {
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  pal::Dictionary video{{kZNPVideoInfoCodecAttributeKey, pal::Value("vp9")}};
  pal::Dictionary audio{{kZNPAudioInfoCodecAttributeKey, pal::Value("opus")}};
  // Starts with both streams present so that the later items have filled labels to clear and
  // visible rows to hide.
  auto both = itemForPath("/nowhere/both.webm");
  setStreams(*both, video, audio);
  controller->updateWithMediaItem(both);
  // The rest of the test proves nothing unless the labels were really filled first, so these two
  // checks stop it on failure.
  ASSERT_EQ(controller->videoFormatTextField()->stringValue(), "vp9");
  ASSERT_EQ(controller->audioFormatTextField()->stringValue(), "opus");
  EXPECT_EQ(videoRowsShown(*controller), kAllRows);
  EXPECT_EQ(audioRowsShown(*controller), kAllRows);

  // A song says it has no video, not five video captions beside nothing.
  auto audioOnly = itemForPath("/nowhere/song.flac");
  setStreams(*audioOnly, std::nullopt, audio);
  controller->updateWithMediaItem(audioOnly);
  EXPECT_EQ(videoTexts(*controller), kNoVideo);
  EXPECT_EQ(videoRowsShown(*controller), kOnlyTheSayingRow);
  EXPECT_EQ(controller->audioFormatTextField()->stringValue(), "opus");
  EXPECT_EQ(audioRowsShown(*controller), kAllRows);

  auto videoOnly = itemForPath("/nowhere/silent.mp4");
  setStreams(*videoOnly, video, std::nullopt);
  controller->updateWithMediaItem(videoOnly);
  EXPECT_EQ(audioTexts(*controller), kNoAudio);
  EXPECT_EQ(audioRowsShown(*controller), kOnlyTheSayingRow);
  EXPECT_EQ(controller->videoFormatTextField()->stringValue(), "vp9");
  EXPECT_EQ(videoRowsShown(*controller), kAllRows) << "the rows come back with a stream";

  // An empty stream list is no stream either.
  auto noStreams = itemForPath("/nowhere/empty.mp4");
  // Here the video attribute is set but holds no stream, while the audio attribute is not set at
  // all. The labels still show "vp9" from the item before, so the video check sees a real change.
  noStreams->setValueForMediaAttributeKey(pal::Value(pal::Array{}), kZNPMediaVideoInfosAttributeKey);
  controller->updateWithMediaItem(noStreams);
  EXPECT_EQ(videoTexts(*controller), kNoVideo);
  EXPECT_EQ(audioTexts(*controller), kNoAudio);
}

TEST(FileInfoWindowFill, ItemsWithoutAPathOrExtension) {
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  // The .invalid domain is reserved and never resolves. Although the address ends in v.mp4,
  // neither a name nor a type is taken from it, since the item has no file path.
  auto remote = ZNPMediaItem::mediaItemWithURL(pal::URL::URLWithString("https://example.invalid/v.mp4"));
  ASSERT_NE(remote, nullptr);
  controller->updateWithMediaItem(remote);
  EXPECT_EQ(controller->fileNameTextField()->stringValue(), kMissing);
  // The missing-value text goes into the label only. The tooltip is absent, not a copy of that
  // text.
  EXPECT_EQ(controller->fileNameTextField()->toolTip(), std::nullopt);
  EXPECT_EQ(controller->locationTextField()->stringValue(), kMissing);
  EXPECT_EQ(controller->locationTextField()->toolTip(), std::nullopt);
  EXPECT_EQ(controller->typeTextField()->stringValue(), kMissing);
  EXPECT_EQ(controller->sizeTextField()->stringValue(), "0 bytes");
  EXPECT_EQ(controller->durationTextField()->stringValue(), "00:00");

  // A file without an extension shows an empty type, not the missing-value text; an unreadable file
  // has size 0.
  controller->updateWithMediaItem(itemForPath("/nowhere/README"));
  // An empty string means the path is known and has no extension, which is different from having
  // no path at all.
  EXPECT_EQ(controller->typeTextField()->stringValue(), "");
  EXPECT_EQ(controller->sizeTextField()->stringValue(), "0 bytes");
  EXPECT_EQ(controller->fileNameTextField()->toolTip(), "README");
}

TEST(FileInfoWindowFill, NullItemChangesNothingAndTheItemIsHeldWeakly) {
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  auto item = itemForPath("/nowhere/first.avi");
  controller->updateWithMediaItem(item);
  // A null item is ignored: it neither clears the labels nor makes the controller forget the item
  // it has.
  controller->updateWithMediaItem(nullptr);
  EXPECT_EQ(controller->mediaItem(), item);
  EXPECT_EQ(controller->fileNameTextField()->stringValue(), "first.avi");

  std::weak_ptr<ZNPMediaItem> watched = item;
  item.reset();
  // The test held the only other strong reference, so the item dying here shows that the
  // controller and its labels don't keep it alive.
  EXPECT_TRUE(watched.expired());
  // The accessor returns null once the item is gone, so callers must check it even after a
  // successful update.
  EXPECT_EQ(controller->mediaItem(), nullptr);
  EXPECT_EQ(controller->fileNameTextField()->stringValue(), "first.avi");  // the labels stay
}

TEST(FileInfoWindowLoad, CaptionsAreLocalizedAndSizedToFitExceptTheGeneralHeading) {
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  const std::pair<pal::Ref<KVPInfoLabel>, const char*> captions[] = {
      {controller->fileInfo(), "Media Information"},
      {controller->fileTypeItem(), "Type:"},
      {controller->fileSizeItem(), "Size:"},
      {controller->fileDurationItem(), "Duration:"},
      {controller->fileLocationItem(), "Location:"},
      {controller->encodingInfoItem(), "More Information"},
      {controller->videoInfoItem(), "Video"},
      {controller->videoFormatItem(), "Codec:"},
      {controller->videoBitrateItem(), "Bit rate:"},
      {controller->videoFrameRateItem(), "Frame rate:"},
      {controller->videoDisplayRatioItem(), "Aspect ratio:"},
      {controller->videoResolutionItem(), "Resolution:"},
      {controller->audioInfoItem(), "Audio"},
      {controller->audioFormatItem(), "Codec:"},
      {controller->audioBitrateItem(), "Bit rate:"},
      {controller->audioBitsItem(), "Sample size:"},
      {controller->audioChannelsItem(), "Channels:"},
      {controller->audioSmapleItem(), "Sample rate:"},
  };
  for (const auto& [label, text] : captions) {
    EXPECT_EQ(label->stringValue(), text);
    // The frame must match the text's natural size, or a localized caption longer than the English
    // one would be cut off.
    EXPECT_EQ(label->frame().size, label->intrinsicContentSize()) << text;
  }
  // The heading is left out of the table above because its frame keeps its own size, as the next
  // check requires.
  EXPECT_EQ(controller->baseInfoItem()->stringValue(), "General Info");
  EXPECT_NE(controller->baseInfoItem()->frame().size, controller->baseInfoItem()->intrinsicContentSize());
  EXPECT_TRUE(controller->window()->isMovableByWindowBackground());
  EXPECT_TRUE(controller->window()->isZoomButtonHidden());
  EXPECT_TRUE(controller->window()->isMiniaturizeButtonHidden());
  // Nothing shown yet: the value labels are untouched and no item is remembered.
  EXPECT_EQ(controller->mediaItem(), nullptr);
  EXPECT_EQ(controller->fileNameTextField()->stringValue(), "");
}

TEST(FileInfoWindowLoad, OneProcessWideWindowWithoutAReferenceWindow) {
  auto first = KVPFileInfoWindowController::defaultWindow();
  ASSERT_NE(first, nullptr);
  // The second call must return the same controller. The test changes nothing on it, since that
  // would last for the whole process.
  EXPECT_EQ(KVPFileInfoWindowController::defaultWindow(), first);
  EXPECT_EQ(first->mainWindow(), nullptr);
  EXPECT_NE(first->window(), nullptr);
}

TEST(FileInfoWindowPlacement, CentredOverAShownReferenceOtherwiseOnTheScreen) {
  InstalledTestDesktop desktop;
  // A fixed screen makes the centred positions below computable.
  desktop->screenFrame = pal::Rect(0, 0, 1440, 875);
  auto main = KVPScreenWindow::make({980, 552});
  main->setFrameOrigin({100, 50});
  main->makeKeyAndOrderFront();
  auto controller = KVPFileInfoWindowController::initWithMainWindow(main);
  pal::Size size = controller->window()->screenFrame().size;
  // The frame is the 596 of content plus 22 for the title bar, which makes the 618 used in the
  // sums below.
  ASSERT_EQ(size, (pal::Size{420, 596 + 22}));

  controller->showWindow(nullptr);
  EXPECT_TRUE(controller->window()->isOnScreen());
  // Worked out, x is 100 + 280 = 380. The reference is 552 + 22 = 574 high, less than 618, so y is
  // 50 - 22 = 28 and the window reaches past the reference evenly above and below.
  EXPECT_EQ(controller->window()->screenFrame().origin,
            (pal::Point{100 + (980 - 420) * 0.5, 50 + (552 + 22 - 618) * 0.5}));

  // A window on screen keeps its place when shown again.
  main->setFrameOrigin({500, 300});
  controller->showWindow(nullptr);
  // It stays at 380. Centring again over the moved reference would have given 500 + 280 = 780.
  EXPECT_EQ(controller->window()->screenFrame().origin.x, 100 + (980 - 420) * 0.5);

  // Closed through the window's standard action, with the reference minimised: centred on the screen.
  pal::Button closeButton;
  EXPECT_TRUE(controller->window()->performAction("performClose:", closeButton));
  EXPECT_FALSE(controller->window()->isOnScreen());
  // A minimised reference doesn't count as shown, even when it is passed in the call. The window
  // falls back to the screen's centre at (510, 128.5).
  main->performMiniaturize();
  controller->showWindow(nullptr, main);
  EXPECT_EQ(controller->window()->screenFrame().origin, (pal::Point{(1440 - 420) * 0.5, (875 - 618) * 0.5}));

  // Closed again and shown over another window than its own reference.
  controller->window()->close();
  auto other = KVPScreenWindow::make({400, 300});
  other->setFrameOrigin({0, 0});
  other->makeKeyAndOrderFront();
  // The window passed in the call decides the place, though the controller was made with another.
  // It is smaller than the information window in both directions, so the origin becomes (-10,
  // -148) and is not pushed back onto the screen.
  controller->showWindow(nullptr, other);
  EXPECT_EQ(controller->window()->screenFrame().origin, (pal::Point{-10, (322 - 618) * 0.5}));
}

TEST(FileInfoWindowFolding, FoldingKeepsTheTopEdgeAndHidesTheSectionAfterTheDelay) {
  // Declared before the scope that installs it, so the scope ends first and the clock is never in
  // use after its destruction.
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  struct Case {
    double toolbar;
  };
  // Runs with and without a toolbar because its height adds to the frame: with 30 the window is
  // 332 high when folded and 648 when unfolded.
  for (const Case c : {Case{0}, Case{30}}) {
    auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
    auto window = controller->window();
    window->setToolbarHeight(c.toolbar);
    window->setFrameOrigin({200, 100});
    // Taken after the toolbar and the origin are set, since both move the top edge.
    double top = window->screenFrame().maxY();
    const auto& section = controller->audioVideoInfoContainerView();

    controller->toggleAudioVideoInfo(pal::CellState::Off);
    EXPECT_EQ(window->screenFrame().size.height, c.toolbar + 280 + 22);
    EXPECT_EQ(window->screenFrame().size.width, 420);
    // Y grows upwards, so keeping the top means that the origin has to rise by 596 - 280 = 316 as
    // the window shrinks.
    EXPECT_EQ(window->screenFrame().maxY(), top);
    EXPECT_TRUE(window->lastFrameChangeAnimated());
    // Draining with no time passed shows that the hiding really waits for the clock and isn't
    // merely queued.
    drainMainQueue();
    EXPECT_FALSE(section->isHidden()) << "hidden before the delay";
    // 199 ms and then 1 ms pin the delay at 200 ms. The section stays visible until then, while
    // the animated frame change is under way.
    clock.advance(199ms);
    drainMainQueue();
    EXPECT_FALSE(section->isHidden());
    clock.advance(1ms);
    drainMainQueue();
    EXPECT_TRUE(section->isHidden());

    controller->toggleAudioVideoInfo(pal::CellState::On);
    // Checked without advancing the clock: showing the section is immediate, and only hiding is
    // delayed.
    EXPECT_FALSE(section->isHidden());
    EXPECT_EQ(window->screenFrame().size.height, c.toolbar + 596 + 22);
    EXPECT_EQ(window->screenFrame().maxY(), top);
  }
}

TEST(FileInfoWindowFolding, UnfoldingWithinTheDelayKeepsTheSectionShown) {
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  controller->toggleAudioVideoInfo(pal::CellState::Off);
  // Unfolds halfway through the 200 ms delay, while the hiding is still pending.
  clock.advance(100ms);
  controller->toggleAudioVideoInfo(pal::CellState::On);
  // The clock now stands at 300 ms, past the moment when the first hiding was due. If that hiding
  // still took effect, the unfolded window would have an empty section.
  clock.advance(200ms);
  drainMainQueue();
  EXPECT_FALSE(controller->audioVideoInfoContainerView()->isHidden());
  EXPECT_EQ(controller->window()->contentSize().height, 596);
}

TEST(FileInfoWindowFolding, TheDisclosureControlFoldsByItsStateAndTheGeneralRowsStayPut) {
  // The clock is not advanced in this test, so what it checks (height, title, row position) must
  // change at once with the action.
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto controller = KVPFileInfoWindowController::initWithMainWindow(nullptr);
  auto window = controller->window();
  // Measures from the top of the content. A label's y counts from the bottom, so it changes with
  // the height even when the row doesn't move on screen.
  auto rowTop = [&] {
    const auto& label = controller->locationTextField();
    return window->contentSize().height - label->frame().maxY();
  };
  double before = rowTop();
  const auto& button = controller->disclosureButton();
  ASSERT_EQ(button->state(), pal::CellState::On);  // the window starts unfolded
  EXPECT_EQ(button->title(), "\u25BE");
  // The action folds according to the state the button already has, so each step sets the state
  // first and sends the action second.
  button->setState(pal::CellState::Off);
  button->sendAction();
  EXPECT_EQ(window->contentSize().height, 280);
  EXPECT_EQ(button->title(), "\u25B8");
  EXPECT_EQ(rowTop(), before);
  // The disclosure row stays inside the folded window.
  EXPECT_GE(button->frame().minY(), 0);
  // The window is folded already. A control that simply flipped the section would unfold it here,
  // but the height must remain 280.
  button->setState(pal::CellState::Mixed);  // anything but on folds
  button->sendAction();
  EXPECT_EQ(window->contentSize().height, 280);
  button->setState(pal::CellState::On);
  button->sendAction();
  EXPECT_EQ(window->contentSize().height, 596);
  // After a full round trip the row is back at its distance from the top, so folding leaves no
  // offset that would build up.
  EXPECT_EQ(rowTop(), before);
}
