/*
 * Works out where the archive and the thumbnails are kept, and carries a playlist to and from
 * disk. Asking for a folder also creates it, so the path functions touch the file system. Writing
 * and reading both register the archive classes first and then share one mutex, so neither sees
 * the other half done within this process. A failed save returns false, while a restore that finds
 * no file or fails gives a new empty playlist.
 */
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace PlaylistStorage {

namespace {

// Built on first use, which C++ makes thread-safe. The mutex is not recursive, so code that holds
// it must not call writeArchive or restorePlaylistFromPath.
std::mutex& saveMutex() {
  static std::mutex mutex;
  return mutex;
}

// Called with the save mutex held, so no save can replace the file between finding the damage and
// moving it.
void moveAside(const std::string& path) {
  pal::Ref<pal::Error> error;
  if (auto kept = pal::FileUtils::keepDamagedFile(path, &error)) {
    MZR_LOG_ERROR("Playlist archive " + path + " was kept as " + kept->string());
  } else {
    MZR_LOG_ERROR("Playlist archive " + path + " could not be moved aside: " + error->description());
  }
}

}  // namespace

void registerArchiveClasses() {
  // The playlist, its entries, their media, the audio-track choice and the core's subtitle items.
  KVPLocalFilePlaylistItem::registerCodingClasses();
  // The subtitle files attached to an entry, kept in its attributes.
  KVPLocalSubtitleItem::registerCodingClasses();
}

std::optional<std::string> storagePath() {
  auto document = MZRFileAccess::documentPath();
  if (!document) {
    return std::nullopt;
  }
  const std::string path = pal::stringByAppendingPathComponent(*document, "playlist");
  pal::Ref<pal::Error> error;
  if (!MZRFileAccess::createFolderIfNeededAtPath(path, &error)) {
    // A folder that cannot be made is only logged here and the path is still returned, so the
    // failure surfaces at the write; thumbnailFolderPath returns nothing in the same case.
    MZR_LOG_ERROR("Playlist folder " + path + " can NOT be made: " + (error ? error->description() : ""));
  }
  return path;
}

std::optional<std::string> thumbnailFolderPath() {
  const std::string path = pal::StandardFolders::programCacheDirectory() + "/thumbnails";
  pal::Ref<pal::Error> error;
  if (!MZRFileAccess::createFolderIfNeededAtPath(path, &error)) {
    MZR_LOG_ERROR("Thumbnail folder " + path + " can NOT be made: " + (error ? error->description() : ""));
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> indexFilePath() {
  auto folder = storagePath();
  if (!folder) {
    return std::nullopt;
  }
  return pal::stringByAppendingPathComponent(*folder, kIndexFileName);
}

std::optional<std::string> thumbnailPath(const std::string& mediaIdentifier) {
  // The identifier becomes part of a file name, so "a/b" and "x..y" are refused, while "abc" gives
  // "abc.png" in the thumbnail folder.
  if (mediaIdentifier.empty() || mediaIdentifier.find('/') != std::string::npos ||
      mediaIdentifier.find("..") != std::string::npos) {
    return std::nullopt;
  }
  auto folder = thumbnailFolderPath();
  if (!folder) {
    return std::nullopt;
  }
  return *folder + "/" + mediaIdentifier + "." + kThumbnailExtension;
}

bool save(ZNPPlaylist& playlist) {
  const bool recordEnd =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlayerRecordEndDuration).boolValue();
  if (!recordEnd) {
    // This changes the live entries, not a copy, and setProgress tells their observers. It happens
    // before the path is known, so the positions are cleared even if the write then fails.
    for (const auto& item : playlist.allItems()) {
      PlayAttributes::setProgress(*item, 0);
    }
  }
  auto path = indexFilePath();
  if (!path) {
    MZR_LOG_ERROR("Playlist archive has no place to go.");
    return false;
  }
  return writeArchive(playlist, *path);
}

bool writeArchive(const ZNPPlaylist& playlist, const std::string& path) {
  registerArchiveClasses();
  // Snapshot and write under one lock, so two saves reach the file in the order they were taken.
  std::lock_guard lock(saveMutex());
  pal::Ref<pal::Error> error;
  // The archive is built completely in memory first, so a playlist that cannot be encoded leaves
  // the existing file untouched.
  auto data = playlist.archivedData(&error);
  if (!data) {
    MZR_LOG_ERROR("Playlist archive can NOT be made: " + (error ? error->description() : ""));
    return false;
  }
  if (!pal::FileUtils::writeFileAtomically(path, *data, &error)) {
    MZR_LOG_ERROR("Playlist archive can NOT be written to " + path + ": " +
                  (error ? error->description() : ""));
    return false;
  }
  return true;
}

pal::Ref<ZNPPlaylist> restorePlaylist() {
  auto path = indexFilePath();
  if (!path) {
    return std::make_shared<ZNPPlaylist>();
  }
  return restorePlaylistFromPath(*path);
}

pal::Ref<ZNPPlaylist> restorePlaylistFromPath(const std::string& path) {
  registerArchiveClasses();
  // A missing file is the normal first start, so it returns early without an error in the log.
  if (!pal::FileUtils::fileExists(path)) {
    return std::make_shared<ZNPPlaylist>();
  }
  std::lock_guard lock(saveMutex());
  pal::Ref<pal::Error> error;
  auto data = pal::FileUtils::readFile(path, &error);
  // An unreadable file stays where it is; only one that was read but could not be decoded is moved
  // aside.
  if (!data) {
    MZR_LOG_ERROR("Playlist archive " + path + " can NOT be read: " + (error ? error->description() : ""));
    return std::make_shared<ZNPPlaylist>();
  }
  auto playlist = ZNPPlaylist::playlistWithArchivedData(*data, &error);
  // The error decides, not the returned playlist, so anything decoded alongside an error is
  // discarded.
  if (error) {
    MZR_LOG_ERROR("Playlist archive " + path + " is damaged: " + error->description());
    moveAside(path);
    return std::make_shared<ZNPPlaylist>();
  }
  return playlist;
}

}  // namespace PlaylistStorage
