/*
 * Runs work in place when the caller is already on the run loop's main thread, and otherwise hands
 * it to the main dispatch queue.
 */
#include "pal/dispatch/MainThread.h"

#include <cstdio>
#include <cstdlib>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/RunLoop.h"

namespace pal {

bool MainThread::isCurrent() {
  return RunLoop::isMainThread();
}

void MainThread::run(Block work) {
  if (isCurrent()) {
    work();
    return;
  }
  post(std::move(work));
}

void MainThread::post(Block work) {
  DispatchQueue::main()->async(std::move(work));
}

void MainThread::offMainThread(const char* what) {
  std::fprintf(stderr, "%s called off the main thread\n", what);
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace pal
