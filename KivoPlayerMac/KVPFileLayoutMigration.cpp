/*
 * Moves files from an old folder layout into the program's own configuration, data, state and
 * cache folders and answers one line per completed move. The run first places the files that need
 * a particular target, then sweeps up what is left around them, then renames files inside the
 * moved crash store, and last deletes old folders that have become empty. The moves share one
 * rule, that an existing target is not overwritten, so a second run finds little or nothing to do.
 * File system errors are taken as error codes, and a failed move is left out of the answer while
 * the run goes on.
 */
#include "KivoPlayerMac/KVPFileLayoutMigration.h"

#include <algorithm>
#include <system_error>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/UUID.h"
#include "pal/system/StandardFolders.h"

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself and not at what a link points to, so a dangling link still counts as
// present and is neither skipped as a source nor overwritten as a target.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// A link to a folder is not a folder here. This keeps the merging and the removal below from
// walking out of the old tree through a link.
bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// The names are gathered before the caller acts on them, because moving entries out of a folder
// while iterating over it may skip some. A folder that is missing or can't be opened gives an
// empty list, so callers need no check of their own.
std::vector<fs::path> childrenOf(const fs::path& folder) {
  std::vector<fs::path> children;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    children.push_back(it->path());
  }
  return children;
}

std::string withoutSpaces(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

}  // namespace

// Together with moveChildren() this merges trees: two folders of the same name are walked child by
// child until one side lacks the entry, which is then moved whole.
void KVPFileLayoutMigration::move(const fs::path& from, const fs::path& to, std::vector<std::string>& moved) {
  if (from == to || !present(from)) {
    return;
  }
  // This test has to come before the rename, which on POSIX replaces an existing file without
  // asking.
  if (present(to)) {
    // Both folders: what the new one lacks comes over. Otherwise the new file wins and the old one stays.
    if (isFolder(from) && isFolder(to)) {
      moveChildren(from, to, moved);
    }
    return;
  }
  std::error_code error;
  // A rename doesn't create missing parents. An error here is overwritten by the result of the
  // rename, which fails itself if the parent is still missing.
  fs::create_directories(to.parent_path(), error);
  fs::rename(from, to, error);
  if (error == std::errc::cross_device_link) {
    // $XDG_STATE_HOME or $XDG_CACHE_HOME may lie on another file system: copy, then drop the old copy
    // only once the new one is whole.
    error.clear();
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error) {
      fs::remove_all(from, error);
    }
  }
  if (!error) {
    moved.push_back(from.string() + " -> " + to.string());
  }
}

void KVPFileLayoutMigration::moveChildren(const fs::path& from,
                                          const fs::path& to,
                                          std::vector<std::string>& moved) {
  if (!isFolder(from)) {
    return;
  }
  for (const auto& child : childrenOf(from)) {
    move(child, to / child.filename(), moved);
  }
}

// Works from the deepest folder up, since a parent can become empty only after its children are
// gone. A single remaining file keeps its folder and the folders above it.
void KVPFileLayoutMigration::removeEmptyFolders(const fs::path& root) {
  if (!isFolder(root)) {
    return;
  }
  for (const auto& child : childrenOf(root)) {
    if (isFolder(child)) {
      removeEmptyFolders(child);
    }
  }
  // remove() takes a folder only when it is empty.
  std::error_code error;
  fs::remove(root, error);
}

