#include "outside/vxengine/engine/RetiredThreads.h"

#include <algorithm>

namespace vxengine {

RetiredThreads& RetiredThreads::shared() {
  static RetiredThreads threads;
  return threads;
}

RetiredThreads::~RetiredThreads() {
  // A thread joined here may shut down another player from inside its handler and hand that thread
  // over too, so the list is taken again until it stays empty.
  while (true) {
    std::vector<Entry> entries;
    {
      std::lock_guard lock(mutex_);
      entries.swap(entries_);
    }
    if (entries.empty())
      return;
    for (auto& entry : entries)
      entry.thread.join();
  }
}

void RetiredThreads::adopt(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished) {
  std::vector<Entry> done;
  {
    std::lock_guard lock(mutex_);
    auto running = std::partition(entries_.begin(), entries_.end(),
                                  [](const Entry& entry) { return !entry.finished->load(); });
    std::move(running, entries_.end(), std::back_inserter(done));
    entries_.erase(running, entries_.end());
    entries_.push_back({std::move(thread), std::move(finished)});
  }
  for (auto& entry : done)
    entry.thread.join();  // finished: returns at once
}

}  // namespace vxengine
