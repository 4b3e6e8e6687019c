/*
 * Checks how a host window runs a video view's GL drawer through its life: attached once, asked to
 * draw at the view's size, and detached exactly once. A recording drawer counts the calls and
 * notes whether a GL context was current in attach and detach. The fixture gives the drawer to the
 * view before a HostWindow exists; each test then makes the host, shows it and runs the main loop
 * until the counts move.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <atomic>
#include <thread>
#include <utility>

#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/VideoView.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

// A drawer that records how the host runs it, and whether a GL context was current for each call.
class RecordingDrawer : public VideoGlDrawer {
 public:
  bool attachGl(const Environment& environment, std::function<void()> due) override {
    ++attaches;
    attachedInContext = gdk_gl_context_get_current() != nullptr;
    // Looks up a basic GL function through the host's own lookup, testing the pointer first
    // because calling a null one would crash.
    foundFunctions = environment.procAddress && environment.procAddress(environment.procData, "glClear");
    frameDue = std::move(due);
    return true;
  }
  // Reads and clears the flag in one step, so one notice is taken once even if another thread sets
  // it again meanwhile.
  bool takeFrameDue() override { return pending.exchange(false); }
  void drawGl(int, int width, int height) override {
    ++draws;
    drawnWidth = width;
    drawnHeight = height;
  }
  void detachGl() override {
    ++detaches;
    detachedInContext = gdk_gl_context_get_current() != nullptr;
  }

  int attaches = 0;
  int draws = 0;
  int detaches = 0;
  int drawnWidth = 0;
  int drawnHeight = 0;
  bool attachedInContext = false;
  bool detachedInContext = false;
  bool foundFunctions = false;
  // Atomic because the worker thread sets it while the drawer's other fields stay with the main
  // thread.
  std::atomic<bool> pending{false};
  std::function<void()> frameDue;
};

class GlVideoAreaDisplay : public testsupport::GtkDisplayTest {
 protected:
  void SetUp() override {
    window = Window::make({200, 120});
    auto content = std::make_shared<View>(Rect(0, 0, 200, 120));
    video = std::make_shared<VideoView>(Rect(20, 10, 100, 60));
    content->addSubview(video);
    window->setContentView(content);
    video->setGlDrawer(drawer);
  }

  MainLoopSource loopSource;
  Ref<Window> window;
  Ref<VideoView> video;
  std::shared_ptr<RecordingDrawer> drawer = std::make_shared<RecordingDrawer>();
};

TEST_F(GlVideoAreaDisplay, DrawsWhereTheViewLiesOnNoticesFromAnyThreadAndDetachesWhenTheWindowGoes) {
  {
    HostWindow host(window);
    host.show();
    ASSERT_TRUE(iterateUntil([&] { return drawer->draws > 0; }));
    EXPECT_TRUE(drawer->attachedInContext);
    EXPECT_TRUE(drawer->foundFunctions);
    EXPECT_EQ(drawer->drawnWidth, 100);
    EXPECT_EQ(drawer->drawnHeight, 60);

    const int before = drawer->draws;
    std::thread([&] {
      // The flag is set before the notice, so a host that asks takeFrameDue at once finds the
      // frame.
      drawer->pending = true;
      drawer->frameDue();
    }).join();
    EXPECT_TRUE(iterateUntil([&] { return drawer->draws > before; })) << "a new picture is drawn";
    EXPECT_EQ(drawer->detaches, 0);
  }
  EXPECT_EQ(drawer->attaches, 1);
  EXPECT_EQ(drawer->detaches, 1);
  EXPECT_TRUE(drawer->detachedInContext);
}

TEST_F(GlVideoAreaDisplay, ADrawerTakenAwayOrReleasedIsDetachedAtOnce) {
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return drawer->attaches == 1; }));
  video->setGlDrawer(nullptr);
  // No loop runs between the call and this check, so a detach put off to a later turn would fail.
  EXPECT_EQ(drawer->detaches, 1) << "before setGlDrawer returned";
  EXPECT_TRUE(drawer->detachedInContext);

  auto second = std::make_shared<RecordingDrawer>();
  video->setGlDrawer(second);
  ASSERT_TRUE(iterateUntil([&] { return second->attaches == 1; }));
  second->releaseFromHost();
  EXPECT_EQ(second->detaches, 1);
  EXPECT_TRUE(second->detachedInContext);
}

}  // namespace
}  // namespace pal::gtk
