// Local-file entries and media items: titles, the file-URL rule, path bookmarks, and their archive keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/PropertyList.h"
#include "pal/ui/Image.h"
#include "pal/ui/PNGCodec.h"
#include "tests/support/TempDir.h"

namespace {

// Follows a local-file entry from its URL to the archive and back, with checks against real files
// in temporary folders. roundTrip registers the coding classes, archives an entry and decodes it
// by class name, and gives null after a recorded failure, so callers assert on the result before
// using it. recordOfClass reads the raw archive instead, which lets a test check the stored key
// names apart from the decoding code.
pal::Ref<KVPLocalFilePlaylistItem> roundTrip(const pal::Ref<KVPLocalFilePlaylistItem>& item) {
  KVPLocalFilePlaylistItem::registerCodingClasses();
  auto data = pal::KeyedArchiver::archivedData(pal::Value(item));
  EXPECT_TRUE(data.has_value());
  // EXPECT_TRUE records a failure but carries on, and ASSERT macros cannot be used in a function
  // that returns a value, so the empty optional needs this guard before it is dereferenced.
  if (!data) {
    return nullptr;
  }
  return pal::KeyedUnarchiver::unarchivedObjectOfClass<KVPLocalFilePlaylistItem>("KVPLocalFilePlaylistItem",
                                                                                 *data);
}

// The record of the one object of a class in an archive, as the archive stores it.
pal::Dictionary recordOfClass(const pal::Bytes& archive, const std::string& className);

}  // namespace

// Only the part after the last dot goes: "Trip.2019.final.mp4" loses ".mp4" and keeps its two
// inner dots.
TEST(LocalFileEntries, TitleIsTheFileNameWithoutItsLastExtension) {
  auto item = KVPLocalFilePlaylistItem::playerItemWithFileURL(
      pal::URL::fileURLWithPath("/Movies/Trip.2019.final.mp4"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "Trip.2019.final");
  EXPECT_EQ(item->valueForKey("title"), pal::Value("Trip.2019.final"));
}

TEST(LocalFileEntries, OnlyFileURLsMakeEntries) {
  EXPECT_EQ(
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::URLWithString("http://example.com/a.mp4")),
      nullptr);
  EXPECT_EQ(KVPLocalFilePlaylistItem::playerItemWithFileURL(std::nullopt), nullptr);
  // The scheme is matched by case, so "FILE" is turned down although it names a file URL. This
  // goes to the media item's own factory rather than through the entry.
  EXPECT_EQ(KVPLocalFileMediaItem::mediaItemWithURL(pal::URL::URLWithString("FILE:///a.mp4")), nullptr);
}

TEST(LocalFileEntries, BookmarkIsMadeOnlyForAnExistingFile) {
  testsupport::TempDir dir;
  const auto file = testsupport::writeFile(dir / "clip.mp4", "x");
  auto present = KVPLocalFileMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(file.string()));
  ASSERT_TRUE(present && present->bookmarkData());
  const pal::Bytes bookmark = *present->bookmarkData();
  // The bookmark bytes are the plain file path, with no terminator or header.
  EXPECT_EQ(std::string(bookmark.begin(), bookmark.end()), file.string());
  auto missing =
      KVPLocalFileMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath((dir / "gone.mp4").string()));
  // A missing file still gives a media item and only the bookmark is absent, so callers must test
  // bookmarkData() before dereferencing it.
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->bookmarkData());
}

TEST(LocalFileEntries, ThumbnailPathIsObservedAndCheckedOnDisk) {
  testsupport::TempDir dir;
  auto item = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/m/a.mp4"));
  std::vector<pal::Value> told;
  auto token = item->addObserver(KVPThumbnailImagePathKey, pal::KeyValueObservingOptionNew,
                                 [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
                                   told.push_back(change.newValue);
                                 });
  // No path has been set yet, and that counts as no thumbnail.
  EXPECT_FALSE(item->isThumbnailImageExisted());
  item->setThumbnailImagePath((dir / "t.png").string());
  // Exactly one value is expected: setting the path notifies once, and registering the observer
  // alone notifies nothing.
  EXPECT_EQ(told, std::vector<pal::Value>{pal::Value((dir / "t.png").string())});
  EXPECT_FALSE(item->isThumbnailImageExisted());  // no file yet
  // 4 × 4 × 4 gives 64 bytes, which matches 4 rows of the 16 bytes passed to makeWithPixels below.
  const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
  const auto png = pal::PNGCodec::encode(*pal::Image::makeWithPixels(4, 4, 16, pixels.data(), pixels.size()));
  const std::string whole(png.begin(), png.end());
  testsupport::writeFile(dir / "t.png", whole);
  EXPECT_TRUE(item->isThumbnailImageExisted());
  // A damaged file is no thumbnail, so that the entry gets a new one.
  for (const std::string& damaged : {whole.substr(0, whole.size() / 2), std::string("not an image"),
                                     std::string(), whole.substr(0, 8)}) {
    // The file changes under an unchanged path, so the check has to read the disk again rather
    // than keep its earlier yes. The last case, the first 8 bytes, is a bare PNG signature: a
    // correct start is not enough.
    testsupport::writeFile(dir / "t.png", damaged);
    EXPECT_FALSE(item->isThumbnailImageExisted()) << damaged.size() << " bytes";
  }
  item->setThumbnailImagePath(dir.path().string());  // a folder is no thumbnail
  EXPECT_FALSE(item->isThumbnailImageExisted());
}

