/*
 * Keeps the process-wide assertion object behind a mutex; callers get a shared pointer, so an
 * implementation replaced meanwhile lives on while they use it.
 */
#include "pal/system/DisplaySleepAssertion.h"

#include <mutex>

#include "pal/system/HeadlessDisplaySleepAssertion.h"

namespace pal {

namespace {
// Created on first use, so it is ready even during static initialisation.
std::mutex& currentMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<DisplaySleepAssertion>& currentAssertion() {
  static std::shared_ptr<DisplaySleepAssertion> assertion = std::make_shared<HeadlessDisplaySleepAssertion>();
  return assertion;
}
}  // namespace

std::shared_ptr<DisplaySleepAssertion> DisplaySleepAssertion::current() {
  std::lock_guard lock(currentMutex());
  return currentAssertion();
}

void DisplaySleepAssertion::setCurrent(std::shared_ptr<DisplaySleepAssertion> assertion) {
  // Null restores the headless default, so current() never answers null.
  if (!assertion) {
    assertion = std::make_shared<HeadlessDisplaySleepAssertion>();
  }
  std::lock_guard lock(currentMutex());
  currentAssertion() = std::move(assertion);
}

}  // namespace pal
