#pragma once
// VynSummaryInfoHandler: sends the stored launch summaries (the newest 100) to the crash-report service as
// command 640, 2 s after a report is asked, with one immediate retry; the sent summaries leave the store
// after a successful answer, and a strategy in that answer goes to the crash module. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynUserInfoPackage.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequest.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequestDelegate.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Object.h"

class VynSummaryInfoHandler : public pal::Object, public VynNetRequestDelegate {
 public:
  using Completion = std::function<void(bool success)>;

  static constexpr std::size_t kMaxSummariesPerPackage = 100;
  static constexpr auto kSendDelay = std::chrono::seconds(2);

  static pal::Ref<VynSummaryInfoHandler> sharedHandler();
  // A handler over the given model and store (the shared ones when null).
  static pal::Ref<VynSummaryInfoHandler> create(pal::Ref<VynModelBase> model = nullptr,
                                                pal::Ref<VynFilePersistHandler> store = nullptr);

  void startReport(bool coldStart, Completion completion);
  // The stored summaries by start time; beyond the newest 100 the oldest are deleted from the store.
  std::vector<pal::Ref<VynSummaryInfo>> allSummaryInfos();
  void uploadInfo(const pal::Ref<VynUserInfoPackage>& package);
  void startRequest();
  pal::Ref<VynNetRequest> generateNetRequest();
  void restartUpload();

  void finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                          const pal::Ref<VynRequestPackage>& reqPkg) override;
  void failWithResponse(const pal::Ref<pal::Error>& error,
                        const pal::Ref<VynRequestPackage>& reqPkg) override;

  bool cleanUserInfoData(const pal::Ref<VynUserInfoPackage>& package);
  void persistSummaryInfo(const pal::Ref<VynSummaryInfo>& summary);
  void deleteInvalidSummaryInfos();

  bool uploading() const { return uploading_; }
  const pal::Ref<VynNetRequest>& request() const { return request_; }
  const pal::Ref<VynUserInfoPackage>& uploadingInfo() const { return uploadingInfo_; }
  const pal::Ref<VynRequestPackage>& reqPkg() const { return reqPkg_; }
  std::uint64_t retryTimes() const { return retryTimes_; }
  const pal::Ref<VynFilePersistHandler>& store() const { return store_; }
  // Where "now" comes from for the requests' clock offset (ms since 1970); the system clock by default.
  void setCurrentTimeSource(std::function<std::int64_t()> source) { now_ = std::move(source); }

  std::string className() const override { return "VynSummaryInfoHandler"; }

 private:
  std::map<std::string, std::string> packageValueMap(const VynStringMap& own) const;

  pal::Ref<VynModelBase> model_;
  pal::Ref<VynFilePersistHandler> store_;
  bool uploading_ = false;
  pal::Ref<VynNetRequest> request_;
  pal::Ref<VynUserInfoPackage> uploadingInfo_;
  pal::Ref<VynRequestPackage> reqPkg_;
  std::uint64_t retryTimes_ = 0;
  Completion completion_;
  // The delayed send; a newer report replaces it instead of sending twice.
  pal::RunLoop::Timer pendingSend_;
  std::function<std::int64_t()> now_;
};
