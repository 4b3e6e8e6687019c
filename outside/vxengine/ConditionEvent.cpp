#include "outside/vxengine/ConditionEvent.h"

#include <vector>

namespace MZC {

void CConditionEvent::SetEvent() {
  {
    std::lock_guard waitLock(waitLock_);
    std::lock_guard stateLock(stateLock_);
    signalled_ = true;
  }
  // Woken after the wait lock is released: a waiter woken while it is held would wake only to block on
  // it, and need a second wake-up. The flag was set under the lock, so no waiter misses it.
  condition_.notify_all();
  std::vector<Listener> listeners;
  {
    std::lock_guard listenerLock(listenerLock_);
    listeners.assign(listeners_.begin(), listeners_.end());
  }
  for (const auto& listener : listeners) {
    if (listener && *listener)
      (*listener)();
  }
}

void CConditionEvent::ResetEvent() {
  std::lock_guard waitLock(waitLock_);
  std::lock_guard stateLock(stateLock_);
  signalled_ = false;
}

bool CConditionEvent::Pred() {
  std::lock_guard stateLock(stateLock_);
  return signalled_;
}

std::uint32_t CConditionEvent::Wait() {
  std::unique_lock waitLock(waitLock_);
  condition_.wait(waitLock, [this] { return Pred(); });
  return 0;
}

std::uint32_t CConditionEvent::WaitFor(std::uint32_t milliseconds) {
  return WaitFor([this] { return Pred(); }, milliseconds);
}

std::uint32_t CConditionEvent::WaitFor(const std::function<bool()>& predicate, std::uint32_t milliseconds) {
  if (!predicate)
    throw std::bad_function_call();
  std::unique_lock waitLock(waitLock_);
  if (milliseconds == kInfinite) {
    condition_.wait(waitLock, predicate);
    return 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return condition_.wait_until(waitLock, deadline, predicate) ? 0 : kInfinite;
}

void CConditionEvent::AddListener(const Listener& listener) {
  std::lock_guard listenerLock(listenerLock_);
  listeners_.insert(listener);
}

void CConditionEvent::RemoveListener(const Listener& listener) {
  std::lock_guard listenerLock(listenerLock_);
  listeners_.erase(listener);
}

}  // namespace MZC
