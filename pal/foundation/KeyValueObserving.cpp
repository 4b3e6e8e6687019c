// Key-value observing for pal::Object: the per-object registry of observers by key, and the will/did
// change notices that read old and new values through the object's own valueForKey.

#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pal/foundation/Object.h"

namespace pal {

struct Object::KeyObservation final : ObservationToken::State {
  KeyObservation(std::weak_ptr<ObserverRegistry> registry,
                 std::string key,
                 unsigned options,
                 KeyValueObserver callback)
      : registry(std::move(registry)), key(std::move(key)), options(options), callback(std::move(callback)) {}

  bool wants(unsigned option) const { return (options & option) != 0; }

  void deliver(Object& object, const KeyValueChange& change) {
    Running running(*this);
    if (running) {
      callback(object, key, change);
    }
  }

  void detach() override;
  void releaseCallback() override { KeyValueObserver dropped = std::move(callback); }

  const std::weak_ptr<ObserverRegistry> registry;
  const std::string key;
  const unsigned options;
  KeyValueObserver callback;
};

struct Object::ObserverRegistry {
  using KeyObservations = std::vector<std::shared_ptr<KeyObservation>>;

  // A change announced by willChangeValueForKey and not yet finished, per thread and key. Nested will/did
  // pairs only count depth; the outermost pair reads the old value and delivers.
  struct PendingChange {
    int depth = 1;
    Value oldValue;
    KeyObservations observers;  // those observing at the outermost will, in the order they were added
  };
  using PendingKey = std::pair<std::thread::id, std::string>;

  std::mutex mutex;
  std::map<std::string, KeyObservations, std::less<>> byKey;
  std::map<PendingKey, PendingChange> pending;

  KeyObservations observersOf(std::string_view key) {
    auto it = byKey.find(key);
    return it == byKey.end() ? KeyObservations{} : it->second;
  }

  static bool anyWants(const KeyObservations& observers, unsigned option) {
    for (const auto& observer : observers) {
      if (observer->wants(option)) {
        return true;
      }
    }
    return false;
  }
};

void Object::KeyObservation::detach() {
  auto owner = registry.lock();
  if (!owner) {
    return;
  }
  std::lock_guard lock(owner->mutex);
  auto it = owner->byKey.find(key);
  if (it == owner->byKey.end()) {
    return;
  }
  std::erase_if(it->second, [this](const auto& entry) { return entry.get() == this; });
  if (it->second.empty()) {
    owner->byKey.erase(it);
  }
}

Object::ObserverRegistry& Object::registry() const {
  std::call_once(observersOnce_, [this] {
    observers_ = std::make_shared<ObserverRegistry>();
    observersReady_.store(observers_.get(), std::memory_order_release);
  });
  return *observers_;
}

Object::ObserverRegistry* Object::existingRegistry() const {
  return observersReady_.load(std::memory_order_acquire);
}

ObservationToken Object::addObserver(std::string_view key, unsigned options, KeyValueObserver observer) {
  if (!observer) {
    return {};
  }
  ObserverRegistry& observers = registry();
  auto entry = std::make_shared<KeyObservation>(observers_, std::string(key), options, std::move(observer));
  {
    std::lock_guard lock(observers.mutex);
    observers.byKey[entry->key].push_back(entry);
  }
  if (entry->wants(KeyValueObservingOptionInitial)) {
    KeyValueChange change;
    if (entry->wants(KeyValueObservingOptionNew)) {
      change.newValue = valueForKey(key);
    }
    entry->deliver(*this, change);
  }
  return ObservationToken(std::move(entry));
}

void Object::willChangeValueForKey(std::string_view key) {
  ObserverRegistry* observers = existingRegistry();
  if (!observers) {
    return;
  }
  ObserverRegistry::PendingKey pendingKey{std::this_thread::get_id(), std::string(key)};
  ObserverRegistry::KeyObservations snapshot;
  {
    std::lock_guard lock(observers->mutex);
    auto it = observers->pending.find(pendingKey);
    if (it != observers->pending.end()) {
      ++it->second.depth;
      return;
    }
    snapshot = observers->observersOf(key);
    if (snapshot.empty()) {
      return;
    }
  }
  // The old value is read without the registry's lock: valueForKey is the subclass's code.
  Value oldValue;
  if (ObserverRegistry::anyWants(snapshot, KeyValueObservingOptionOld)) {
    oldValue = valueForKey(key);
  }
  {
    std::lock_guard lock(observers->mutex);
    observers->pending.emplace(pendingKey, ObserverRegistry::PendingChange{1, oldValue, snapshot});
  }
  if (!ObserverRegistry::anyWants(snapshot, KeyValueObservingOptionPrior)) {
    return;
  }
  auto keepAlive = weak_from_this().lock();
  try {
    for (const auto& observer : snapshot) {
      if (!observer->wants(KeyValueObservingOptionPrior)) {
        continue;
      }
      KeyValueChange change;
      change.isPrior = true;
      if (observer->wants(KeyValueObservingOptionOld)) {
        change.oldValue = oldValue;
      }
      observer->deliver(*this, change);
    }
  } catch (...) {
    // The caller sees the will fail and will not send the did: leave no pending change that would turn the
    // next pair on this thread into a silent nested one.
    abandonChangeForKey(key);
    throw;
  }
}

void Object::didChangeValueForKey(std::string_view key) {
  ObserverRegistry* observers = existingRegistry();
  if (!observers) {
    return;
  }
  ObserverRegistry::PendingChange pending;
  {
    std::lock_guard lock(observers->mutex);
    auto it =
        observers->pending.find(ObserverRegistry::PendingKey{std::this_thread::get_id(), std::string(key)});
    if (it == observers->pending.end()) {
      return;
    }
    if (--it->second.depth > 0) {
      return;
    }
    pending = std::move(it->second);
    observers->pending.erase(it);
  }
  Value newValue;
  if (ObserverRegistry::anyWants(pending.observers, KeyValueObservingOptionNew)) {
    newValue = valueForKey(key);
  }
  // An observer may drop the last other reference to this object; keep it alive until delivery ends.
  auto keepAlive = weak_from_this().lock();
  for (const auto& observer : pending.observers) {
    KeyValueChange change;
    if (observer->wants(KeyValueObservingOptionOld)) {
      change.oldValue = pending.oldValue;
    }
    if (observer->wants(KeyValueObservingOptionNew)) {
      change.newValue = newValue;
    }
    observer->deliver(*this, change);
  }
}

void Object::abandonChangeForKey(std::string_view key) {
  ObserverRegistry* observers = existingRegistry();
  if (!observers) {
    return;
  }
  std::lock_guard lock(observers->mutex);
  auto it =
      observers->pending.find(ObserverRegistry::PendingKey{std::this_thread::get_id(), std::string(key)});
  if (it != observers->pending.end() && --it->second.depth == 0) {
    observers->pending.erase(it);
  }
}

void Object::changeValueForKey(std::string_view key, const std::function<void()>& apply) {
  willChangeValueForKey(key);
  try {
    apply();
  } catch (...) {
    // The change did not complete: balance the will without announcing a change that may not have happened.
    abandonChangeForKey(key);
    throw;
  }
  didChangeValueForKey(key);
}

bool Object::hasObserversForKey(std::string_view key) const {
  ObserverRegistry* observers = existingRegistry();
  if (!observers) {
    return false;
  }
  std::lock_guard lock(observers->mutex);
  auto it = observers->byKey.find(key);
  return it != observers->byKey.end() && !it->second.empty();
}

}  // namespace pal
