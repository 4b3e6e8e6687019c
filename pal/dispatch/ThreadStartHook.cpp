#include "pal/dispatch/ThreadStartHook.h"

#include <atomic>

namespace pal {

namespace {
std::atomic<ThreadStartHook::Function> gHook{nullptr};
}  // namespace

void ThreadStartHook::set(Function function) {
  gHook.store(function);
}

void ThreadStartHook::run() {
  if (Function function = gHook.load()) {
    function();
  }
}

}  // namespace pal
