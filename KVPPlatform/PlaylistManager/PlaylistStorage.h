#pragma once
// Where the playlist archive and the thumbnails live, saving the archive and reading it back.
//
// The archive is written to a temporary file and renamed into place, saves are serialised (a save may run
// on the engine's event thread beside one on the main thread), and an archive that cannot be read is kept
// aside under another name and logged, so nothing the user had is overwritten unseen.

#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"

namespace PlaylistStorage {

inline constexpr char kIndexFileName[] = "index.plist";
inline constexpr char kThumbnailExtension[] = "png";

// Registers every class that can stand in the archive (the playlist, its entries and media, the audio-track
// choice, the core's and the attached subtitle items), so that saving and reading know the same classes.
// Save and restore call it; idempotent.
void registerArchiveClasses();

// <document folder>/playlist ($XDG_DATA_HOME/<program folder>/playlist), created when missing; nothing
// when there is no document folder.
std::optional<std::string> storagePath();
// The thumbnails are rebuilt when missing, so they live in the program's cache folder:
// $XDG_CACHE_HOME/<program folder>/thumbnails, created when missing; nothing when it cannot be made.
std::optional<std::string> thumbnailFolderPath();
// The archive: storagePath()/index.plist.
std::optional<std::string> indexFilePath();
// The thumbnail of a media identifier: thumbnailFolderPath()/<identifier>.png. Nothing for an identifier
// that could leave the folder.
std::optional<std::string> thumbnailPath(const std::string& mediaIdentifier);

// Zeroes every entry's progress first when the "remember where playback stopped" preference is off, then
// writes the archive. True when it was written.
bool save(ZNPPlaylist& playlist);
// Writes the playlist's archive to the path as it stands (to a temporary file renamed into place), under
// the lock that serialises saves. True when it was written; a failure is logged.
bool writeArchive(const ZNPPlaylist& playlist, const std::string& path);
// The archived playlist; a new empty one when there is no archive. A damaged archive is logged, moved aside
// ("index.plist.corrupt-<milliseconds>") and read as empty.
pal::Ref<ZNPPlaylist> restorePlaylist();
// The same for an explicit archive path.
pal::Ref<ZNPPlaylist> restorePlaylistFromPath(const std::string& path);

}  // namespace PlaylistStorage
