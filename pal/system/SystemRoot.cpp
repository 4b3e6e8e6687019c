/*
 * Keeps one process-wide path behind a mutex; path() hands out a copy, so a later setPath does not
 * change what a caller already holds.
 */
#include "pal/system/SystemRoot.h"

#include <mutex>

namespace pal {

namespace {
std::mutex& rootMutex() {
  static std::mutex mutex;
  return mutex;
}
std::filesystem::path& rootPath() {
  static std::filesystem::path root{"/"};
  return root;
}
}  // namespace

std::filesystem::path SystemRoot::path() {
  std::lock_guard lock(rootMutex());
  return rootPath();
}

void SystemRoot::setPath(std::filesystem::path root) {
  std::lock_guard lock(rootMutex());
  rootPath() = std::move(root);
}

}  // namespace pal
