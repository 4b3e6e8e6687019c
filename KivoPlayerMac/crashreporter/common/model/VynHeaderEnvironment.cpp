/*
 * Keeps the process-wide environment pointer behind a mutex. The lock covers the pointer, not
 * calls on the environment itself.
 */
#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"

#include <mutex>

namespace {

std::mutex& environmentMutex() {
  static std::mutex mutex;
  return mutex;
}

// Created on first use, so static initialisation order does not matter. Callers must hold
// environmentMutex while using the reference.
std::shared_ptr<VynHeaderEnvironment>& sharedEnvironment() {
  static std::shared_ptr<VynHeaderEnvironment> environment;
  return environment;
}

}  // namespace

void VynHeaderEnvironment::setShared(std::shared_ptr<VynHeaderEnvironment> environment) {
  std::lock_guard lock(environmentMutex());
  sharedEnvironment() = std::move(environment);
}

std::shared_ptr<VynHeaderEnvironment> VynHeaderEnvironment::shared() {
  std::lock_guard lock(environmentMutex());
  return sharedEnvironment();
}
