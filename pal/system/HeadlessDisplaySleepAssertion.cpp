/*
 * Records holds and releases in a map under one mutex, so a test may ask from any thread what is
 * held, why, and how often holds succeeded.
 */
#include "pal/system/HeadlessDisplaySleepAssertion.h"

namespace pal {

DisplaySleepAssertion::AssertionID HeadlessDisplaySleepAssertion::hold(const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (refuses_) {
    return 0;
  }
  AssertionID id = nextID_++;
  // The counter is unsigned and wraps to 0 after its largest value.
  if (nextID_ == 0) {
    nextID_ = 1;  // 0 means "none held"
  }
  held_[id] = reason;
  ++holds_;
  return id;
}

bool HeadlessDisplaySleepAssertion::release(AssertionID assertion) {
  std::lock_guard lock(mutex_);
  // An unknown, already released or 0 identifier erases nothing and is not counted.
  if (held_.erase(assertion) == 0) {
    return false;
  }
  ++releases_;
  return true;
}

bool HeadlessDisplaySleepAssertion::isHeld() const {
  std::lock_guard lock(mutex_);
  return !held_.empty();
}

std::size_t HeadlessDisplaySleepAssertion::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

std::vector<std::string> HeadlessDisplaySleepAssertion::heldReasons() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> reasons;
  // The map is ordered by identifier, so reasons come in ascending identifier order.
  for (const auto& [id, reason] : held_) {
    reasons.push_back(reason);
  }
  return reasons;
}

std::size_t HeadlessDisplaySleepAssertion::holdCount() const {
  std::lock_guard lock(mutex_);
  return holds_;
}

std::size_t HeadlessDisplaySleepAssertion::releaseCount() const {
  std::lock_guard lock(mutex_);
  return releases_;
}

// Assertions already held stay held and can still be released.
void HeadlessDisplaySleepAssertion::setRefusesHold(bool refuses) {
  std::lock_guard lock(mutex_);
  refuses_ = refuses;
}

}  // namespace pal
