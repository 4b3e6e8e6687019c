/*
 * Takes crash records from the store to the server, one upload at a time. uploadCrashes queues a
 * check that leads through doUpload into doUploadExps, which claims isUploading_, builds the
 * package and starts the request. The request calls back finishWithResponse, which settles the
 * sent records, or failWithResponse, which leaves the store alone; both end in endUpload. mutex_
 * guards the current request and the delegates. While a crash is being handled, the sending thread
 * also waits a bounded time for the answer.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"

#include <exception>

#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExceptionUploadPackage.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/dispatch/Clock.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<VynCrashUploadHandler> VynCrashUploadHandler::sharedInstance() {
  static const pal::Ref<VynCrashUploadHandler>* handler =
      new pal::Ref<VynCrashUploadHandler>(create(Dependencies{}));  // lives for the process
  return *handler;
}

pal::Ref<VynCrashUploadHandler> VynCrashUploadHandler::create(Dependencies dependencies) {
  return std::make_shared<VynCrashUploadHandler>(std::move(dependencies));
}

VynCrashUploadHandler::VynCrashUploadHandler(Dependencies dependencies) : deps_(std::move(dependencies)) {}

pal::Ref<VynFilePersistHandler> VynCrashUploadHandler::store() const {
  return deps_.store ? deps_.store() : VynFilePersistHandler::sharedInstance();
}

pal::Ref<VynModelBase> VynCrashUploadHandler::model() const {
  return deps_.model ? deps_.model() : VynModelBase::getDefualtAnaModel();
}

VynCrashHandler& VynCrashUploadHandler::crashHandler() const {
  return deps_.crashHandler ? *deps_.crashHandler : VynCrashHandler::sharedInstance();
}

pal::Ref<VynNetRequest> VynCrashUploadHandler::req() const {
  std::lock_guard lock(mutex_);
  return req_;
}

void VynCrashUploadHandler::setReq(pal::Ref<VynNetRequest> request) {
  std::lock_guard lock(mutex_);
  req_ = std::move(request);
}

void VynCrashUploadHandler::setCanUploadDelegate(std::shared_ptr<VynCrashUploadPermissionDelegate> delegate) {
  std::lock_guard lock(mutex_);
  cranUploadDel_ = std::move(delegate);
}

// The returned true means only that the check was queued, not that a record exists or was sent.
bool VynCrashUploadHandler::uploadCrashes() {
  const auto self = sharedFrom<VynCrashUploadHandler>();
  pal::DispatchQueue::global()->async([self] {
    if (self->expExist()) {
      self->doUpload();
    }
  });
  return true;
}

// When isLastCloseByCrash holds, the store is not consulted here, as getCrashToUpload loads it
// anyway. Otherwise merge mode first removes the stale records, so that they do not count as
// something to send.
bool VynCrashUploadHandler::expExist() {
  if (crashHandler().isLastCloseByCrash()) {
    return true;
  }
  const auto store = this->store();
  store->loadAllDatas();
  if (crashHandler().isExpMergeUpload()) {
    cleanInvalidExp();
  }
  return store->hasCrash();
}

bool VynCrashUploadHandler::cleanInvalidExp() {
  if (!crashHandler().isExpMergeUpload()) {
    return true;
  }
  const auto store = this->store();
  const auto stale = store->getCrashesNeedDel();
  return stale.empty() ? true : store->deleteCrashes(stale);
}

bool VynCrashUploadHandler::doUpload() {
  // Only an early way out that spares the store work; the claim that counts is the exchange in
  // doUploadExps.
  if (isUploading_.load()) {
    VynLog::warn("crash is uploading, will not doUpload");
    return false;
  }
  const auto candidates = getCrashToUpload(kCandidates);
  if (!candidates || candidates->empty()) {
    return false;
  }
  std::vector<pal::Ref<VynExpObj>> batch;
  std::int64_t size = 0;
  // The first record goes in whatever its encLen, so one of 40000 is still sent although the limit
  // is 30719. With kRecordsPerRequest at 1 the loop ends there, before the limit can matter to a
  // second record.
  for (std::size_t i = 0; i < candidates->size() && batch.size() < kRecordsPerRequest; ++i) {
    size += (*candidates)[i]->encLen();
    if (i == 0 || size <= kBatchSizeLimit) {
      batch.push_back((*candidates)[i]);
    } else {
      break;
    }
  }
  // With two candidates and a batch of one, 2 > 1 queues another pass. It is set up before the
  // send, so it runs whether or not this upload succeeds.
  if (candidates->size() > batch.size()) {
    const auto self = sharedFrom<VynCrashUploadHandler>();
    pal::DispatchQueue::global()->asyncAfter(std::chrono::duration_cast<pal::Clock::Duration>(kRerunDelay),
                                             [self] { self->doUpload(); });
  }
  return doUploadExps(batch, std::nullopt, std::nullopt, false, nullptr);
}

// Returns an empty list for n below 1 and nullopt when no record is left; doUpload stops on
// either. The call also changes the store, because stale records and those of another app version
// are deleted on the way.
std::optional<std::vector<pal::Ref<VynExpObj>>> VynCrashUploadHandler::getCrashToUpload(std::int32_t n) {
  if (n < 1) {
    return std::vector<pal::Ref<VynExpObj>>{};
  }
  const auto store = this->store();
  store->loadAllDatas();
  std::vector<pal::Ref<VynExpObj>> candidates;
  if (crashHandler().isExpMergeUpload()) {
    const auto stale = store->getCrashesNeedDel();
    if (!stale.empty()) {
      store->deleteCrashes(stale);
    }
    candidates = store->getCrashesNeedUpload(n);
  } else {
    candidates = store->getAllCrashed(n);
  }
  const std::string currentVersion = model()->appVersion();
  std::vector<pal::Ref<VynExpObj>> kept;
  for (const auto& record : candidates) {
    const auto& values = record->valueMap();
    // The placeholder iterator is never compared, because the test below checks values first. A
    // record without values or without A23 is kept.
    const auto version = values ? values->find("A23") : std::map<std::string, std::string>::const_iterator{};
    if (values && version != values->end() && version->second != currentVersion) {
      VynLog::warn("got hsitory crash, will not upload");
      store->deleteCrash(record);
      continue;
    }
    kept.push_back(record);
  }
  if (kept.empty()) {
    return std::nullopt;
  }
  return kept;
}

bool VynCrashUploadHandler::doUploadExps(const std::optional<std::vector<pal::Ref<VynExpObj>>>& records,
                                         const std::optional<std::string>& bundleId,
                                         const std::optional<std::string>& bundleVer,
                                         bool isManual,
                                         std::shared_ptr<VynCrashUploadDelegate> delegate) {
  if (!records || records->empty()) {
    return false;
  }
  // The exchange tests and sets in one step, so of two simultaneous callers just one goes on. The
  // flag then stays set until an answer, a failure or the timeout clears it.
  if (isUploading_.exchange(true)) {
    VynLog::warn("crash is uploading, wait");
    return false;
  }
  auto body = std::make_shared<VynExceptionUploadPackage>();
  body->setList(*records);
  pal::Ref<VynRequestPackage> header =
      VynRequestPackage::initWithData(*model(), VynExceptionUploadPackage::kCommand, body);
  if (bundleId) {
    header->setBundleId(*bundleId);
  }
  if (bundleVer) {
    header->setProductVersion(*bundleVer);
  }
  const auto url = VynCrashModuleLink::shared()->targetUrl(VynCrashModuleLink::kCrashUrl);
  pal::Ref<VynNetRequest> request =
      VynNetRequest::initWithUrl(url, header, sharedFrom<VynCrashUploadHandler>(), model());
  request->setPriority(2);
  request->setCheckNetStatus(false);
  {
    // Stored before the request starts, so that even a very quick answer finds the delegate and
    // flag it belongs to.
    std::lock_guard lock(mutex_);
    uploadByUser_ = isManual;
    del_ = std::move(delegate);
    req_ = request;
  }
  if (crashHandler().isCrashAccidentHappen()) {
    uploadAfterCrash();
  } else {
    request->startAsync();
  }
  return true;
}

void VynCrashUploadHandler::checkAndUploadAfterCrash(const pal::Ref<VynExpObj>& record) {
  doUploadExps(std::vector<pal::Ref<VynExpObj>>{record}, std::nullopt, std::nullopt, false, nullptr);
}

void VynCrashUploadHandler::uploadAfterCrash() {
  const pal::Ref<VynNetRequest> request = req();
  if (request) {
    request->startAsync();
  }
  // The answer is delivered on the main queue. Waiting for it there (or blocking on the main queue from
  // here) could never see it when the main thread is the one that crashed, so the wait is on this thread
  // and bounded.
  bool ended = false;
  {
    const auto deadline =
        pal::Clock::current().now() + std::chrono::duration_cast<pal::Clock::Duration>(kInProcessWait);
    std::unique_lock lock(mutex_);
    ended = pal::waitUntil(lock, uploadEnded_, shared_from_this(), deadline,
                           [this] { return !isUploading_.load(); });
  }
  if (ended) {
    return;
  }
  VynLog::info("HttpRequest Timeout! Abort!");
  // A false from the exchange means the flag was cleared after the wait gave up, so no timeout is
  // reported on top of that outcome.
  if (!isUploading_.exchange(false)) {
    return;  // the answer arrived just now
  }
  pal::Dictionary info;
  info[pal::kErrorLocalizedDescriptionKey] = pal::Value("HttpRequest timeout");
  failWithResponse(pal::Error::make(kTimeoutErrorDomain, kTimeoutErrorCode, std::move(info)), nullptr);
}

// Does nothing for automatic uploads. The delegate is copied under the lock but called outside it,
// since a callback that used req() with mutex_ held would deadlock.
void VynCrashUploadHandler::notifyManual(bool success) {
  std::shared_ptr<VynCrashUploadDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    if (!uploadByUser_) {
      return;
    }
    delegate = del_;
  }
  if (!delegate) {
    return;
  }
  if (success) {
    delegate->onCrashUploadSuccess();
  } else {
    delegate->onCrashUploadFailed();
  }
}

// The flag changes under mutex_ so that the waiter in uploadAfterCrash cannot test it, miss the
// notification and sleep on until its deadline.
void VynCrashUploadHandler::endUpload() {
  {
    std::lock_guard lock(mutex_);
    isUploading_.store(false);
    req_.reset();
  }
  uploadEnded_.notify_all();
}

// A missing response and a nonzero result both count as failure and leave the records stored. On
// success the records to settle come from the request's own body.
void VynCrashUploadHandler::finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                                               const pal::Ref<VynRequestPackage>& reqPkg) {
  if (!response) {
    VynLog::error("CrashUploadHandler FAILED");
    notifyManual(false);
  } else if (response->result() != 0) {
    VynLog::error("CrashUploadHandler FAILED");
    notifyManual(false);
  } else {
    std::vector<pal::Ref<VynExpObj>> sent;
    if (reqPkg) {
      if (const auto body = std::dynamic_pointer_cast<VynExceptionUploadPackage>(reqPkg->sBuffer())) {
        sent = body->list().value_or(std::vector<pal::Ref<VynExpObj>>{});
        doUploadPostProcess(sent);
      }
    }
    int crashes = 0;
    for (const auto& record : sent) {
      crashes += record->dcount() == 0 ? 1 : record->dcount();
    }
    VynLog::info(pal::format("CrashUploadHandler SUCC finish crash uploading with %d records and %d crashes",
                             static_cast<int>(sent.size()), crashes));
    VynLog::plain("<VYN> Report crash data SUCCESS");
    notifyManual(true);
  }
  if (response && response->cmd() == VynLocalStrategy::kCommand) {
    if (const auto strategy = std::dynamic_pointer_cast<VynLocalStrategy>(response->sBuffer())) {
      VynCrashModuleLink::shared()->processStrategy(strategy);
    }
  }
  endUpload();
}

// Leaves the store untouched, so the records remain there for a later run. uploadAfterCrash also
// calls it directly on timeout.
void VynCrashUploadHandler::failWithResponse(const pal::Ref<pal::Error>& error,
                                             const pal::Ref<VynRequestPackage>&) {
  if (error) {
    VynLog::error(pal::format("CrashUploadHandler failed with error %s", error->description().c_str()));
  } else {
    VynLog::error("CrashUploadHandler failed with unkown error");
  }
  isUploading_.store(false);
  notifyManual(false);
  std::shared_ptr<VynCrashUploadPermissionDelegate> permission;
  {
    std::lock_guard lock(mutex_);
    permission = cranUploadDel_;
  }
  if (permission) {
    // Runs off the calling thread, and a std::exception from the delegate ends as a log line
    // instead of leaving the block.
    pal::DispatchQueue::global()->async([permission] {
      try {
        permission->isUploadAllowed();
      } catch (const std::exception& exception) {
        VynLog::warn(pal::format("upload permission delegate raised: %s", exception.what()));
      }
    });
  }
  endUpload();
}

// Outside merge mode the sent records are deleted. In merge mode that holds only for records from
// before today's start; one stamped exactly at it or later stays, with dcount set to 0 so the
// count just sent is not carried on.
bool VynCrashUploadHandler::doUploadPostProcess(const std::vector<pal::Ref<VynExpObj>>& records) {
  const auto store = this->store();
  if (!crashHandler().isExpMergeUpload()) {
    return store->deleteCrashes(records);
  }
  const std::int64_t todayStart = VynDeviceUtil::getTimeOfTodayStart();
  bool allDone = true;
  for (const auto& record : records) {
    if (!record) {
      continue;
    }
    if (record->time() < todayStart) {
      VynLog::info(pal::format("cleaned exp with count %d", record->dcount()));
      // The store call stands left of &&, so an earlier failure does not make short-circuiting
      // skip the remaining records.
      allDone = store->deleteCrash(record) && allDone;
    } else {
      record->setDcount(0);
      VynLog::info(pal::format("update exp with count to %d", record->dcount()));
      allDone = store->updateOneCrash(record, true) && allDone;
    }
  }
  return allDone;
}
