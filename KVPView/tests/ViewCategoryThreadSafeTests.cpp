// The redraw check: requests off the main thread are logged and carried out on the main queue.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KVPView/Category/ViewThreadSafe.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/ProgressIndicator.h"
#include "pal/ui/Window.h"

namespace {

// Fixture that collects the check's log lines, so a test can tell a request that was only moved to
// the main queue from one that was also logged.
class ViewCategoryThreadSafeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThreadSafe::setLogSink([this](const std::string& line) { lines.push_back(line); });
    ThreadSafe::load();
    // The second load must change nothing; the tests below expect a single log line for one
    // request.
    ThreadSafe::load();
  }
  // The sink installed in SetUp captures this fixture, so it is replaced before the fixture is
  // destroyed.
  void TearDown() override {
    ThreadSafe::setLogSink([](const std::string&) {});
  }
  // Joins before returning, so the work is finished when the test reads the lines, which have no
  // lock of their own.
  static void onAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

  std::vector<std::string> lines;
};

TEST_F(ViewCategoryThreadSafeTest, InstalledOnceThroughTheViewHook) {
  EXPECT_EQ(pal::View::redrawRequestHook(), &ThreadSafe::checkRedrawRequest);
}

TEST_F(ViewCategoryThreadSafeTest, MainThreadRequestsGoOnAtOnceWithoutALog) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  view->setNeedsDisplay(true);
  EXPECT_TRUE(view->needsDisplay());
  // Cleared first so that the dirty rect checked next comes from the partial request alone.
  view->setNeedsDisplay(false);
  view->setNeedsDisplayInRect(pal::Rect(1, 1, 2, 2));
  EXPECT_EQ(view->dirtyRect(), pal::Rect(1, 1, 2, 2));
  EXPECT_TRUE(lines.empty());
}

TEST_F(ViewCategoryThreadSafeTest, OffMainRequestIsLoggedAndRepostedToTheMainQueue) {
  auto window = pal::Window::make({20, 20});
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  window->contentView()->addSubview(view);
  // Displaying clears the initial need to draw; otherwise the later checks could not tell the
  // request's effect from it.
  window->display();
  ASSERT_FALSE(view->needsDisplay());
  onAnotherThread([&] { view->setNeedsDisplayInRect(pal::Rect(2, 2, 3, 3)); });
  ASSERT_EQ(lines.size(), 1u);
  // A result of 0 from rfind with position 0 means the line starts with this text.
  EXPECT_EQ(lines[0].rfind("Invalid call thread. <Callstacks: (", 0), 0u);
  EXPECT_NE(lines[0].find("  1  "), std::string::npos);  // a call stack with frames
  EXPECT_FALSE(view->needsDisplay());                    // nothing touched off the main thread
  // Runs the main queue on the test's own thread until nothing is left, which carries out the
  // reposted request with its rectangle intact.
  while (pal::RunLoop::main().runOnce()) {
  }
  EXPECT_TRUE(view->needsDisplay());
  EXPECT_EQ(view->dirtyRect(), pal::Rect(2, 2, 3, 3));
  EXPECT_TRUE(window->viewsNeedDisplay());
  EXPECT_EQ(lines.size(), 1u);  // the main-thread repeat is not logged
}

TEST_F(ViewCategoryThreadSafeTest, ProgressIndicatorIsNotLoggedButStillMovedToMain) {
  auto indicator = std::make_shared<pal::ProgressIndicator>(pal::Rect(0, 0, 10, 10));
  EXPECT_TRUE(ThreadSafe::isExempt(*indicator));
  EXPECT_FALSE(ThreadSafe::isExempt(pal::View()));
  // Cleared on the main thread so that the final true can come only from the other thread's
  // request.
  indicator->setNeedsDisplay(false);
  onAnotherThread([&] { indicator->setNeedsDisplay(true); });
  EXPECT_TRUE(lines.empty());
  while (pal::RunLoop::main().runOnce()) {
  }
  EXPECT_TRUE(indicator->needsDisplay());
}

TEST_F(ViewCategoryThreadSafeTest, AViewGoneBeforeTheMainQueueRunsIsLeftAlone) {
  auto view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  onAnotherThread([&] { view->setNeedsDisplay(true); });
  // Drops the test's reference while the request is still queued; draining must cope with that.
  // The one line was logged when the request was made.
  view.reset();
  while (pal::RunLoop::main().runOnce()) {
  }
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
