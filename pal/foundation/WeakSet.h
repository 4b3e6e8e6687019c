#pragma once
// pal::WeakSet: a set that does not keep its members alive. Members compare by identity (two equal but
// distinct objects are two members), a member that goes away drops out by itself, and allObjects() answers
// the live members in the order they were first added. Safe to use from several threads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pal {

template <class T>
class WeakSet {
 public:
  WeakSet() = default;
  WeakSet(const WeakSet& other) {
    std::lock_guard lock(other.mutex_);
    members_ = other.members_;
    nextOrder_ = other.nextOrder_;
  }
  WeakSet& operator=(const WeakSet& other) {
    if (this != &other) {
      std::scoped_lock lock(mutex_, other.mutex_);
      members_ = other.members_;
      nextOrder_ = other.nextOrder_;
    }
    return *this;
  }

  // Adds a live member; false when it is null or already a member.
  bool add(const std::shared_ptr<T>& member) {
    if (!member) {
      return false;
    }
    std::lock_guard lock(mutex_);
    purgeLocked();
    auto [it, inserted] = members_.try_emplace(member.get(), Member{member, nextOrder_});
    if (inserted) {
      ++nextOrder_;
    }
    return inserted;
  }

  // False when it was not a member.
  bool remove(const T* member) {
    std::lock_guard lock(mutex_);
    purgeLocked();
    return members_.erase(member) > 0;
  }
  bool remove(const std::shared_ptr<T>& member) { return remove(member.get()); }

  bool contains(const T* member) const {
    std::lock_guard lock(mutex_);
    auto it = members_.find(member);
    // An entry left by a member that died is not the new object that may now live at its address.
    return it != members_.end() && !it->second.ref.expired();
  }
  bool contains(const std::shared_ptr<T>& member) const { return member && contains(member.get()); }

  // The number of live members.
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    std::size_t live = 0;
    for (const auto& [address, member] : members_) {
      live += member.ref.expired() ? 0 : 1;
    }
    return live;
  }
  bool isEmpty() const { return count() == 0; }

  // A snapshot of the live members, in the order they were added.
  std::vector<std::shared_ptr<T>> allObjects() const {
    std::vector<std::pair<std::uint64_t, std::shared_ptr<T>>> ordered;
    {
      std::lock_guard lock(mutex_);
      ordered.reserve(members_.size());
      for (const auto& [address, member] : members_) {
        if (auto alive = member.ref.lock()) {
          ordered.emplace_back(member.order, std::move(alive));
        }
      }
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<T>> result;
    result.reserve(ordered.size());
    for (auto& [order, object] : ordered) {
      result.push_back(std::move(object));
    }
    return result;
  }

  void removeAllObjects() {
    std::lock_guard lock(mutex_);
    members_.clear();
  }

 private:
  struct Member {
    std::weak_ptr<T> ref;
    std::uint64_t order;
  };

  void purgeLocked() {
    std::erase_if(members_, [](const auto& entry) { return entry.second.ref.expired(); });
  }

  mutable std::mutex mutex_;
  std::unordered_map<const T*, Member> members_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace pal