std::vector<std::string> KVPFileLayoutMigration::run() {
  const auto bundle = pal::Bundle::mainBundle();
  const std::string identifier = bundle->bundleIdentifier().value_or("");
  const std::string process = pal::ProcessInfo::processName();
  const fs::path data = pal::StandardFolders::applicationSupportDirectory();
  const fs::path config = pal::StandardFolders::preferencesDirectory();
  const fs::path cache = pal::StandardFolders::cachesDirectory();
  const fs::path newConfig = pal::StandardFolders::programConfigDirectory();
  const fs::path newData = pal::StandardFolders::programDataDirectory();
  const fs::path newState = pal::StandardFolders::programStateDirectory();
  const fs::path newCache = pal::StandardFolders::programCacheDirectory();
  std::vector<std::string> moved;

  const fs::path container = data / "Containers" / identifier;
  const fs::path library = container / "Data" / "Library";
  const fs::path support = library / "Application Support";
  // The order decides which log survives under its new name when two folders hold the same one:
  // the earlier folder's file is moved first and the later one stays behind.
  const fs::path oldLogFolders[] = {library / "Logs" / process, data / "Logs" / process,
                                    cache / process / "Logs"};

  // The identifier names old folders: one that is not a plain name names none.
  const bool named = !identifier.empty() && identifier.find('/') == std::string::npos && identifier != "." &&
                     identifier != "..";
  if (named) {
    move(config / identifier / (identifier + ".plist"), newConfig / (identifier + ".plist"), moved);

    for (const auto& entry : childrenOf(data / identifier)) {
      const std::string child = entry.filename().string();
      if (pal::UUID::isValidString(child)) {
        move(entry, newConfig / child, moved);
      } else if (child == "documentCache") {
        move(entry, newCache / child, moved);
      } else {
        move(entry, newData / child, moved);
      }
    }

    // Has to run before the sweep of the identifier's folder below, which would carry the PNG
    // files into the data folder with the rest of the playlist.
    for (const auto& file : childrenOf(support / identifier / "playlist")) {
      // The thumbnails are rebuilt when missing, so they belong with the cache.
      const bool thumbnail = file.extension() == ".png";
      move(file, (thumbnail ? newCache / "thumbnails" : newData / "playlist") / file.filename(), moved);
    }
    moveChildren(support / identifier, newData, moved);
    for (const auto& other : childrenOf(support)) {
      if (other.filename() != identifier) {
        move(other, newData / other.filename(), moved);
      }
    }
    move(container / "Data" / "Documents", newData / "documents", moved);
    move(cache / identifier / "LogUpload", newCache / "LogUpload", moved);
  }

  for (const auto& logs : oldLogFolders) {
    for (const auto& file : childrenOf(logs)) {
      // For example "a b.log" arrives as "a_b.log".
      move(file, newState / "logs" / withoutSpaces(file.filename().string()), moved);
    }
  }
  const fs::path crashStore = newState / "com.wexmoor.vyn";
  move(data / "com.wexmoor.vyn", crashStore, moved);
  // The crash store's files were hidden (".vynios.plist", ".crash_meta.data", ...): they lose the dot.
  // Temporary files of interrupted writes keep theirs; the next write in their folder removes them.
  std::vector<fs::path> storeFolders = {crashStore};
  // Covers the store and the folders directly in it, no deeper. It reads the new place, so dotted
  // files left there by an earlier run are renamed too.
  for (const auto& child : childrenOf(crashStore)) {
    if (isFolder(child)) {
      storeFolders.push_back(child);
    }
  }
  for (const auto& folder : storeFolders) {
    for (const auto& file : childrenOf(folder)) {
      const std::string name = file.filename().string();
      if (name.size() > 1 && name.front() == '.' && name != ".." && !isFolder(file) &&
          !pal::FileUtils::isTemporaryFileName(name)) {
        // ".vynios.plist" becomes "vynios.plist". If that name is already taken, the dotted file
        // stays.
        move(file, folder / name.substr(1), moved);
      }
    }
  }

  if (named) {
    for (const auto& folder : {container, data / identifier, config / identifier, cache / identifier}) {
      removeEmptyFolders(folder);
    }
  }
  for (const auto& logs : oldLogFolders) {
    removeEmptyFolders(logs);
  }
  std::error_code error;
  // Shared parents go only when nothing else is left in them.
  for (const auto& parent : {data / "Containers", data / "Logs", cache / process}) {
    fs::remove(parent, error);
  }
  return moved;
}
