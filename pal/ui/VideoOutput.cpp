/*
 * Keeps one process-wide video output choice behind a mutex; until a host sets one, it reads as
 * software.
 */
#include "pal/ui/VideoOutput.h"

#include <mutex>
#include <utility>

namespace pal {

namespace {

// Built on first call, so it also works during static initialisation elsewhere.
std::mutex& choiceMutex() {
  static std::mutex mutex;
  return mutex;
}

VideoOutputChoice& current() {
  static VideoOutputChoice choice{VideoOutputPath::Software, "no display host"};
  return choice;
}

}  // namespace

VideoOutputChoice VideoOutput::choice() {
  std::lock_guard lock(choiceMutex());
  return current();
}

void VideoOutput::setChoice(VideoOutputChoice choice) {
  std::lock_guard lock(choiceMutex());
  current() = std::move(choice);
}

}  // namespace pal
