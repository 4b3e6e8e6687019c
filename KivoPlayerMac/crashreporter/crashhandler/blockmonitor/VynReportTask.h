#pragma once
// VynReportTask: one upload run of stall records. The records are read on a global queue, newest first,
// until the next one would pass the run's byte budget (the first is always taken); records that do not
// decode are removed. The taken records go in one exception upload (command 630) to the crash-record
// address; a result of 0 removes the sent files and books the traffic, anything else keeps them.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequest.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequestDelegate.h"

class VynBlockMonitorConfigManager;
class VynSandboxManager;

class VynReportTask : public VynNetRequestDelegate, public std::enable_shared_from_this<VynReportTask> {
 public:
  VynReportTask(VynSandboxManager& sandbox, VynBlockMonitorConfigManager& config);

  // Reads the files on a global queue, then sends from the main queue.
  void start();
  // True from start() until the answer (or failure) is handled.
  bool isRunning() const;
  void cancel() {}
  void sendRequest(const std::vector<pal::Ref<VynExpObj>>& records);

  void finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                          const pal::Ref<VynRequestPackage>& reqPkg) override;
  void failWithResponse(const pal::Ref<pal::Error>& error,
                        const pal::Ref<VynRequestPackage>& reqPkg) override;

  void setFiles(std::vector<std::filesystem::path> files);
  std::vector<std::filesystem::path> files() const;
  void setSizeLimit(std::int64_t limit) { sizeLimit_ = limit; }
  std::int64_t sizeLimit() const { return sizeLimit_; }
  std::int64_t fileSize() const { return fileSize_; }
  std::vector<std::filesystem::path> fileArray() const;
  pal::Ref<VynNetRequest> request() const;

 private:
  void readAndSend();
  void endRun();

  VynSandboxManager& sandbox_;
  VynBlockMonitorConfigManager& config_;
  mutable std::mutex mutex_;  // the task's lock
  std::vector<std::filesystem::path> files_;
  std::atomic<std::int64_t> sizeLimit_{0};
  std::atomic<std::int64_t> fileSize_{0};
  std::vector<std::filesystem::path> fileArray_;
  std::atomic<bool> running_{false};  // a request is in flight
  std::atomic<bool> reading_{false};  // the run is reading its files
  pal::Ref<VynNetRequest> request_;
};
