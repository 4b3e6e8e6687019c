/*
 * Keeps weakly held monitors and calls them without holding the table lock, so a callback may add
 * or remove monitors. Delivery copies the list of shared entries, then works under each entry's
 * own mutex, where a removed flag and a list of calling threads let removal and delivery agree.
 * Removal takes the entry out of the table first, then flags it and waits for calls on other
 * threads to end.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitorTable.h"

#include <algorithm>

void ZNPPlayerMonitorTable::purgeLocked() {
  std::erase_if(entries_, [](const auto& entry) { return entry->monitor.expired(); });
}

bool ZNPPlayerMonitorTable::add(const pal::Ref<ZNPPlayerMonitor>& monitor) {
  if (!monitor) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // Purging first matters for the address check below: a dead monitor's entry could otherwise make
  // a new object at the same address look like a duplicate.
  purgeLocked();
  for (const auto& entry : entries_) {
    if (entry->address == monitor.get()) {
      return false;
    }
  }
  auto entry = std::make_shared<Entry>();
  entry->monitor = monitor;
  entry->address = monitor.get();
  entries_.push_back(std::move(entry));
  return true;
}

bool ZNPPlayerMonitorTable::remove(const ZNPPlayerMonitor* monitor) {
  if (!monitor) {
    return false;
  }
  std::shared_ptr<Entry> removed;
  {
    std::lock_guard lock(mutex_);
    // Live entries only: an expired entry's address may now belong to a new object.
    auto it = std::find_if(entries_.begin(), entries_.end(), [monitor](const auto& entry) {
      return entry->address == monitor && !entry->monitor.expired();
    });
    if (it == entries_.end()) {
      purgeLocked();
      return false;
    }
    removed = *it;
    entries_.erase(it);
    purgeLocked();
  }
  std::unique_lock entryLock(removed->mutex);
  // A delivery that copied the list before the erase still holds this entry; the flag makes it
  // skip the monitor.
  removed->removed = true;
  const auto self = std::this_thread::get_id();
  // Waiting releases the entry mutex, so calls can end. This thread's own ids are ignored, since a
  // monitor removing itself inside its call would otherwise wait forever.
  removed->idle.wait(entryLock, [&] {
    return std::all_of(removed->callingThreads.begin(), removed->callingThreads.end(),
                       [self](std::thread::id id) { return id == self; });
  });
  return true;
}

bool ZNPPlayerMonitorTable::isEmpty() const {
  std::lock_guard lock(mutex_);
  return std::none_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->monitor.expired(); });
}

std::vector<pal::Ref<ZNPPlayerMonitor>> ZNPPlayerMonitorTable::allMonitors() const {
  std::lock_guard lock(mutex_);
  std::vector<pal::Ref<ZNPPlayerMonitor>> monitors;
  for (const auto& entry : entries_) {
    if (auto monitor = entry->monitor.lock()) {
      monitors.push_back(std::move(monitor));
    }
  }
  return monitors;
}

void ZNPPlayerMonitorTable::forEachMonitor(const std::function<void(ZNPPlayerMonitor& monitor)>& call) const {
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = entries_;
  }
  const auto self = std::this_thread::get_id();
  for (const auto& entry : snapshot) {
    pal::Ref<ZNPPlayerMonitor> monitor;
    {
      std::lock_guard entryLock(entry->mutex);
      if (entry->removed) {
        continue;
      }
      monitor = entry->monitor.lock();
      if (!monitor) {
        continue;
      }
      entry->callingThreads.push_back(self);
    }
    struct EndCall {
      Entry& entry;
      std::thread::id self;
      ~EndCall() {
        std::lock_guard entryLock(entry.mutex);
        auto& threads = entry.callingThreads;
        // Erases one occurrence only: a nested delivery on the same thread lists its id twice, and
        // the outer call must stay recorded.
        threads.erase(std::find(threads.begin(), threads.end(), self));
        entry.idle.notify_all();
      }
    } endCall{*entry, self};
    call(*monitor);
    // The monitor's last strong reference may be this one; it is released before the call is marked ended,
    // so a remover never sees the monitor destroyed on another thread after remove returns.
    monitor.reset();
  }
}
