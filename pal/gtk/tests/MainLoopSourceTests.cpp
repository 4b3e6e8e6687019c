#include <gtest/gtest.h>

#include <glib.h>

#include <thread>
#include <vector>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/gtk/MainLoopSource.h"

namespace pal::gtk {
namespace {

// A private GLib context, iterated by hand, stands in for GTK's.
class MainLoopSourceTest : public ::testing::Test {
 protected:
  MainLoopSourceTest() : context(g_main_context_new()) {}
  ~MainLoopSourceTest() override { g_main_context_unref(context); }

  // Iterates the context until `done` holds; blocking iterations wait for the wake-up descriptor.
  template <class Done>
  void iterateUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      g_main_context_iteration(context, TRUE);
    }
  }

  GMainContext* context;
};

TEST_F(MainLoopSourceTest, MainQueueWorkFromOtherThreadsRunsOnTheMainThreadInOrder) {
  MainLoopSource source(context);
  std::vector<int> order;
  std::vector<bool> onMain;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) {
      DispatchQueue::main()->async([&, i] {
        order.push_back(i);
        onMain.push_back(RunLoop::isMainThread());
      });
    }
  });
  poster.join();
  iterateUntil([&] { return order.size() == 5; });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(onMain, std::vector<bool>(5, true));
  EXPECT_GE(source.dispatchCount(), 1u);
}

TEST_F(MainLoopSourceTest, WorkPostedByWorkRunsOnALaterDispatch) {
  MainLoopSource source(context);
  int steps = 0;
  std::function<void()> step = [&] {
    if (++steps < 3) {
      RunLoop::main().perform(step);
    }
  };
  RunLoop::main().perform(step);
  iterateUntil([&] { return steps == 3; });
  EXPECT_EQ(steps, 3);
  EXPECT_GE(source.dispatchCount(), 3u);
}

TEST_F(MainLoopSourceTest, RunLoopTimerFiresWhenTheClockPassesItsDeadline) {
  ManualClock clock;
  Clock::Scope scope(clock);
  MainLoopSource source(context);
  int fired = 0;
  RunLoop::main().scheduleTimer(std::chrono::seconds(5), [&](RunLoop::Timer&) { ++fired; });

  // Advanced from another thread, the clock hands the firing to the loop, which the GLib source runs.
  std::thread([&] { clock.advance(std::chrono::seconds(4)); }).join();
  while (g_main_context_iteration(context, FALSE)) {
  }
  EXPECT_EQ(fired, 0);
  std::thread([&] { clock.advance(std::chrono::seconds(1)); }).join();
  iterateUntil([&] { return fired == 1; });
  EXPECT_EQ(fired, 1);
}

// The context's own wait ends at the deadline of the loop's earliest timer on the system clock, and the
// block runs in the dispatch that follows.
TEST_F(MainLoopSourceTest, TheContextWaitsNoLongerThanTheLoopsEarliestTimer) {
  MainLoopSource source(context);
  const auto contextTimeout = [&] {
    gint priority = 0;
    g_main_context_acquire(context);
    g_main_context_prepare(context, &priority);
    gint timeout = 0;
    GPollFD descriptors[8];
    g_main_context_query(context, priority, &timeout, descriptors, 8);
    g_main_context_release(context);
    return timeout;
  };
  EXPECT_EQ(contextTimeout(), -1);
  RunLoop::Timer far = RunLoop::main().scheduleTimer(std::chrono::seconds(5), [](RunLoop::Timer&) {});
  const gint timeout = contextTimeout();
  EXPECT_GT(timeout, 4000);
  EXPECT_LE(timeout, 5000);
  far.cancel();
  EXPECT_EQ(contextTimeout(), -1);

  bool fired = false;
  bool onMain = false;
  RunLoop::main().scheduleTimer(std::chrono::milliseconds(20), [&](RunLoop::Timer&) {
    fired = true;
    onMain = RunLoop::isMainThread();
  });
  iterateUntil([&] { return fired; });
  EXPECT_TRUE(fired);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(contextTimeout(), -1);
}

TEST_F(MainLoopSourceTest, DestroyedSourceNoLongerRunsTheLoop) {
  bool ran = false;
  { MainLoopSource source(context); }
  RunLoop::main().perform([&] { ran = true; });
  while (g_main_context_iteration(context, FALSE)) {
  }
  EXPECT_FALSE(ran);
  RunLoop::main().runOnce();  // leave no work behind for the next test
  EXPECT_TRUE(ran);
}

TEST(MainLoopSourceThread, RefusesToBeMadeOffTheMainThread) {
  bool threw = false;
  std::thread([&] {
    try {
      MainLoopSource source;
    } catch (const std::logic_error&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
}

TEST_F(MainLoopSourceTest, TheContextsWaitIsReportedToTheMainLoopsActivityObservers) {
  std::vector<RunLoop::Activity> seen;
  RunLoop::ObserverToken token =
      RunLoop::main().addActivityObserver([&](RunLoop::Activity activity) { seen.push_back(activity); });
  {
    MainLoopSource source(context);
    // A GLib timeout source: work of the toolkit's own, not of pal's loop, still wakes the context.
    bool fired = false;
    GSource* timeout = g_timeout_source_new(1);
    g_source_set_callback(
        timeout,
        [](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &fired, nullptr);
    g_source_attach(timeout, context);
    g_source_unref(timeout);
    iterateUntil([&] { return fired; });
    ASSERT_TRUE(fired);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), RunLoop::Activity::BeforeWaiting);
    EXPECT_EQ(seen.back(), RunLoop::Activity::AfterWaiting);
  }
  // The source gone, the context's poll is its own again.
  seen.clear();
  g_main_context_iteration(context, FALSE);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace pal::gtk
