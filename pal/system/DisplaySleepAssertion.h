#pragma once
// Keeps the display from sleeping while something (playback) needs it. The program installs the
// implementation of its host (the GTK host inhibits idle); headless programs and tests use the
// HeadlessDisplaySleepAssertion, which only records what is held.

#include <cstdint>
#include <memory>
#include <string>

namespace pal {

class DisplaySleepAssertion {
 public:
  using AssertionID = std::uint32_t;

  virtual ~DisplaySleepAssertion() = default;

  // Keeps the display awake until the answer is released; 0 when the host refuses.
  virtual AssertionID hold(const std::string& reason) = 0;
  // Lets the display sleep again; false when the identifier is not held.
  virtual bool release(AssertionID assertion) = 0;

  // The process-wide implementation; a HeadlessDisplaySleepAssertion until the host installs its own.
  static std::shared_ptr<DisplaySleepAssertion> current();
  static void setCurrent(std::shared_ptr<DisplaySleepAssertion> assertion);
};

}  // namespace pal
