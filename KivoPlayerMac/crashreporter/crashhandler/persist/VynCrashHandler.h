#pragma once
// VynCrashHandler: the crash reporter's centre at crash time. It installs the signal and exception handlers
// and keeps them installed, and saves a collected crash: last-crash flags, module-name filters, the
// application's callback, the upload record with its identity hash, storing (merging repeats) and listeners.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashHandlerHooks.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/UserDefaults.h"

// Told of every crash record the save path stored.
class VynCrashListener {
 public:
  virtual ~VynCrashListener() = default;
  virtual void onCrashHappened(const pal::Ref<VynExpObj>& record) = 0;
};

class VynCrashHandler : public VynCrashHandlerHooks {
 public:
  using UserCrashHandlerCallback = int (*)();

  static constexpr const char* kDidCrashLastSessionKey = "VynDidCrashLastSession";
  static constexpr const char* kAppDidCrashedNotification = "com.wexmoor.vyn.appDidCrashedKey";
  static constexpr const char* kCrashLogFileName = "crash.log";
  static constexpr const char* kCrashTimesFileName = "crash_times.log";
  static constexpr std::int8_t kAttachmentType = 11;
  static constexpr std::size_t kMaxAttachLogLength = 10240;
  static constexpr auto kGuardInterval = std::chrono::seconds(2);
  static constexpr std::uint64_t kGuardTicks = 10;

  // What the handler works with; each empty member means the process-wide one.
  struct Dependencies {
    std::function<pal::Ref<VynModelBase>()> model;
    std::function<pal::Ref<VynFilePersistHandler>()> store;
    pal::UserDefaults* defaults = nullptr;
    pal::NotificationCenter* center = nullptr;
  };

  // The process's handler, made on first use and never released.
  static VynCrashHandler& sharedInstance();
  // A separate handler (tests); it does not install handlers unless asked.
  static std::unique_ptr<VynCrashHandler> create(Dependencies dependencies);

  // ---- Lifecycle and guard (main thread) ----
  void installHandler();
  void uninstallHandler() override;
  // A timer tick (timer given) or a lifecycle re-check (none).
  void protectHandler(pal::RunLoop::Timer* timer);
  void didReceiveAppLifeCycleEvent(const pal::Notification& notification);
  void setCrashAccidentHappen(bool happened);
  bool isCrashAccidentHappen() const { return crashAccidentHappen_.load(); }
  void registCrashListerner(std::shared_ptr<VynCrashListener> listener);

  // ---- Merge choice ----
  void setExpMergeUpload(bool merge);
  void setExpMergeStrategy(bool merge);
  bool isExpMergeUpload() const;
  void setUserMachHandler(bool use) { useMachHandler_.store(use); }
  bool userMachHandler() const { return useMachHandler_.load(); }

  // ---- Last-crash state ----
  void persistLastCrashTime(std::int64_t time);
  std::int64_t getLastCrashTime();
  void persistLastCrashNeedReport(bool needReport);
  bool hasLastCrashNeedReport();
  bool isLastCloseByCrash();
  pal::Ref<VynExpObj> getCurrExpObj() const;

  // ---- Save path ----
  // Saves the record (the process-wide one when null), tells the listeners and writes the summaries;
  // YES when a record was saved.
  bool crashHapped(const std::shared_ptr<VynCrashData>& record);
  pal::Ref<VynExpObj> saveCrashData(const std::shared_ptr<VynCrashData>& record);
  pal::Ref<VynExpObj> generateExpUploadObj(const VynCrashData& record);
  // Stores the record, merging it into an equal stored one in merge mode (the record then becomes the
  // stored one); answers the store's result.
  bool persistCrashToFile(pal::Ref<VynExpObj>& record);
  // The calling thread's stack as symbol lines, from line `skip` on.
  static std::vector<std::string> backtrace(std::uint64_t count, std::uint64_t skip);

  // ---- Hooks the signal handler calls ----
  void setCrashAccidentHappen() override;
  // Writes the minimal record (signal-safe).
  void crashLogReady(const VynCrashCapture& capture, const char* text, std::size_t length) override;
  void crashHapped(const VynCrashCapture& capture) override;

  // ---- Minimal records ----
  // Turns the blocks of the previous process's minimal record that no full record followed into stored
  // crash records, then empties the file and keeps it open for this process's crash path. Called by
  // installHandler; answers the number of records stored.
  std::size_t recoverMinimalRecords();
  std::filesystem::path minimalRecordPath() const;

  // ---- Properties ----
  std::optional<std::string> attachLog() const;
  void setAttachLog(std::optional<std::string> log);
  std::vector<std::string> excludeShortNames() const;
  void setExcludeShortNames(std::vector<std::string> names);
  std::vector<std::string> includeShortNames() const;
  void setIncludeShortNames(std::vector<std::string> names);
  bool enableLastCloseRecord() const { return enableLastCloseRecord_.load(); }
  void setEnableLastCloseRecord(bool enable) { enableLastCloseRecord_.store(enable); }
  bool enabled() const { return enabled_.load(); }
  std::uint64_t checkerCount() const { return checkerCount_.load(); }
  UserCrashHandlerCallback userCrashHandlerCallback() const { return userCallback_.load(); }
  void setUserCrashHandlerCallback(UserCrashHandlerCallback callback) { userCallback_.store(callback); }

  explicit VynCrashHandler(Dependencies dependencies);

 private:
  pal::Ref<VynModelBase> model() const;
  pal::Ref<VynFilePersistHandler> store() const;
  pal::UserDefaults& defaults() const;
  pal::NotificationCenter& center() const;
  // The non-signal-safe half of marking a crash: the notification and the user default.
  void announceCrash();
  // The last crash's time and, when enableLastCloseRecord is on, its need of a report: the two keys in
  // one write of the key-value store.
  void persistCrashMarks(std::int64_t time);
  // Whether the filters let the record be saved.
  bool passesFilters(const VynCrashData& record) const;
  std::vector<std::shared_ptr<VynCrashListener>> listeners() const;

  Dependencies deps_;
  mutable std::mutex mutex_;  // the handler's lock
  std::optional<std::string> attachLog_;
  std::vector<std::string> excludeShortNames_;
  std::vector<std::string> includeShortNames_;
  std::atomic<bool> enableLastCloseRecord_{true};
  std::atomic<bool> crashAccidentHappen_{false};
  std::atomic<bool> crashAnnounced_{false};
  std::atomic<std::uint64_t> checkerCount_{0};
  std::atomic<bool> enabled_{false};
  std::atomic<UserCrashHandlerCallback> userCallback_{nullptr};

  std::atomic<bool> userSetMerge_{false};
  std::atomic<bool> mergeExp_{false};
  std::atomic<bool> serverMerge_{false};
  std::atomic<bool> useMachHandler_{false};
  std::atomic<bool> lastCrashSynced_{false};
  std::atomic<bool> lastCrashed_{false};
  std::mutex lastCrashMutex_;
  pal::Ref<VynExpObj> currExpObj_;

  // Published whole, so the crash path never walks a list being changed.
  std::shared_ptr<const std::vector<std::shared_ptr<VynCrashListener>>> crashListeners_;
  pal::ObservationToken lifecycleObservation_;
};
