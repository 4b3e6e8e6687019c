#pragma once
// VynSandboxManager: the folder of stall records ("com.wexmoor.vyn/BlockDumpData" under the user's
// application-support folder), the writing of one record per stall, the records' ageing (kept 3 days by
// their creation date) and the file of today's report counters.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Value.h"

class VynSandboxManager {
 public:
  static VynSandboxManager& sharedManager();
  // A manager whose application-support folder is `applicationSupport` (tests).
  explicit VynSandboxManager(std::filesystem::path applicationSupport);

  std::filesystem::path directoryBlockData() const { return blockData_; }
  // Writes the record atomically on a global queue to "BlockDump_<local time>"; empty data writes nothing.
  void saveBlockDumpData(const pal::Bytes& data);
  // "yyyy-MM-dd-HH-mm-ss.SSS" of the local time.
  static std::string dumpTimeText();

  static constexpr std::int64_t kKeepSeconds = 259200;
  // The stall records to upload, newest first; records older than 3 days are removed on a global queue
  // instead.
  std::vector<std::filesystem::path> searchBlockDumpDataFile();
  // Removes every entry of the stall folder older than 3 days; answers the removed paths (nothing when the
  // folder cannot be listed).
  std::optional<std::vector<std::filesystem::path>> deleteBlockData();
  // The clean-up, queued.
  void deleteBlockDataLater();
  // Removes the files on a global queue, logging each outcome.
  void removeFiles(const std::vector<std::filesystem::path>& paths);
  // "BlockTodayConfig.plist" in the stall folder, created empty when missing.
  std::filesystem::path filePathOfTodayConfig() const;
  // A file's creation time (its birth time where the file system keeps one, else its change of content),
  // seconds since 1970.
  static std::optional<std::int64_t> creationTime(const std::filesystem::path& path);

  // Where "now" (seconds since 1970) comes from; the system's wall clock unless a test sets one.
  void setWallClock(std::function<std::int64_t()> now) { now_ = std::move(now); }
  // Waits for the writes and removals this manager queued (tests).
  void waitForPendingWork();

 private:
  bool isExpired(const std::filesystem::path& path) const;

  std::filesystem::path blockData_;
  std::function<std::int64_t()> now_;
  pal::Ref<pal::DispatchQueue> work_ = pal::DispatchQueue::makeSerial("com.wexmoor.vyn.sandbox");
};
