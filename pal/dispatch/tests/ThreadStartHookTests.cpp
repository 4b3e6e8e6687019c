// The thread start hook in an executable with the pthread_create interposer: threads started by this code,
// by the C++ library (a shared library) and by the dispatch layer each run the hook once, before their work.

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <thread>

#include "pal/dispatch/ThreadStartHook.h"
#include "pal/dispatch/WorkerPool.h"

namespace pal {
namespace {

thread_local int tHookRuns = 0;

void countRun() {
  ++tHookRuns;
}

struct HookScope {
  explicit HookScope(ThreadStartHook::Function function) { ThreadStartHook::set(function); }
  ~HookScope() { ThreadStartHook::set(nullptr); }
};

void* reportRuns(void* out) {
  *static_cast<int*>(out) = tHookRuns;
  return nullptr;
}

TEST(ThreadStartHookTest, EveryWayOfStartingAThreadRunsTheHookOnceBeforeItsWork) {
  HookScope scope(countRun);

  int runsOnStdThread = -1;
  std::thread([&] { runsOnStdThread = tHookRuns; }).join();
  EXPECT_EQ(runsOnStdThread, 1) << "started inside the C++ library";

  int runsOnPthread = -1;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, nullptr, reportRuns, &runsOnPthread), 0);
  pthread_join(thread, nullptr);
  EXPECT_EQ(runsOnPthread, 1);

  std::promise<int> runsOnWorker;
  WorkerPool::shared().submit(QualityOfService::Default, [&] { runsOnWorker.set_value(tHookRuns); });
  EXPECT_EQ(runsOnWorker.get_future().get(), 1) << "the pool's own call does not run it a second time";

  EXPECT_EQ(tHookRuns, 0) << "the thread that set the hook did not start through it";
}

TEST(ThreadStartHookTest, NoHookNoRun) {
  int runs = -1;
  std::thread([&] { runs = tHookRuns; }).join();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace pal
