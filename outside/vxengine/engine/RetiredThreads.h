#pragma once
// vxengine::RetiredThreads: event threads whose player was shut down from inside one of its own event
// handlers, and the file probes an open starts beside libmpv's. Such a thread cannot join itself and
// still tears its player down after the handler returns (a probe may outlive its open), so it is handed
// here: it is joined once it has finished, and at the latest when the process exits.
// Built when the first player starts, so every process-wide object that existed by then outlives all
// of these threads at exit.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vxengine {

class RetiredThreads {
 public:
  static RetiredThreads& shared();

  RetiredThreads() = default;
  ~RetiredThreads();  // joins every thread still held
  RetiredThreads(const RetiredThreads&) = delete;
  RetiredThreads& operator=(const RetiredThreads&) = delete;

  // Takes the thread; `finished` turns true as the last thing the thread does. Threads handed over
  // earlier that have finished are joined now, so the list stays short in a long-running process.
  void adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished);

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<const std::atomic<bool>> finished;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace vxengine
