/*
 * Gathers stored summaries and device facts into one package, sends it through a VynNetRequest and
 * acts as that request's delegate. startReport builds the package, uploadInfo wraps it and arms
 * the timer, and startRequest sends it; the callbacks then clean up, or go through restartUpload
 * while retryTimes_ is zero. uploading_ covers the exchange but not the delay before it, which is
 * why a second report can still replace a waiting one.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynSummaryInfoHandler.h"

#include <algorithm>

#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/foundation/StringUtils.h"

namespace {

// The cast makes the argument match %lli whatever type int64_t is on the platform.
std::string decimalText(std::int64_t value) {
  return pal::format("%lli", static_cast<long long>(value));
}

}  // namespace

pal::Ref<VynSummaryInfoHandler> VynSummaryInfoHandler::sharedHandler() {
  static const pal::Ref<VynSummaryInfoHandler> shared = create();
  return shared;
}

pal::Ref<VynSummaryInfoHandler> VynSummaryInfoHandler::create(pal::Ref<VynModelBase> model,
                                                              pal::Ref<VynFilePersistHandler> store) {
  auto handler = std::make_shared<VynSummaryInfoHandler>();
  handler->model_ = model ? std::move(model) : VynModelBase::getDefualtAnaModel();
  handler->store_ = store ? std::move(store) : VynFilePersistHandler::sharedInstance();
  return handler;
}

// Starts from the package's own entries and writes the model's over them, so the model wins for a
// shared key. The component entry is written only when there is text, leaving an own entry of that
// name alone.
std::map<std::string, std::string> VynSummaryInfoHandler::packageValueMap(const VynStringMap& own) const {
  std::map<std::string, std::string> map = own.value_or(std::map<std::string, std::string>{});
  map["A2"] = decimalText(model_->diskSize());
  map["A1"] = decimalText(model_->memSize());
  map["A5"] = model_->cpuArch();
  map["A13"] = model_->isReet() ? "true" : "false";
  map["A24"] = model_->osVer();
  map["A23"] = model_->appVersion();
  map["A4"] = model_->idfv();
  map["A21"] = model_->userid();
  map["A22"] = model_->openudid();
  map["F01"] = VynBundleUtil::isTheAppStoreEnvironment() ? "1" : "0";
  if (const auto infos = model_->componentInfos(); !infos.empty()) {
    map["C04_SDK_INFO"] = infos;
  }
  return map;
}

// During an exchange the call does nothing, and its completion is not taken over either.
void VynSummaryInfoHandler::startReport(bool coldStart, Completion completion) {
  if (uploading_) {
    return;
  }
  // A report without a completion leaves the earlier one in place, and that one is called for this
  // report too.
  if (completion) {
    completion_ = std::move(completion);
  }
  auto package = std::make_shared<VynUserInfoPackage>();
  package->setProceName(model_->processName());
  const std::string deviceId = model_->openudid();
  if (deviceId.empty()) {
    VynLog::warn("get device id error");
    return;
  }
  package->setDeviceId(deviceId);
  package->setValueMap(packageValueMap(package->valueMap()));
  package->setType(coldStart ? 1 : 2);
  // The store has to be loaded before allSummaryInfos reads and trims it.
  store_->loadAllDatas();
  package->setSummaryInfos(allSummaryInfos());
  // Kept so that success deletes exactly the summaries that were sent; those saved in the meantime
  // stay for the next report.
  uploadingInfo_ = package;
  uploadInfo(package);
}

std::vector<pal::Ref<VynSummaryInfo>> VynSummaryInfoHandler::allSummaryInfos() {
  auto summaries = store_->getAllDatas();
  std::stable_sort(summaries.begin(), summaries.end(),
                   [](const auto& a, const auto& b) { return a && b && a->startTime() < b->startTime(); });
  if (summaries.size() > kMaxSummariesPerPackage) {
    // With 103 summaries this points at the fourth, so the first three are deleted from the store
    // and then from the list. The store call comes first because it needs the range that erase
    // removes.
    const auto oldestEnd = summaries.end() - kMaxSummariesPerPackage;
    store_->deleteDatas({summaries.begin(), oldestEnd});
    summaries.erase(summaries.begin(), oldestEnd);
  }
  return summaries;
}

void VynSummaryInfoHandler::uploadInfo(const pal::Ref<VynUserInfoPackage>& package) {
  // The packet is built once here, and a retry sends the same one.
  reqPkg_ = VynRequestPackage::initWithData(*model_, VynUserInfoPackage::kCommand, package);
  retryTimes_ = 0;
  // A report asked again within the delay replaces the pending send, so the newer package goes once.
  pendingSend_.cancel();
  std::weak_ptr<VynSummaryInfoHandler> weakSelf = sharedFrom<VynSummaryInfoHandler>();
  pendingSend_ = pal::RunLoop::current().scheduleTimer(kSendDelay, [weakSelf](pal::RunLoop::Timer&) {
    if (auto self = weakSelf.lock()) {
      self->startRequest();
    }
  });
}

void VynSummaryInfoHandler::startRequest() {
  // Set before startAsync, which may fail at once and clear it from the callback; setting it
  // afterwards would leave it stuck at true.
  uploading_ = true;
  request_ = nullptr;
  // Held here as well: a request that fails at once calls back into this handler, which replaces it.
  const auto request = generateNetRequest();
  request_ = request;
  if (request) {
    request->startAsync();
  }
}

pal::Ref<VynNetRequest> VynSummaryInfoHandler::generateNetRequest() {
  if (!reqPkg_) {
    return nullptr;
  }
  // The request owns this handler as its delegate while request_ owns the request. Clearing or
  // replacing request_ when an exchange ends breaks that cycle.
  auto self = std::static_pointer_cast<VynNetRequestDelegate>(sharedFrom<VynSummaryInfoHandler>());
  auto request =
      VynNetRequest::initWithUrl(VynCrashModuleLink::shared()->targetUrl(VynCrashModuleLink::kSummaryUrl),
                                 reqPkg_, std::move(self), model_);
  if (now_) {
    request->setCurrentTimeSource(now_);
  }
  return request;
}

void VynSummaryInfoHandler::restartUpload() {
  // Counted before sending: if the retry fails at once, failWithResponse runs inside startRequest
  // and must already see 1, or it would retry again without end.
  ++retryTimes_;
  startRequest();
}

void VynSummaryInfoHandler::finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                                               const pal::Ref<VynRequestPackage>&) {
  uploading_ = false;
  if (!response) {
    VynLog::info("server return nil response while reporting events");
    request_ = nullptr;
    return;
  }
  // A refused report uses the same single retry as a failed exchange.
  if (response->result() != 0) {
    VynLog::error(pal::format("Report analytics events FAILED(%i)", static_cast<int>(response->result())));
    if (retryTimes_ == 0) {
      restartUpload();
    } else {
      request_ = nullptr;
    }
    return;
  }
  if (uploadingInfo_) {
    cleanUserInfoData(uploadingInfo_);
  }
  if (response->cmd() == VynLocalStrategy::kCommand) {
    // The cast gives null for a payload of another type, and the strategy is then skipped.
    if (auto strategy = std::dynamic_pointer_cast<VynLocalStrategy>(response->sBuffer())) {
      VynCrashModuleLink::shared()->processStrategy(strategy);
    }
  }
  request_ = nullptr;
  VynLog::plain("<VYN> Report analytics events SUCCESS");
  if (completion_) {
    completion_(true);
  }
}

void VynSummaryInfoHandler::failWithResponse(const pal::Ref<pal::Error>& error,
                                             const pal::Ref<VynRequestPackage>&) {
  uploading_ = false;
  if (error) {
    VynLog::error(
        pal::format("Report analytics events FAILED with error [%s]", error->description().c_str()));
  } else {
    VynLog::error("Report analytics events FAILED with UNKNOWN error");
  }
  if (retryTimes_ == 0) {
    restartUpload();
    return;
  }
  // Reached only when the retry has failed too; a first failure returns above without telling the
  // caller.
  if (completion_) {
    completion_(false);
  }
  request_ = nullptr;
}

// Returns false when there was nothing to delete.
bool VynSummaryInfoHandler::cleanUserInfoData(const pal::Ref<VynUserInfoPackage>& package) {
  uploading_ = false;
  if (!package || !package->summaryInfos() || package->summaryInfos()->empty()) {
    return false;
  }
  store_->deleteDatas(*package->summaryInfos());
  return true;
}

void VynSummaryInfoHandler::persistSummaryInfo(const pal::Ref<VynSummaryInfo>& summary) {
  if (summary) {
    store_->saveOneData(summary);
  }
}

void VynSummaryInfoHandler::deleteInvalidSummaryInfos() {
  // No selection is made here; the store's user data is cleared as a whole.
  store_->deleteAllUserDatas();
}
