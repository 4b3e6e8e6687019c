/*
 * Works out the program's folders, creates them on demand and remembers the shared ones for the
 * whole process. Each remembered path follows one course: take the state mutex, return the stored
 * path if there is one, otherwise create the folder through ensureFolder() and store the result.
 * The per-name and per-user folders are built on top of those paths and are checked on disk at
 * each call. The mutex is not recursive, so code that holds it must not call another method that
 * takes it.
 */
#include "KVPBaseKit/FileAccess/MZRFileAccess.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

constexpr const char* kFallbackBundleIdentifier = "com.wexmoor.wexVideoDefaultBundle";
constexpr const char* kErrorMessageKey = "errorMessage";

// An empty path here means not computed yet or failed last time, and both lead to a new attempt. A
// stored path is returned without looking at the disk again.
struct State {
  std::mutex mutex;
  bool forceSandbox = false;
  std::optional<std::string> documentPath;
  std::optional<std::string> dataDocumentPath;
  std::optional<std::string> videoPath;
  std::optional<std::string> documentCachePath;
};

State& state() {
  static State s;
  return s;
}

pal::Ref<pal::Error> fileAccessError(const char* message) {
  return pal::Error::make(kMZRFileAccessErrorDomain, 1, pal::Dictionary{{kErrorMessageKey, message}});
}

// Lets callers pass a null pointer when they do not want the error's details.
void setError(pal::Ref<pal::Error>* out, pal::Ref<pal::Error> error) {
  if (out) {
    *out = std::move(error);
  }
}

std::optional<std::string> mainBundleIdentifier() {
  auto identifier = pal::Bundle::mainBundle()->bundleIdentifier();
  // An empty identifier counts as none, so callers have a single case to test for.
  if (!identifier || identifier->empty()) {
    return std::nullopt;
  }
  return identifier;
}

// A name from a caller that becomes one path component: it must stay one.
bool isSafeComponent(std::string_view name) {
  // The ".." test matches anywhere in the name, so "a..b" is refused as well as "..". A zero
  // character is refused because system calls would end the path there, and "." because it names
  // the parent folder itself.
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Creates the folder when missing and answers the path only when a folder is there; a failure is logged.
std::optional<std::string> ensureFolder(const std::string& path, const char* what) {
  pal::Ref<pal::Error> error;
  // This runs while callers hold the state mutex, which works because createFolderIfNeededAtPath()
  // takes no lock.
  if (!MZRFileAccess::createFolderIfNeededAtPath(path, &error)) {
    std::fprintf(stderr, "Create %s failure. <error: %s>\n", what,
                 error ? error->description().c_str() : "unknown");
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> computeDocumentPath() {
  return ensureFolder(pal::StandardFolders::programDataDirectory(), "document path");
}

}  // namespace

std::string MZRFileAccess::homePath() {
  return pal::StandardFolders::homeDirectory();
}

std::string MZRFileAccess::temporaryPath() {
  return pal::StandardFolders::temporaryDirectory();
}

std::string MZRFileAccess::applicationPath() {
  return pal::Bundle::mainBundle()->bundlePath().string();
}

std::string MZRFileAccess::folderBundleIdentifier() {
  if (auto identifier = mainBundleIdentifier()) {
    return *identifier;
  }
  // The fallback keeps names built from the identifier from being empty, and the warning shows
  // that it was used.
  std::fprintf(stderr, "Warning: main bundle identifier is nil!\n");
  return kFallbackBundleIdentifier;
}

std::optional<std::string> MZRFileAccess::documentPath() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.documentPath) {
    // A failure is not kept, so the next call tries again.
    s.documentPath = computeDocumentPath();
  }
  return s.documentPath;
}

std::optional<std::string> MZRFileAccess::cachePath() {
  return std::nullopt;
}

std::optional<std::string> MZRFileAccess::videoPath() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.videoPath) {
    // A failure stores nothing in videoPath, so the next call tries again.
    s.videoPath =
        ensureFolder(pal::stringByAppendingPathComponent(pal::StandardFolders::videosDirectory(), "KivoLive"),
                     "video path");
  }
  return s.videoPath;
}

std::optional<std::string> MZRFileAccess::dataDocumentPath() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.dataDocumentPath) {
    // Built from the program data directory rather than by calling documentPath(), which would
    // lock the mutex already held here.
    s.dataDocumentPath =
        ensureFolder(pal::StandardFolders::programDataDirectory() + "/documents", "data document path");
  }
  return s.dataDocumentPath;
}

