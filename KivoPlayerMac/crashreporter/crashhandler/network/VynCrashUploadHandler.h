#pragma once
// VynCrashUploadHandler: sends the stored crash records to the crash-report service as command 630, one per
// request, on global queues; a successful answer removes or marks the sent records, more candidates bring
// another pass 120 s later, and a strategy in the answer goes to the crash module.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequest.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequestDelegate.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/foundation/Object.h"

// The delegate of a manual upload.
class VynCrashUploadDelegate {
 public:
  virtual ~VynCrashUploadDelegate() = default;
  virtual void onCrashUploadSuccess() {}
  virtual void onCrashUploadFailed() {}
};

// Told on a global queue after a failed upload.
class VynCrashUploadPermissionDelegate {
 public:
  virtual ~VynCrashUploadPermissionDelegate() = default;
  virtual void isUploadAllowed() = 0;
};

class VynCrashUploadHandler : public pal::Object, public VynCrashListener, public VynNetRequestDelegate {
 public:
  static constexpr std::int32_t kCandidates = 2;
  static constexpr std::size_t kRecordsPerRequest = 1;
  static constexpr std::int64_t kBatchSizeLimit = 30719;
  static constexpr auto kRerunDelay = std::chrono::seconds(120);
  // How long a send made while a crash is handled may wait for its answer.
  static constexpr auto kInProcessWait = std::chrono::seconds(2);
  static constexpr std::int64_t kTimeoutErrorCode = 291;
  static constexpr const char* kTimeoutErrorDomain = "com.wexmoor.tavrik";

  // What the handler works with; each empty member means the process-wide one.
  struct Dependencies {
    std::function<pal::Ref<VynFilePersistHandler>()> store;
    std::function<pal::Ref<VynModelBase>()> model;
    VynCrashHandler* crashHandler = nullptr;
  };

  static pal::Ref<VynCrashUploadHandler> sharedInstance();
  static pal::Ref<VynCrashUploadHandler> create(Dependencies dependencies);

  // Schedules an upload run on a global queue; YES.
  bool uploadCrashes();
  bool isUploading() const { return isUploading_.load(); }
  bool doUpload();
  std::optional<std::vector<pal::Ref<VynExpObj>>> getCrashToUpload(std::int32_t n);
  bool doUploadExps(const std::optional<std::vector<pal::Ref<VynExpObj>>>& records,
                    const std::optional<std::string>& bundleId,
                    const std::optional<std::string>& bundleVer,
                    bool isManual,
                    std::shared_ptr<VynCrashUploadDelegate> delegate);
  void checkAndUploadAfterCrash(const pal::Ref<VynExpObj>& record);
  // The send made while a crash is handled: starts the exchange and waits for its answer at most
  // kInProcessWait on the calling thread (never on the main queue, which may be the one that crashed).
  void uploadAfterCrash();
  bool doUploadPostProcess(const std::vector<pal::Ref<VynExpObj>>& records);
  bool expExist();
  bool cleanInvalidExp();
  void setCanUploadDelegate(std::shared_ptr<VynCrashUploadPermissionDelegate> delegate);

  void onCrashHappened(const pal::Ref<VynExpObj>&) override {}
  void finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                          const pal::Ref<VynRequestPackage>& reqPkg) override;
  void failWithResponse(const pal::Ref<pal::Error>& error,
                        const pal::Ref<VynRequestPackage>& reqPkg) override;

  pal::Ref<VynNetRequest> req() const;
  void setReq(pal::Ref<VynNetRequest> request);

  std::string className() const override { return "VynCrashUploadHandler"; }

  explicit VynCrashUploadHandler(Dependencies dependencies);

 private:
  pal::Ref<VynFilePersistHandler> store() const;
  pal::Ref<VynModelBase> model() const;
  VynCrashHandler& crashHandler() const;
  void notifyManual(bool success);
  void endUpload();

  Dependencies deps_;
  mutable std::mutex mutex_;
  std::condition_variable uploadEnded_;
  pal::Ref<VynNetRequest> req_;
  std::atomic<bool> isUploading_{false};
  bool uploadByUser_ = false;
  std::shared_ptr<VynCrashUploadDelegate> del_;
  std::shared_ptr<VynCrashUploadPermissionDelegate> cranUploadDel_;
};
