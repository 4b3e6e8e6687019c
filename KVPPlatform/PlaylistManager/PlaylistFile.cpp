/*
 * Turns URLs into playlist entries and fills in their media details afterwards. Adding ends in
 * insertFiles, which reuses entries already present and inserts the rest together. For details, an
 * entry of unknown duration first has its media information generated, and that completion
 * requests the thumbnail; an entry with a known duration goes straight to the thumbnail. The
 * decoded image reaches setThumbnail, which writes the file and then records its path on the
 * entry. The pending handlers own the generator and the entry, so both outlive the call that
 * started the work.
 */
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"

#include <cmath>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/Image.h"
#include "pal/ui/PNGCodec.h"

namespace PlaylistFile {

namespace {

constexpr double kThumbnailWidth = 400;

// Both sides of the duplicate check go through this, so that different spellings of one path can
// compare equal.
std::string standardizedPath(const pal::URL& url) {
  return pal::stringByStandardizingPath(url.path());
}

// Accepts null because loadMediaInfosForItem logs its entry before checking it.
std::string describe(const pal::Ref<ZNPPlayerItem>& item) {
  return item ? item->description() + " " + item->title() : std::string("(null)");
}

// The item must be non-null and have a media item, as the target size is read from it at once;
// loadMediaInfosForItem checks both before either route leads here.
void makeThumbnail(const pal::Ref<ZNPPlaylist>& playlist,
                   const pal::Ref<ZNPMediaInfoGenerator>& generator,
                   const pal::Ref<ZNPPlayerItem>& item,
                   std::int64_t time) {
  const pal::Size size = thumbnailTargetSize(*item->mediaItem());
  MZR_LOG_INFO(pal::format("'%s' Will Load Thumbnail for item `%s`. <timestamp: %lld, size: {%g, %g}>",
                           playlist->description().c_str(), describe(item).c_str(),
                           static_cast<long long>(time), size.width, size.height));
  // Held weakly so that a slow decode does not keep a discarded playlist alive; if it is gone when
  // the image arrives, the image is dropped and no file is written.
  pal::Weak<ZNPPlaylist> weakPlaylist = playlist;
  // The handler keeps the generator alive until the decoder has answered.
  generator->generateImageForTimes(
      {time}, size,
      [weakPlaylist, generator, item](std::int64_t, const pal::Ref<pal::Object>& image, std::int64_t,
                                      const pal::Ref<pal::Error>& error) {
        auto playlist = weakPlaylist.lock();
        // A null image without an error also counts as a failure, so the log text must cope with a
        // missing error object.
        if (error || !image) {
          MZR_LOG_ERROR("did Load Thumbnail for item `" + describe(item) +
                        "`. <Error: " + (error ? error->description() : std::string("no image")) + ">");
          return;
        }
        if (!playlist) {
          return;
        }
        setThumbnail(*playlist, image, item);
        MZR_LOG_INFO("'" + playlist->description() + "' did Load Thumbnail for item `" + describe(item) +
                     "`. <Image: " + image->description() + ">");
      });
}

}  // namespace

pal::Ref<ZNPPlayerItem> addFile(ZNPPlaylist& playlist, const std::optional<pal::URL>& url) {
  if (!url) {
    return nullptr;
  }
  // One URL gives at most one entry, so the front is the whole result; it may be an entry that was
  // already in the list.
  auto items = addFiles(playlist, {*url});
  return items.empty() ? nullptr : items.front();
}

ItemList addFiles(ZNPPlaylist& playlist, const std::vector<pal::URL>& urls) {
  return insertFiles(playlist, urls, playlist.count());
}

// Example: list [A, B], URLs [B, C, a folder, D], index 1. The result is [B, C, D], but only C and
// D are inserted, giving [A, C, D, B]. An entry already present keeps its place and is not moved
// to the index.
ItemList insertFiles(ZNPPlaylist& playlist, const std::vector<pal::URL>& urls, std::size_t index) {
  ItemList result;
  if (urls.empty()) {
    return result;
  }
  const ItemList before = playlist.allItems();
  // An index equal to the size is valid and appends; only a larger one is refused.
  if (index > before.size()) {
    MZR_LOG_ERROR(
        pal::format("Files can NOT be inserted at %zu of a playlist of %zu entries.", index, before.size()));
    return result;
  }
  // Runs parallel to the snapshot, so an entry without a URL still needs a placeholder to keep the
  // positions aligned. Standardising once here spares repeating it for each URL.
  std::vector<std::string> beforePaths;
  beforePaths.reserve(before.size());
  for (const auto& item : before) {
    auto url = item->mediaItem() ? item->mediaItem()->URL() : std::nullopt;
    beforePaths.push_back(url ? standardizedPath(*url) : std::string());
  }
  ItemList added;
  for (const pal::URL& url : urls) {
    const std::string path = standardizedPath(url);
    pal::Ref<ZNPPlayerItem> existing;
    for (std::size_t i = 0; i < before.size(); ++i) {
      // The empty path is excluded because it would otherwise match the placeholder of an entry
      // that has no URL.
      if (!path.empty() && beforePaths[i] == path) {
        existing = before[i];
        break;
      }
    }
    if (existing) {
      MZR_LOG_INFO("fileUrl " + url.absoluteString() + " is already in playlist.");
      result.push_back(existing);
      continue;
    }
    // Only file URLs are tested on disk. One of another scheme passes on to playerItemWithFileURL,
    // and a null from there is refused below.
    if (url.scheme() == "file" && pal::FileUtils::isDirectory(path)) {
      MZR_LOG_WARN("fileUrl " + url.absoluteString() + " names a folder; it is not added.");
      continue;
    }
    auto item = KVPLocalFilePlaylistItem::playerItemWithFileURL(url);
    if (!item) {
      MZR_LOG_WARN("fileUrl " + url.absoluteString() + " makes no playlist entry.");
      continue;
    }
    result.push_back(item);
    added.push_back(item);
  }
  if (!added.empty()) {
    // The set must cover exactly as many positions as there are new entries: two entries at index
    // 1 take positions 1 and 2.
    playlist.insertPlayerItems(added, pal::IndexSet(pal::Range{index, added.size()}));
  }
  return result;
}

void loadMediaInfos(ZNPPlaylist& playlist) {
  loadMediaInfosForItems(playlist, playlist.allItems());
}

void loadMediaInfosForItems(ZNPPlaylist& playlist, const ItemList& items) {
  for (const auto& item : items) {
    loadMediaInfosForItem(playlist, item);
  }
}

// Needs a playlist that belongs to a manager, since the manager supplies the generator; without
// one, nothing is started.
void loadMediaInfosForItem(ZNPPlaylist& playlist, const pal::Ref<ZNPPlayerItem>& item) {
  MZR_LOG_INFO("'" + playlist.description() + "' Will loadMediaInfosForItem `" + describe(item) + "`");
  auto manager = playlist.playerManager();
  if (!manager || !item || !item->mediaItem()) {
    return;
  }
  auto generator = manager->mediaInfoGeneratorForMediaItem(item->mediaItem());
  if (!generator) {
    return;
  }
  auto self = playlist.sharedFrom<ZNPPlaylist>();
  // Truncation makes a fraction such as 0.6 count as unknown, while 90000.7 becomes 90000 and puts
  // the thumbnail at 45000.
  const auto duration = static_cast<std::int64_t>(std::trunc(item->mediaItem()->duration()));
  if (duration < 1) {
    MZR_LOG_INFO("'" + playlist.description() + "' Will Load MediaInfo for item `" + describe(item) + "`");
    pal::Weak<ZNPPlaylist> weakPlaylist = self;
    generator->generateMediaInfoWithCompletionHandler(
        [weakPlaylist, generator, item](const pal::Dictionary& attributes,
                                        const pal::Ref<pal::Error>& error) {
          if (error) {
            MZR_LOG_ERROR("did Load MediaInfo for item `" + describe(item) +
                          "`. <Error: " + error->description() + ">");
            return;
          }
          // The key is looked up before at() so that media information without a duration still
          // yields a value to read.
          const pal::Value durationValue = attributes.contains(kZNPMediaDurationAttributeKey)
                                               ? attributes.at(kZNPMediaDurationAttributeKey)
                                               : pal::Value();
          const std::int64_t loaded = durationValue.intValue();
          MZR_LOG_INFO(pal::format("did Load MediaInfo for item `%s`. <Duration: %lld>",
                                   describe(item).c_str(), static_cast<long long>(loaded)));
          if (auto playlist = weakPlaylist.lock()) {
            // The thumbnail has to wait for this completion, as both its time and its target size
            // come from the media information. A loaded duration of 120000 places it at 60000.
            makeThumbnail(playlist, generator, item, thumbnailTime(loaded));
          }
        });
    return;
  }
  // Saves a decode when a local entry already has its image. Entries of other classes cannot be
  // asked and go on to the request.
  auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(item);
  if (local && local->isThumbnailImageExisted()) {
    return;
  }
  makeThumbnail(self, generator, item, thumbnailTime(duration));
}

bool setThumbnail(ZNPPlaylist&, const pal::Ref<pal::Object>& image, const pal::Ref<ZNPPlayerItem>& item) {
  auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(item);
  auto bitmap = std::dynamic_pointer_cast<pal::Image>(image);
  if (!local || !bitmap || !local->mediaItem()) {
    return false;
  }
  // The file is named after the media identifier, so thumbnailPath may refuse it, and nothing is
  // encoded then.
  auto path = PlaylistStorage::thumbnailPath(local->mediaItem()->identifier());
  if (!path) {
    return false;
  }
  const std::vector<std::uint8_t> png = pal::PNGCodec::encode(*bitmap);
  pal::Ref<pal::Error> error;
  // An empty encoding skips the write and leaves the error null, hence the conditional text. The
  // entry learns the path only after a successful write, so a failure leaves its earlier path in
  // place.
  if (png.empty() || !pal::FileUtils::writeFileAtomically(*path, png, &error)) {
    MZR_LOG_ERROR("Thumbnail can NOT be written to " + *path + (error ? ": " + error->description() : ""));
    return false;
  }
  local->setThumbnailImagePath(*path);
  return true;
}

// Only the first stream counts: 1920 by 1080 gives 400 by 225, and an upright 1080 by 1920 gives
// 400 by about 711.
pal::Size thumbnailTargetSize(const ZNPMediaItem& mediaItem) {
  const pal::Value infos = mediaItem.videoInfos();
  const pal::Array* streams = infos.asArray();
  if (!streams || streams->empty() || !(*streams)[0].isDictionary()) {
    return pal::Size{0, 0};
  }
  const pal::Value& first = (*streams)[0];
  const double width = static_cast<double>(first[kZNPVideoInfoWidthAttributeKey].intValue());
  const double height = static_cast<double>(first[kZNPVideoInfoHeightAttributeKey].intValue());
  if (width <= 0 || height <= 0) {
    // No usable aspect: let the engine choose the size rather than divide by zero.
    return pal::Size{0, 0};
  }
  return pal::Size{kThumbnailWidth, kThumbnailWidth * height / width};
}

}  // namespace PlaylistFile
