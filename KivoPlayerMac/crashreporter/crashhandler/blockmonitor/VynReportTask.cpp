/*
 * Reads stored records up to a byte budget and sends them as one request. start() claims the run
 * and queues readAndSend() on a global queue, which passes the decoded records to sendRequest() on
 * the main queue; the answer comes back through finishWithResponse() or failWithResponse().
 * reading_ is held for the whole run and is what keeps a second one out, while running_ covers
 * just the request. The queued blocks own the task through shared_from_this(), so it has to be
 * held by a shared_ptr.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynReportTask.h"

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExceptionUploadPackage.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"

VynReportTask::VynReportTask(VynSandboxManager& sandbox, VynBlockMonitorConfigManager& config)
    : sandbox_(sandbox), config_(config) {}

// Both flags count: running_ drops as soon as an answer arrives, but reading_ stays set until that
// answer has been dealt with.
bool VynReportTask::isRunning() const {
  return running_.load() || reading_.load();
}

void VynReportTask::setFiles(std::vector<std::filesystem::path> files) {
  std::lock_guard lock(mutex_);
  files_ = std::move(files);
}

std::vector<std::filesystem::path> VynReportTask::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}

std::vector<std::filesystem::path> VynReportTask::fileArray() const {
  std::lock_guard lock(mutex_);
  return fileArray_;
}

pal::Ref<VynNetRequest> VynReportTask::request() const {
  std::lock_guard lock(mutex_);
  return request_;
}

void VynReportTask::start() {
  // A second run waits until this one has read its files and had its answer.
  if (reading_.exchange(true)) {
    return;
  }
  pal::DispatchQueue::global()->async([self = shared_from_this()] { self->readAndSend(); });
}

void VynReportTask::readAndSend() {
  std::vector<pal::Ref<VynExpObj>> records;
  std::vector<std::filesystem::path> taken;
  std::vector<std::filesystem::path> undecodable;
  for (const auto& path : files()) {
    const auto bytes = pal::FileUtils::readFile(path);
    // A file that cannot be read is skipped and stays on disk for a later run, unlike one that
    // reads but does not decode.
    if (!bytes) {
      VynLog::warn("BlockReporter: fail to read data from the file: " + path.string());
      continue;
    }
    const auto length = static_cast<std::int64_t>(bytes->size());
    // With a limit of 1000 and files of 600, 300 and 200 bytes, the first two are taken (900) and
    // the third would make 1100, so reading stops. A first file of 1500 passes because the total
    // is still 0. Stopping, rather than skipping, means a smaller file further on is not tried.
    if (fileSize_.load() + length > sizeLimit_.load() && fileSize_.load() > 0) {
      break;  // the first file is taken whatever its size
    }
    pal::Ref<VynExpObj> record = VynExpObj::make();
    if (record->setEncodeData(*bytes)) {
      fileSize_ += length;
      records.push_back(std::move(record));
      taken.push_back(path);
    } else {
      VynLog::warn("BlockReporter: remove the file: " + path.string());
      undecodable.push_back(path);
    }
  }
  sandbox_.removeFiles(undecodable);
  {
    // Set before the request can go out, since a successful answer removes exactly the files
    // listed here.
    std::lock_guard lock(mutex_);
    fileArray_ = taken;
  }
  pal::DispatchQueue::main()->async([self = shared_from_this(), records = std::move(records)] {
    self->sendRequest(records);
    // sendRequest() sets running_ only after its two early returns. In those cases no callback
    // will come to clear reading_, and start() would refuse all later runs.
    if (!self->running_.load()) {
      self->reading_.store(false);  // nothing went out: the run is over
    }
  });
}

void VynReportTask::sendRequest(const std::vector<pal::Ref<VynExpObj>>& records) {
  if (records.empty()) {
    return;
  }
  auto body = std::make_shared<VynExceptionUploadPackage>();
  body->setList(records);
  const pal::Ref<VynRequestPackage> header = VynRequestPackage::createPackageForBlockData(body);
  if (!header) {
    VynLog::error("BlockReporter: no environment for the request header");
    return;
  }
  // The flag and request_ are both set before startAsync(), so even an immediate answer finds them
  // in place and its cleanup is not overwritten afterwards.
  running_.store(true);
  const auto url = VynCrashModuleLink::shared()->targetUrl(VynCrashModuleLink::kCrashUrl);
  pal::Ref<VynNetRequest> request = VynNetRequest::initWithUrl(url, header, shared_from_this());
  {
    std::lock_guard lock(mutex_);
    request_ = request;
  }
  request->startAsync();
}

void VynReportTask::finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                                       const pal::Ref<VynRequestPackage>&) {
  running_.store(false);
  if (!response) {
    VynLog::error("BlockReporter: fail to upload the data with nil response");
    reading_.store(false);
    return;  // the files, their size and the request stay for the next run
  }
  if (response->result() == 0) {
    VynLog::info(pal::format("BlockReporter: success to upload the data size: %lu Kb",
                             static_cast<unsigned long>(fileSize_.load() / 1024)));
    // Files and size are used here before endRun() clears them. fileArray() takes mutex_ itself,
    // so it must not be called with that lock held.
    sandbox_.removeFiles(fileArray());
    config_.updateTodayConfig(fileSize_.load(), static_cast<std::int64_t>(response->networkType()));
  } else {
    VynLog::warn(pal::format("BlockReporter: fail to upload the data with error code: %d",
                             static_cast<int>(response->result())));
  }
  endRun();
}

// The files stay on disk, so a later run can list them again. A null error is logged as "unknown".
void VynReportTask::failWithResponse(const pal::Ref<pal::Error>& error, const pal::Ref<VynRequestPackage>&) {
  running_.store(false);
  VynLog::error("BlockReporter: fail to upload the data with error: " +
                (error ? error->localizedDescription() : std::string("unknown")));
  endRun();
}

void VynReportTask::endRun() {
  {
    std::lock_guard lock(mutex_);
    fileArray_.clear();
    request_.reset();
  }
  fileSize_.store(0);
  // Released last: once this is false another start() may get in, and clearing the list or the
  // size after that would damage the new run.
  reading_.store(false);
}
