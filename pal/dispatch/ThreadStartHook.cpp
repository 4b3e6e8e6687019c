#include "pal/dispatch/ThreadStartHook.h"

#include <atomic>

namespace pal {

namespace {
std::atomic<ThreadStartHook::Function> gHook{nullptr};
// A dispatch thread in an executable with the interposer passes two start paths; the hook runs once.
thread_local bool tHookRan = false;
}  // namespace

void ThreadStartHook::set(Function function) {
  gHook.store(function);
}

void ThreadStartHook::run() {
  if (tHookRan) {
    return;
  }
  if (Function function = gHook.load()) {
    tHookRan = true;
    function();
  }
}

}  // namespace pal