TEST(LocalFileEntries, ArchiveKeepsAttributesBookmarkAndThumbnail) {
  testsupport::TempDir dir;
  const auto file = testsupport::writeFile(dir / "movie.mkv", "x");
  auto item = KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(file.string()));
  item->mediaItem()->setValueForMediaAttributeKey(std::int64_t{90000}, kZNPMediaDurationAttributeKey);
  item->mediaItem()->setValueForMediaAttributeKey(
      pal::Array{pal::Dictionary{{"videoWidth", 1920}, {"videoHeight", 1080}}},
      kZNPMediaVideoInfosAttributeKey);
  item->setValueForPlayerItemAttributeKey(1500.0, ZNPPlayerItemProgressAttributeKey);
  // This file is never created; the archive must carry the path as it stands, without asking
  // whether it exists.
  item->setThumbnailImagePath("/thumbs/ABC.png");

  KVPLocalFilePlaylistItem::registerCodingClasses();
  auto data = pal::KeyedArchiver::archivedData(pal::Value(item));
  ASSERT_TRUE(data);
  // The key names are checked in the raw record because a round trip would still pass if writer
  // and reader were renamed together, while archives saved under the old names would lose their
  // values.
  const pal::Dictionary media = recordOfClass(*data, "KVPLocalFileMediaItem");
  EXPECT_TRUE(media.contains("mediaURL"));
  EXPECT_TRUE(media.contains("mediaAttributes"));
  ASSERT_TRUE(media.contains("bookmark"));
  EXPECT_TRUE(media.at("bookmark").isBytes());
  const pal::Dictionary entry = recordOfClass(*data, "KVPLocalFilePlaylistItem");
  EXPECT_TRUE(entry.contains("mediaItem"));
  EXPECT_TRUE(entry.contains("playerAttributes"));
  EXPECT_TRUE(entry.contains("thumbnailImagePath"));

  auto back = roundTrip(item);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title(), "movie");
  EXPECT_EQ(back->thumbnailImagePath(), std::optional<std::string>("/thumbs/ABC.png"));
  EXPECT_EQ(back->valueForPlayerItemAttributeKey(ZNPPlayerItemProgressAttributeKey), pal::Value(1500.0));
  // The duration was stored as a 64-bit integer and is read here as a double, so the conversion
  // must also work on a restored value.
  EXPECT_DOUBLE_EQ(back->mediaItem()->duration(), 90000);
  EXPECT_EQ(back->mediaItem()->identifier(), item->mediaItem()->identifier());
  // The cast also proves that the concrete media class survived, not just a base item with the
  // same attributes.
  auto media2 = std::dynamic_pointer_cast<KVPLocalFileMediaItem>(back->mediaItem());
  ASSERT_TRUE(media2);
  EXPECT_EQ(media2->bookmarkData(),
            std::dynamic_pointer_cast<KVPLocalFileMediaItem>(item->mediaItem())->bookmarkData());
}

TEST(LocalFileEntries, UnresolvableOrEmptyBookmarkFallsBackToTheStoredURL) {
  testsupport::TempDir dir;
  const auto file = testsupport::writeFile(dir / "gone.mp4", "x");
  auto withBookmark =
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath(file.string()));
  // Removing the file after the entry is made leaves a bookmark that leads nowhere, so only the
  // stored URL can supply the path.
  std::filesystem::remove(file);
  auto back = roundTrip(withBookmark);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mediaItem()->URL()->path(), file.string());
  EXPECT_EQ(back->title(), "gone");

  auto noBookmark =
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/nowhere/x.avi"));
  auto back2 = roundTrip(noBookmark);
  ASSERT_TRUE(back2);
  EXPECT_EQ(back2->mediaItem()->URL()->path(), "/nowhere/x.avi");
  EXPECT_FALSE(std::dynamic_pointer_cast<KVPLocalFileMediaItem>(back2->mediaItem())->bookmarkData());
  EXPECT_EQ(back2->thumbnailImagePath(), std::nullopt);
}

namespace {

// Objects refer to their class by its position in "$classes". If className is at index 1, the
// result is the first dictionary in "$objects" whose "$class" is 1; later objects of that class
// are not looked at.
pal::Dictionary recordOfClass(const pal::Bytes& archive, const std::string& className) {
  auto plist = pal::PropertyList::read(archive);
  EXPECT_TRUE(plist);
  if (!plist) {
    return {};
  }
  const pal::Array* classes = (*plist)["$classes"].asArray();
  const pal::Array* objects = (*plist)["$objects"].asArray();
  // No failure is recorded here; the empty record makes the caller's check for a key fail instead.
  if (!classes || !objects) {
    return {};
  }
  for (std::size_t i = 0; i < classes->size(); ++i) {
    if ((*classes)[i].stringValue() != className) {
      continue;
    }
    for (const auto& object : *objects) {
      if (object.isDictionary() && object["$class"].intValue() == static_cast<std::int64_t>(i)) {
        return *object.asDictionary();
      }
    }
  }
  // Also reached when the class is listed but no object refers to it.
  ADD_FAILURE() << "no record of class " << className;
  return {};
}

}  // namespace
