/*
 * Counts free units in a mutex-guarded state: signal() adds one and wakes a waiter, wait() and
 * tryWait() take one.
 */
#include "pal/dispatch/Semaphore.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace pal {

struct Semaphore::State {
  std::mutex mutex;
  std::condition_variable changed;
  long value = 0;
};

Semaphore::Semaphore(long initialValue) : state_(std::make_shared<State>()) {
  if (initialValue < 0) {
    throw std::invalid_argument("a semaphore cannot start below zero");
  }
  state_->value = initialValue;
}

Semaphore::~Semaphore() = default;

void Semaphore::signal() {
  std::lock_guard lock(state_->mutex);
  ++state_->value;
  state_->changed.notify_one();
}

bool Semaphore::wait(DispatchTime deadline) {
  std::unique_lock lock(state_->mutex);
  bool acquired =
      waitUntil(lock, state_->changed, state_, deadline.deadline(), [this] { return state_->value > 0; });
  if (acquired) {
    // The lock is still held, so no other thread can take the unit between the check and this
    // decrement.
    --state_->value;
  }
  return acquired;
}

bool Semaphore::tryWait() {
  std::lock_guard lock(state_->mutex);
  // The value never drops below zero, so zero is the one case to refuse.
  if (state_->value == 0) {
    return false;
  }
  --state_->value;
  return true;
}

}  // namespace pal