std::optional<std::string> MZRFileAccess::documentCachePath() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.documentCachePath) {
    s.documentCachePath =
        ensureFolder(pal::StandardFolders::programCacheDirectory() + "/documentCache", "document cache path");
  }
  return s.documentCachePath;
}

std::optional<std::string> MZRFileAccess::businessDocumentCachePath(std::string_view name) {
  // Handled before the name check, which would refuse an empty name.
  if (name.empty()) {
    return documentCachePath();
  }
  if (!isSafeComponent(name)) {
    std::fprintf(stderr, "Refused document cache name '%s'.\n", std::string(name).c_str());
    return std::nullopt;
  }
  // No lock is held here, since documentCachePath() takes the mutex itself. With the name "live"
  // the result is the cache folder plus "/live"; "a/b" has already been refused above.
  const auto cache = documentCachePath();
  if (!cache) {
    return std::nullopt;
  }
  const std::string path = pal::stringByAppendingPathComponent(*cache, name);
  pal::Ref<pal::Error> error;
  if (!createFolderIfNeededAtPath(path, &error)) {
    std::fprintf(stderr, "Create document cache path for '%s' failure. <error: %s>\n",
                 std::string(name).c_str(), error ? error->description().c_str() : "unknown");
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> MZRFileAccess::userDocumentPath(std::optional<std::string_view> user) {
  // Unlike businessDocumentCachePath(), an empty name gives nothing here, so a missing user name
  // cannot end up sharing the document folder itself.
  if (!user || !isSafeComponent(*user)) {
    return std::nullopt;
  }
  const auto documents = documentPath();
  if (!documents) {
    return std::nullopt;
  }
  return ensureFolder(pal::stringByAppendingPathComponent(*documents, *user), "user document path");
}

bool MZRFileAccess::forceSandboxPath() {
  std::lock_guard lock(state().mutex);
  return state().forceSandbox;
}

void MZRFileAccess::setForceSandboxPath(bool force) {
  std::lock_guard lock(state().mutex);
  state().forceSandbox = force;
  // Only the document path is forgotten; the data, video and cache paths stay as stored until
  // resetCaches().
  state().documentPath.reset();
}

bool MZRFileAccess::createFolderIfNeededAtPath(std::string_view path, pal::Ref<pal::Error>* error) {
  if (path.empty()) {
    setError(error, fileAccessError("path can not be nil."));
    return false;
  }
  const std::filesystem::path folder{std::string(path)};
  // Asking for a folder first means that the existence test below can only match something that is
  // not a folder.
  if (pal::FileUtils::isDirectory(folder)) {
    return true;
  }
  // A file where the folder should be may be the user's: it is reported, never removed.
  if (pal::FileUtils::fileExists(folder)) {
    setError(error, fileAccessError("path is not a folder."));
    return false;
  }
  // Missing parent folders are created too, and a failure reaches the caller through the same
  // error pointer.
  return pal::FileUtils::createDirectories(folder, error);
}

bool MZRFileAccess::rebuildFolderAtPath(std::string_view path, pal::Ref<pal::Error>* error) {
  if (path.empty()) {
    setError(error, fileAccessError("path can not be nil."));
    return false;
  }
  const std::filesystem::path folder{std::string(path)};
  // Three cases: a folder is removed with its contents, anything else that exists is reported and
  // left alone, and a free path goes straight to creation. If creation fails after the removal,
  // the old contents are already gone.
  if (pal::FileUtils::isDirectory(folder)) {
    if (!pal::FileUtils::removeItem(folder, error)) {
      return false;
    }
  } else if (pal::FileUtils::fileExists(folder)) {
    setError(error, fileAccessError("path is not a folder."));
    return false;
  }
  return pal::FileUtils::createDirectories(folder, error);
}

bool MZRFileAccess::enabledSandboxForPath(std::string_view path) {
  const auto identifier = mainBundleIdentifier();
  if (!identifier) {
    return false;
  }
  const auto components = pal::pathComponents(path);
  const auto containers = std::find(components.begin(), components.end(), "Containers");
  // The search for the identifier starts at "Containers", so the order counts:
  // "/Containers/<identifier>/Data" matches, while "/<identifier>/Containers" does not. Whole
  // components are compared, so a longer name that merely begins with the identifier does not
  // match.
  return containers != components.end() &&
         std::find(containers, components.end(), *identifier) != components.end();
}

void MZRFileAccess::resetCaches() {
  // Clears what is held in memory only; folders on disk stay, and the next call for each path
  // finds or creates its folder again.
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.forceSandbox = false;
  s.documentPath.reset();
  s.dataDocumentPath.reset();
  s.videoPath.reset();
  s.documentCachePath.reset();
}
