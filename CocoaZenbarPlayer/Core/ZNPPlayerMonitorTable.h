#pragma once
// ZNPPlayerMonitorTable: a component's monitors, held weakly, in the order they were added. Safe to use from
// several threads: a delivery calls the live monitors of a snapshot without holding the table's lock, and
// once remove() has returned the monitor is never called again (remove waits for a call to that monitor
// running on another thread; removing a monitor from inside its own call does not wait).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "pal/foundation/Object.h"

class ZNPPlayerMonitorTable {
 public:
  ZNPPlayerMonitorTable() = default;
  ZNPPlayerMonitorTable(const ZNPPlayerMonitorTable&) = delete;
  ZNPPlayerMonitorTable& operator=(const ZNPPlayerMonitorTable&) = delete;

  // Adds a live monitor once; answers false for null or a monitor already in the table.
  bool add(const pal::Ref<ZNPPlayerMonitor>& monitor);
  // Answers false when the monitor was not in the table.
  bool remove(const ZNPPlayerMonitor* monitor);

  bool isEmpty() const;
  // The live monitors, in the order they were added.
  std::vector<pal::Ref<ZNPPlayerMonitor>> allMonitors() const;

  // Calls `call` for each monitor that is live and still in the table when its turn comes.
  void forEachMonitor(const std::function<void(ZNPPlayerMonitor& monitor)>& call) const;

 private:
  struct Entry {
    pal::Weak<ZNPPlayerMonitor> monitor;
    const ZNPPlayerMonitor* address = nullptr;
    std::mutex mutex;
    std::condition_variable idle;
    bool removed = false;
    std::vector<std::thread::id> callingThreads;  // threads inside a call to this monitor
  };

  void purgeLocked();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
};
