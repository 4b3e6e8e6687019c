// The playlist cell's view model: seconds from the entry's milliseconds, the overlay text, the thumbnail
// from the entry's file, and following the entry's changes, also when they happen on another thread.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Playlist/ViewModel/KVPPlaylistItemViewModel.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/PNGCodec.h"
#include "tests/support/TempDir.h"

namespace {

// Checks KVPPlaylistItemViewModel against real playlist entries: the tests write milliseconds into
// an entry with setDurationMs or PlayAttributes::setProgress and read seconds, overlay text or an
// image back from the model. Progress and thumbnail path belong to the entry while the duration
// belongs to its media item, so the model has to observe two objects. Values are written before
// the model exists, after it, and from a second thread. The thumbnail tests put real files in a
// temporary folder, because the model loads its image from the path the entry names.
pal::Ref<KVPLocalFilePlaylistItem> localEntry(const std::string& path = "/media/Holiday.mp4") {
  return KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(path));
}

// Goes through the media item, so a model that watched the entry alone would miss this change.
void setDurationMs(ZNPPlayerItem& entry, double ms) {
  entry.mediaItem()->setValueForMediaAttributeKey(pal::Value(ms), kZNPMediaDurationAttributeKey);
}

// A 4 x 2 image of one colour, written as PNG.
std::filesystem::path writePng(const std::filesystem::path& path, std::uint8_t red) {
  std::vector<std::uint8_t> pixels;
  // Eight pixels of four bytes give 32 bytes, which is two rows of the 16-byte stride passed
  // below.
  for (int i = 0; i < 8; ++i) {
    pixels.insert(pixels.end(), {red, 0, 0, 255});
  }
  auto image = pal::Image::makeWithPixels(4, 2, 16, pixels.data(), pixels.size());
  const auto bytes = pal::PNGCodec::encode(*image);
  return testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(PlaylistCellModel, TimeTextTruncatesSecondsAndAddsHoursFromOneHourOn) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Fractions are dropped, so 59.9 stays at 59 seconds and 3599.99 does not tip into the hour
  // form. 3723 is 3600 + 2 * 60 + 3, hence 01:02:03, and the hours may grow past two digits. NaN
  // and infinity have no integer value in C++, so they must be caught before any conversion and
  // read as zero.
  const Case cases[] = {
      {0, "00:00"},
      {59.9, "00:59"},
      {3599.99, "59:59"},
      {3600, "01:00:00"},
      {3723, "01:02:03"},
      {10 * 3600 + 20 * 60 + 30.5, "10:20:30"},
      {100 * 3600, "100:00:00"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00"},
      {std::numeric_limits<double>::infinity(), "00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(KVPPlaylistItemViewModel::stringFromTimeInterval(c.seconds), c.text);
  }
}

TEST(PlaylistCellModel, TakesTitleSecondsAndProgressFromTheEntry) {
  // Two dots in the name: only the last extension is cut off, so the title keeps "2019".
  auto entry = localEntry("/media/Holiday.2019.mkv");
  setDurationMs(*entry, 12000);
  PlayAttributes::setProgress(*entry, 3000);
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->title(), "Holiday.2019");
  EXPECT_DOUBLE_EQ(model->duration(), 12);
  EXPECT_DOUBLE_EQ(model->progress(), 3);
  EXPECT_EQ(model->playerItem(), entry);
  EXPECT_FALSE(model->isPlaying());
  EXPECT_FALSE(model->isSelected());
  // No entry gives no model at all, so a caller has to check the result before using it.
  EXPECT_EQ(KVPPlaylistItemViewModel::initWithPlayerItem(nullptr), nullptr);
}

TEST(PlaylistCellModel, OverlayTextShowsShareViewedOrLengthOrNothing) {
  // The font size is compared only when a text is expected; the 0 in the rows without text is a
  // filler.
  struct Case {
    const char* name;
    double progressMs;
    double durationMs;
    std::optional<std::string> text;
    double fontSize;
  };
  // A started entry shows its share, 3000 / 12000 = 25%, in the smaller font; an unstarted one
  // shows its length, 3723000 ms being 3723 s. Without a duration there is neither a share nor a
  // length to show, whatever the progress.
  const Case cases[] = {
      {"quarter watched", 3000, 12000, "25% viewed", 12},
      {"not watched", 0, 3723000, "01:02:03", 14},
      {"length unknown", 0, 0, std::nullopt, 0},
      {"watched but length unknown", 5000, 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = localEntry();
    setDurationMs(*entry, c.durationMs);
    PlayAttributes::setProgress(*entry, c.progressMs);
    // The entry is filled before the model is made, so this covers the values read at creation
    // rather than those that arrive by observation.
    auto text = KVPPlaylistItemViewModel::initWithPlayerItem(entry)->thumbnailTitle();
    // Must stop the test on a mismatch, since the comparison below dereferences the expected text
    // whenever the model returned one.
    ASSERT_EQ(text.has_value(), c.text.has_value());
    if (text) {
      EXPECT_EQ(text->string(), *c.text);
      EXPECT_EQ(text->attributes().font.pointSize, c.fontSize);
      EXPECT_EQ(text->attributes().foregroundColor, pal::Color::whiteColor());
    }
  }
}

TEST(PlaylistCellModel, FollowsTheEntrysProgressAndTheMediaDurationAndTellsObservers) {
  auto entry = localEntry();
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  // Both observers append to this one list, so it also records the order in which the notices
  // came.
  std::vector<std::string> changed;
  auto token = model->addObserver(
      KVPPlaylistItemViewModelProgressKey, pal::KeyValueObservingOptionNew,
      [&](pal::Object&, const std::string& key, const pal::KeyValueChange&) { changed.push_back(key); });
  auto durationToken =
      model->addObserver(KVPPlaylistItemViewModelDurationKey, pal::KeyValueObservingOptionNew,
                         [&](pal::Object&, const std::string& key, const pal::KeyValueChange& change) {
                           // The new value is already in seconds here; std::to_string prints six
                           // decimals, so 90 becomes "90.000000".
                           changed.push_back(key + "=" + std::to_string(change.newValue.doubleValue()));
                         });
  PlayAttributes::setProgress(*entry, 45000);
  setDurationMs(*entry, 90000);
  EXPECT_DOUBLE_EQ(model->progress(), 45);
  EXPECT_DOUBLE_EQ(model->duration(), 90);
  // One notice for each write and in the order of the writes: a change of progress must not be
  // reported as a change of duration, nor the other way round.
  EXPECT_EQ(changed, (std::vector<std::string>{"progress", "duration=90.000000"}));
  ASSERT_TRUE(model->thumbnailTitle().has_value());
  EXPECT_EQ(model->thumbnailTitle()->string(), "50% viewed");
}

TEST(PlaylistCellModel, ReleasingTheModelEndsItsObservationsOfTheEntry) {
  auto entry = localEntry();
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  EXPECT_TRUE(entry->hasObserversForKey(PlayerItemProgressObservedKey));
  EXPECT_TRUE(entry->hasObserversForKey(KVPThumbnailImagePathKey));
  EXPECT_TRUE(entry->mediaItem()->hasObserversForKey(kZNPMediaDurationAttributeKey));
  // This is the only strong reference the test holds, so the checks below also fail if an
  // observation keeps the model alive.
  model.reset();
  EXPECT_FALSE(entry->hasObserversForKey(PlayerItemProgressObservedKey));
  EXPECT_FALSE(entry->hasObserversForKey(KVPThumbnailImagePathKey));
  EXPECT_FALSE(entry->mediaItem()->hasObserversForKey(kZNPMediaDurationAttributeKey));
  PlayAttributes::setProgress(*entry, 1000);  // no observer left to call
}

TEST(PlaylistCellModel, ThumbnailIsLoadedOnRequestRetriedWhileUnreadableAndReplacedOnAPathChange) {
  testsupport::TempDir dir;
  auto entry = localEntry();
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  EXPECT_EQ(model->thumbnail(), nullptr);  // no path yet

  // A path that gives no image: nothing now, and the next request reads the file again.
  const auto path = dir / "thumb.png";
  // The file exists but cannot be decoded, which is a different case from having no path.
  testsupport::writeFile(path, "not an image");
  entry->setThumbnailImagePath(path.string());
  EXPECT_EQ(model->thumbnail(), nullptr);
  // The same path gets new content without the entry being touched, so no notice reaches the
  // model; only reading the file again on the next request can find the image.
  writePng(path, 200);
  auto first = model->thumbnail();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelAt(0, 0)[0], 200);
  EXPECT_EQ(model->thumbnail(), first);  // kept once loaded

  // A later file replaces it as soon as the entry names it.
  int told = 0;
  auto token =
      model->addObserver(KVPPlaylistItemViewModelThumbnailKey, pal::KeyValueObservingOptionNew,
                         [&](pal::Object&, const std::string&, const pal::KeyValueChange&) { ++told; });
  // The PNG is completely written before setThumbnailImagePath runs, because its path is the
  // argument of that call. The model may therefore read the file from within the notice.
  entry->setThumbnailImagePath(writePng(dir / "later.png", 17).string());
  // Observers hear of the new image once, before anyone asks the model for it.
  EXPECT_EQ(told, 1);
  ASSERT_NE(model->thumbnail(), nullptr);
  EXPECT_EQ(model->thumbnail()->pixelAt(0, 0)[0], 17);
}

TEST(PlaylistCellModel, EntriesOfOtherClassesHaveNoThumbnail) {
  auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/media/a.mp4"));
  // A plain ZNPPlayerItem is not a KVPLocalFilePlaylistItem, so the model must cope with an entry
  // that is not of the class carrying the thumbnail path.
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(ZNPPlayerItem::playerItemWithMediaItem(media));
  EXPECT_EQ(model->thumbnail(), nullptr);
}

TEST(PlaylistCellModel, ChangesOnAnotherThreadArePublishedToTheModel) {
  auto entry = localEntry();
  auto model = KVPPlaylistItemViewModel::initWithPlayerItem(entry);
  // Durations run from 1 s to 200 s and progress from 0.5 s to 100 s while the main thread keeps
  // reading.
  std::thread decoder([&] {
    for (int i = 1; i <= 200; ++i) {
      setDurationMs(*entry, i * 1000.0);
      PlayAttributes::setProgress(*entry, i * 500.0);
    }
  });
  for (int i = 0; i < 200; ++i) {
    const double seconds = model->duration();
    // How far the writer has got is unknown, but each legal value lies between 0 and 200. A value
    // left in milliseconds would be at least 1000 and fail.
    EXPECT_TRUE(seconds >= 0 && seconds <= 200);
    (void)model->thumbnailTitle();
  }
  // After the join the last round counts: 200 * 1000 ms is 200 s and 200 * 500 ms is 100 s. The
  // main queue is not run in between, so the model must already hold both values.
  decoder.join();
  EXPECT_DOUBLE_EQ(model->duration(), 200);
  EXPECT_DOUBLE_EQ(model->progress(), 100);
}

}  // namespace
