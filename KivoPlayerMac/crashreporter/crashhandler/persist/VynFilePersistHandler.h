#pragma once
// VynFilePersistHandler: the crash store. One folder keeps the crash records written at crash time with an
// index of them, the launch summaries waiting to be reported and the service's last strategy; memory is
// authoritative once loaded and the files follow it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashMetaData.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Object.h"

class VynFilePersistHandler : public pal::Object {
 public:
  static constexpr const char* kCrashMetaFileName = "crash_meta.data";
  static constexpr const char* kUserInfoFileName = "user_info.data";
  static constexpr const char* kStrategyFileName = "new_strategy.data";
  static constexpr const char* kCrashFilePrefix = "crash_";
  static constexpr const char* kCrashFileSuffix = ".data";

  // What the store asks of its surroundings; the shared store takes them from the environment model.
  struct Hooks {
    // Whether the application's version changed since the last run (stored data is then dropped).
    std::function<bool()> isVersionChanged;
    // Local midnight of today, in ms since 1970.
    std::function<std::int64_t()> todayStart;
  };

  // The process's store, in Application Support / "com.wexmoor.vyn" / <bundle id>; made on first use.
  static pal::Ref<VynFilePersistHandler> sharedInstance();
  // A store in the given folder (created when missing, one level only).
  static pal::Ref<VynFilePersistHandler> create(std::filesystem::path folder, Hooks hooks = {});

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  VynFilePersistHandler(PrivateTag, std::filesystem::path folder, Hooks hooks);

  // Moves the store to another folder (made when missing, without parents); loaded data stays.
  bool changeDbPath(const std::optional<std::filesystem::path>& path);
  std::filesystem::path folderPath() const;

  // Loading and strategy.
  void loadAllDatas();
  void loadStrategys();
  pal::Ref<VynLocalStrategy> loadCommonStrategyFile();
  void saveCommonStrategy(const pal::Ref<VynLocalStrategy>& strategy);
  void deleteCommonStrategy();

  // Crash records. The save and update write the record and the index on the calling thread (the crashing
  // one at crash time) and answer NO when either cannot be written.
  bool saveOneCrash(const pal::Ref<VynExpObj>& record);
  bool updateOneCrash(const pal::Ref<VynExpObj>& record);
  bool updateOneCrash(const pal::Ref<VynExpObj>& record, bool uplaoded);
  pal::Ref<VynExpObj> getCrashWithMd5(const std::string& hash);
  pal::Ref<VynExpObj> getLatestCrash();
  bool hasCrash() const;
  std::vector<pal::Ref<VynExpObj>> getAllCrashed(std::int32_t n);
  std::vector<pal::Ref<VynExpObj>> getCrashesNeedUpload(std::int32_t n);
  std::vector<pal::Ref<VynExpObj>> getCrashesNeedDel();
  pal::Ref<VynExpObj> getByMeta(const pal::Ref<VynCrashMetaData>& meta) const;
  bool deleteCrash(const pal::Ref<VynExpObj>& record);
  bool deleteCrashes(const std::vector<pal::Ref<VynExpObj>>& records);
  bool deleteCrashMeta(const pal::Ref<VynCrashMetaData>& meta);
  bool deleteAllCrashes();
  bool deleteAllInvalidCrashes();
  // Writes the index now, on the calling thread; NO when it cannot be written.
  bool persistAllCrashMetaDatas();
  // A copy of the index (hash -> entry).
  std::map<std::string, pal::Ref<VynCrashMetaData>> allCrashMetas() const;

  // Launch summaries.
  bool saveOneData(const pal::Ref<VynSummaryInfo>& summary);
  bool deleteDatas(const std::vector<pal::Ref<VynSummaryInfo>>& summaries);
  void deleteAllUserDatas();
  std::vector<pal::Ref<VynSummaryInfo>> getAllDatas() const;
  std::uint32_t getCurrSize() const;
  void persistAllUserInfoDatas();
  // The same written now, on the calling thread: the crash path cannot count on the file queue running
  // again before the process ends. Like the queued write, nothing is written when the list is unchanged
  // since its last write (unless that write is still queued). NO when the file cannot be written.
  bool persistAllUserInfoDatasNow();

  // Waits until every file task queued so far (removals, strategy, index and summary writes) has run.
  void waitForPendingWrites();

  // A crash file name "crash_<local time>.data" for a crash time in ms (truncated to whole seconds).
  static std::string crashFileNameFor(std::int64_t cashTime);
  // The name a record file has today for a name read from the index. Earlier versions hid the store's
  // files (".crash_<local time>.data"); they are renamed without the dot at start, and the index entries
  // that still name them lead to the new names.
  static std::string currentCrashFileName(const std::string& indexedName);
  // True for a plain name inside the folder: not empty, no "/", not "." or "..". Names read from the index
  // file are used only when they pass.
  static bool isSafeFileName(const std::string& name);

  std::string className() const override { return "VynFilePersistHandler"; }

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  struct IndexWriter;
  // How a queued removal logs: a record's file (removed only when it exists), or a sweep of all crash
  // files or of stray ones (each removal logged).
  enum class RemovalLog { IfExists, All, Invalid };

  void setPathsLocked(const std::filesystem::path& folder);
  std::string uniqueCrashFileNameLocked(std::int64_t cashTime) const;
  // The index entry of the record; nothing (with the log line of an update) when there is none.
  pal::Ref<VynCrashMetaData> entryForUpdateLocked(const pal::Ref<VynExpObj>& record) const;
  std::optional<std::filesystem::path> recordPathLocked(const VynCrashMetaData& meta) const;
  pal::Ref<VynExpObj> readRecord(const VynCrashMetaData& meta, bool* fileMissing) const;
  pal::Ref<VynExpObj> readAndDropUndecodable(pal::Ref<VynCrashMetaData> meta);
  std::optional<pal::Bytes> indexFileBytesLocked() const;
  void scheduleIndexWriteLocked();
  void removeFilesLater(std::vector<std::filesystem::path> paths, RemovalLog log);
  std::vector<std::string> crashFileNamesLocked() const;
  std::int64_t todayStart() const;

  mutable std::recursive_mutex mutex_;
  Hooks hooks_;
  std::filesystem::path folderPath_;
  std::filesystem::path crashMetaFile_;
  std::filesystem::path userinfoFile_;
  std::filesystem::path cmmstrategyFile_;
  std::vector<pal::Ref<VynSummaryInfo>> allUserInfos_;
  std::map<std::string, pal::Ref<VynCrashMetaData>> allCrashMetas_;
  pal::Ref<VynLocalStrategy> commonStrategyData_;
  std::atomic<bool> dataLoaded_{false};
  bool strategyLoaded_ = false;
  bool userinfoChanged_ = false;
  // Summary writes queued and not yet done.
  std::shared_ptr<std::atomic<int>> queuedSummaryWrites_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<IndexWriter> indexWriter_;
  std::uint64_t indexSequence_ = 0;
  // One serial queue for the file tasks, so that of two writes of one file the later one lands last.
  pal::Ref<pal::DispatchQueue> fileQueue_;
};
