#pragma once
// A display-sleep assertion for programs without a display: it holds nothing in the system but records
// which assertions are held and why, so tests can see what a caller asked for.

#include <map>
#include <mutex>
#include <vector>

#include "pal/system/DisplaySleepAssertion.h"

namespace pal {

class HeadlessDisplaySleepAssertion : public DisplaySleepAssertion {
 public:
  AssertionID hold(const std::string& reason) override;
  bool release(AssertionID assertion) override;

  // True while at least one assertion is held.
  bool isHeld() const;
  std::size_t heldCount() const;
  std::vector<std::string> heldReasons() const;
  // Counts of successful holds and releases since creation.
  std::size_t holdCount() const;
  std::size_t releaseCount() const;
  // Makes later holds fail (answer 0), as a host that refuses would.
  void setRefusesHold(bool refuses);

 private:
  mutable std::mutex mutex_;
  std::map<AssertionID, std::string> held_;
  AssertionID nextID_ = 1;
  std::size_t holds_ = 0;
  std::size_t releases_ = 0;
  bool refuses_ = false;
};

}  // namespace pal
