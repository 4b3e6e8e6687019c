/*
 * Attaches values to objects from outside, in one process-wide table keyed by the owner's address
 * and then by a text key. The free functions at the end pass on to that table, and one mutex
 * guards its state. An address can be reused once its owner has gone, so each record also holds a
 * weak reference that tells the old owner from a new one. Records of gone owners are swept out as
 * the table is used. Whatever is removed moves into a Garbage declared before the lock, so its
 * destructors run after the unlock.
 */
#include "pal/runtime/AssociatedObjects.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pal/foundation/Exception.h"

namespace pal::runtime {

namespace {

struct Association {
  Value strong;       // Retain, or Assign of a value that is not an object
  Weak<Object> weak;  // Assign of an object
  bool isWeak = false;

  // A weak target that has gone reads as a null Value, just like a key that was never set.
  Value read() const {
    if (!isWeak) {
      return strong;
    }
    Ref<Object> target = weak.lock();
    return target ? Value(std::move(target)) : Value();
  }
};

struct OwnerRecord {
  Weak<const Object> owner;
  std::map<std::string, Association, std::less<>> values;
};

bool sameOwner(const Weak<const Object>& recorded, const Weak<const Object>& current) {
  // owner_before compares the shared ownership and not the address: when neither comes before the
  // other, the owner is the same. An expired record never matches.
  return !recorded.expired() && !recorded.owner_before(current) && !current.owner_before(recorded);
}

// Things released once the table's lock is dropped: a released value may run code that uses the table.
struct Garbage {
  std::vector<OwnerRecord> records;
  std::vector<Association> values;
};

class AssociationTable {
 public:
  static AssociationTable& shared() {
    static AssociationTable* table = new AssociationTable();  // used by destructors until the very end
    return *table;
  }

  void set(const Object& owner, std::string_view key, Value value, AssociationPolicy policy) {
    Weak<const Object> identity = owner.weak_from_this();
    Garbage garbage;
    {
      std::lock_guard lock(mutex_);
      // The weak reference is expired for an object that no Ref holds, one in its destructor
      // included. No record could be tied to such an owner, so only clearing a key is accepted.
      if (identity.expired()) {
        if (!value.isNull()) {
          throw InvalidArgumentException("setAssociatedObject: the owner is not held by a Ref");
        }
        eraseKeyLocked(&owner, key, garbage);  // a dying owner clearing its own value
        return;
      }
      OwnerRecord* record = recordLocked(&owner, identity, garbage);
      if (value.isNull()) {
        eraseKeyLocked(&owner, key, garbage);
      } else {
        Association association;
        if (policy == AssociationPolicy::Assign && value.isObject()) {
          association.isWeak = true;
          association.weak = value.asObject();
        } else {
          association.strong = std::move(value);
        }
        if (!record) {
          record = &owners_[&owner];
          record->owner = identity;
        }
        // std::less<> lets the map search by string_view; the key text is copied only when a new
        // entry is made.
        auto it = record->values.find(key);
        if (it == record->values.end()) {
          record->values.emplace(std::string(key), std::move(association));
        } else {
          // The old value must not be destroyed here: the mutex is not recursive, so a destructor
          // that came back to the table would deadlock.
          garbage.values.push_back(std::exchange(it->second, std::move(association)));
        }
      }
      maybeSweepLocked(garbage);
    }
  }

  Value get(const Object& owner, std::string_view key) {
    Weak<const Object> identity = owner.weak_from_this();
    Garbage garbage;
    Value result;
    {
      std::lock_guard lock(mutex_);
      if (!identity.expired()) {
        if (OwnerRecord* record = recordLocked(&owner, identity, garbage)) {
          auto it = record->values.find(key);
          if (it != record->values.end()) {
            // Read while the lock is held, as another thread may replace or erase the association
            // right afterwards.
            result = it->second.read();
          }
        }
      }
      maybeSweepLocked(garbage);
    }
    return result;
  }

  void removeAll(const Object& owner) {
    Garbage garbage;
    {
      std::lock_guard lock(mutex_);
      // Goes by the address alone, without asking for a living Ref, so it also works from the
      // owner's destructor.
      auto it = owners_.find(&owner);
      if (it != owners_.end()) {
        garbage.records.push_back(std::move(it->second));
        owners_.erase(it);
      }
    }
  }

  std::size_t prune() {
    Garbage garbage;
    // Declared after the garbage and so destroyed before it: the swept records are released once
    // the mutex is free.
    std::lock_guard lock(mutex_);
    return sweepLocked(garbage);
  }

  std::size_t ownerCount() {
    std::lock_guard lock(mutex_);
    return owners_.size();
  }

 private:
  // The owner's record, or nullptr. A record left at this address by an owner that has gone is moved to
  // the garbage first, so a new object at a reused address starts with nothing.
  OwnerRecord* recordLocked(const Object* address, const Weak<const Object>& identity, Garbage& garbage) {
    auto it = owners_.find(address);
    if (it == owners_.end()) {
      return nullptr;
    }
    if (!sameOwner(it->second.owner, identity)) {
      garbage.records.push_back(std::move(it->second));
      owners_.erase(it);
      return nullptr;
    }
    return &it->second;
  }

  void eraseKeyLocked(const Object* address, std::string_view key, Garbage& garbage) {
    auto it = owners_.find(address);
    if (it == owners_.end()) {
      return;
    }
    auto value = it->second.values.find(key);
    if (value != it->second.values.end()) {
      garbage.values.push_back(std::move(value->second));
      it->second.values.erase(value);
    }
    // A record without values is not kept, so an owner whose last key is cleared no longer counts
    // in ownerCount().
    if (it->second.values.empty()) {
      owners_.erase(it);
    }
  }

  // Sweeping once per "table size" accesses keeps the cost per access constant on average while bounding
  // how many gone owners can wait in the table.
  void maybeSweepLocked(Garbage& garbage) {
    // With 10 owners the sweep comes at the 64th access, with 1000 owners at the 1000th. The
    // minimum keeps a small table from being swept at nearly every access.
    if (++accessesSinceSweep_ >= std::max<std::size_t>(kMinimumSweepInterval, owners_.size())) {
      sweepLocked(garbage);
    }
  }

  std::size_t sweepLocked(Garbage& garbage) {
    // Reset here and not in maybeSweepLocked, so an explicit prune() also starts the count afresh.
    accessesSinceSweep_ = 0;
    std::size_t released = 0;
    for (auto it = owners_.begin(); it != owners_.end();) {
      if (it->second.owner.expired()) {
        garbage.records.push_back(std::move(it->second));
        it = owners_.erase(it);
        ++released;
      } else {
        ++it;
      }
    }
    return released;
  }

  static constexpr std::size_t kMinimumSweepInterval = 64;

  std::mutex mutex_;
  std::unordered_map<const Object*, OwnerRecord> owners_;
  std::size_t accessesSinceSweep_ = 0;
};

}  // namespace

void setAssociatedObject(const Object& owner, std::string_view key, Value value, AssociationPolicy policy) {
  AssociationTable::shared().set(owner, key, std::move(value), policy);
}

Value associatedObject(const Object& owner, std::string_view key) {
  return AssociationTable::shared().get(owner, key);
}

void removeAssociatedObjects(const Object& owner) {
  AssociationTable::shared().removeAll(owner);
}

std::size_t pruneAssociations() {
  return AssociationTable::shared().prune();
}

std::size_t associationOwnerCount() {
  return AssociationTable::shared().ownerCount();
}

}  // namespace pal::runtime
