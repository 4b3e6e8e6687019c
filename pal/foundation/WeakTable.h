#pragma once
// pal::WeakTable: a hash table from keys to objects that it does not keep alive. An entry whose object has
// gone away reads as absent and is dropped on the next change. Safe to use from several threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pal {

template <class Key, class T, class Hash = std::hash<Key>>
class WeakTable {
 public:
  WeakTable() = default;
  WeakTable(const WeakTable& other) {
    std::lock_guard lock(other.mutex_);
    entries_ = other.entries_;
  }
  WeakTable& operator=(const WeakTable& other) {
    if (this != &other) {
      std::scoped_lock lock(mutex_, other.mutex_);
      entries_ = other.entries_;
    }
    return *this;
  }

  // Null when there is no entry or its object has gone away.
  std::shared_ptr<T> objectForKey(const Key& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.lock();
  }

  // Setting null removes the entry.
  void setObjectForKey(const std::shared_ptr<T>& object, const Key& key) {
    std::lock_guard lock(mutex_);
    purgeLocked();
    if (object) {
      entries_.insert_or_assign(key, object);
    } else {
      entries_.erase(key);
    }
  }

  void removeObjectForKey(const Key& key) {
    std::lock_guard lock(mutex_);
    purgeLocked();
    entries_.erase(key);
  }

  void removeAllObjects() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

  // The number of entries whose object is alive.
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    std::size_t live = 0;
    for (const auto& [key, object] : entries_) {
      live += object.expired() ? 0 : 1;
    }
    return live;
  }

  // A snapshot of the live entries (in no particular order).
  std::vector<std::pair<Key, std::shared_ptr<T>>> entries() const {
    std::vector<std::pair<Key, std::shared_ptr<T>>> result;
    std::lock_guard lock(mutex_);
    result.reserve(entries_.size());
    for (const auto& [key, object] : entries_) {
      if (auto alive = object.lock()) {
        result.emplace_back(key, std::move(alive));
      }
    }
    return result;
  }

 private:
  void purgeLocked() {
    std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
  }

  mutable std::mutex mutex_;
  std::unordered_map<Key, std::weak_ptr<T>, Hash> entries_;
};

}  // namespace pal
