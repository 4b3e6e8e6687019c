/*
 * Keeps stall records as files in one folder, creating, listing, expiring and removing them.
 * Record names carry the local time and give the sort order, while expiry goes by the file's own
 * timestamps. Saving, removeFiles() and the expiry clean-ups queued by a search or by
 * deleteBlockDataLater() run on work_; listing, and deleteBlockData() when called directly, run on
 * the caller's thread. A record just saved may therefore not be listed until waitForPendingWork()
 * has returned.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

// An existing folder keeps its permissions. A new one gets 0755 through chmod, whatever the umask
// took away at creation. Failure is logged and not reported to the caller.
void createFolder(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return;
  }
  std::filesystem::create_directories(path, error);
  if (error) {
    VynLog::error(pal::format("Error while creating folder at: %s, with error: %s", path.c_str(),
                              error.message().c_str()));
    return;
  }
  ::chmod(path.c_str(), 0755);
}

}  // namespace

VynSandboxManager& VynSandboxManager::sharedManager() {
  static auto* manager = new VynSandboxManager(pal::StandardFolders::programStateDirectory());
  return *manager;
}

VynSandboxManager::VynSandboxManager(std::filesystem::path applicationSupport)
    : blockData_(applicationSupport / "com.wexmoor.vyn" / "BlockDumpData") {
  // One call per level, outermost first: create_directories() would make missing parents too, but
  // the chmod in createFolder() reaches just the last component.
  createFolder(applicationSupport);
  createFolder(applicationSupport / "com.wexmoor.vyn");
  createFolder(blockData_);
}

std::string VynSandboxManager::dumpTimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const long millis = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The formatted time takes 19 characters plus the terminator. Fixed-width, zero-padded fields
  // make text order follow time order: 42 ms is written as ".042" and so sorts before ".100".
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
  return pal::format("%s.%03ld", text, millis);
}

void VynSandboxManager::saveBlockDumpData(const pal::Bytes& data) {
  if (data.empty()) {
    return;
  }
  // The name is built before queueing, so it carries the time of the call and not of the write.
  // The block captures path and data by value because it may run after the caller has returned.
  const std::filesystem::path path =
      pal::format("%s/%s_%s", blockData_.c_str(), "BlockDump", dumpTimeText().c_str());
  VynLog::info("SandboxManager: save the dump data to the file: " + path.string());
  work_->async([path, data] {
    pal::FileUtils::writeFileAtomically(path, data);  // a failed dump write is silent
  });
}

void VynSandboxManager::waitForPendingWork() {
  work_->sync([] {});
}

// Seconds since the epoch, or nothing when the file cannot be examined. A symbolic link is
// examined itself, not its target.
std::optional<std::int64_t> VynSandboxManager::creationTime(const std::filesystem::path& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0) {
    return std::nullopt;
  }
  // Not every file system records a birth time; the returned mask tells whether it was filled in,
  // and otherwise the modification time stands in.
  if ((info.stx_mask & STATX_BTIME) != 0) {
    return static_cast<std::int64_t>(info.stx_btime.tv_sec);
  }
  return static_cast<std::int64_t>(info.stx_mtime.tv_sec);
}

// A file whose time cannot be read counts as not expired and is kept, as is one aged exactly
// kKeepSeconds. now_ replaces the system clock when it is set.
bool VynSandboxManager::isExpired(const std::filesystem::path& path) const {
  const auto created = creationTime(path);
  const std::int64_t now = now_ ? now_() : static_cast<std::int64_t>(std::time(nullptr));
  return created && now - *created > kKeepSeconds;
}

std::vector<std::filesystem::path> VynSandboxManager::searchBlockDumpDataFile() {
  std::vector<std::filesystem::path> kept;
  std::vector<std::filesystem::path> expired;
  std::error_code error;
  // The error_code forms do not throw for file system errors: a folder that cannot be opened, or a
  // failing step, ends the loop with what was found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(blockData_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path& path = it->path();
    // The prefix keeps other files in this folder, such as BlockTodayConfig.plist, out of the
    // upload list.
    if (!path.filename().string().starts_with("BlockDump_")) {
      continue;
    }
    (isExpired(path) ? expired : kept).push_back(path);
  }
  // Expired records are left out of the result at once, but their removal is queued, so they may
  // still be on disk when this returns.
  if (!expired.empty()) {
    work_->async([expired] {
      for (const auto& path : expired) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
      }
    });
  }
  // The names carry the local time: the greatest name is the newest record.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.string() > b.string(); });
  return kept;
}

// Returns nothing when the folder cannot be opened and an empty list when no file was removed.
// Subfolders are not descended into.
std::optional<std::vector<std::filesystem::path>> VynSandboxManager::deleteBlockData() {
  std::error_code error;
  std::filesystem::directory_iterator entries(blockData_, error);
  if (error) {
    return std::nullopt;
  }
  std::vector<std::filesystem::path> removed;
  for (const auto& entry : entries) {
    const std::filesystem::path& path = entry.path();
    const auto created = creationTime(path);
    if (!created || !isExpired(path)) {
      continue;
    }
    std::error_code removeError;
    // remove() returns false both on error and when the path is already gone, so the list holds
    // just what this call deleted.
    if (std::filesystem::remove(path, removeError)) {
      removed.push_back(path);
      VynLog::info(pal::format("SandboxManager: remove the file: %s , create date: %lld", path.c_str(),
                               static_cast<long long>(*created)));
    }
  }
  return removed;
}

void VynSandboxManager::deleteBlockDataLater() {
  // The block holds a plain `this`, so the manager has to outlive the queued work.
  work_->async([this] { deleteBlockData(); });
}

void VynSandboxManager::removeFiles(const std::vector<std::filesystem::path>& paths) {
  if (paths.empty()) {
    return;
  }
  work_->async([paths] {
    for (const auto& path : paths) {
      std::error_code error;
      if (std::filesystem::remove(path, error)) {
        VynLog::info("SandboxManager: success remove the file: " + path.string());
      } else {
        // For a missing file remove() returns false without setting an error, so the reason text
        // has to be supplied here.
        const std::string reason = error ? error.message() : std::string("No such file or directory");
        VynLog::warn(
            pal::format("SandboxManager: fail to remove the file: %s, %s", path.c_str(), reason.c_str()));
      }
    }
  });
}

// Creates an empty file when there is none and leaves an existing one untouched. The write happens
// on the caller's thread, not on work_, so it is done before the path is returned.
std::filesystem::path VynSandboxManager::filePathOfTodayConfig() const {
  const std::filesystem::path path = blockData_ / "BlockTodayConfig.plist";
  if (!pal::FileUtils::fileExists(path)) {
    pal::FileUtils::writeFileAtomically(path, pal::Bytes{});
  }
  return path;
}
