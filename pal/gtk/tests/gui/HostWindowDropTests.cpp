// A file drag over the desktop host's window: the host keeps the destination under the drag across drag
// events, and a view that goes away mid-drag (removed and freed, or merely removed) or a window destination
// that its owner withdraws is never called after it has gone.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "pal/gtk/HostWindow.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

using Log = std::vector<std::string>;

// Writes what it is told into a log that outlives it, under its own name.
class Recorder : public DraggingDestination {
 public:
  Recorder(std::shared_ptr<Log> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
  unsigned draggingEntered(DraggingInfo& info) override {
    log_->push_back(name_ + " entered " + info.draggingPasteboard()->fileNames().front());
    return DragOperationCopy;
  }
  unsigned draggingUpdated(DraggingInfo&) override {
    log_->push_back(name_ + " updated");
    return DragOperationCopy;
  }
  void draggingExited(DraggingInfo*) override { log_->push_back(name_ + " exited"); }
  bool performDragOperation(DraggingInfo&) override {
    log_->push_back(name_ + " dropped");
    return true;
  }

 private:
  std::shared_ptr<Log> log_;
  std::string name_;
};

class DropView : public View, public Recorder {
 public:
  DropView(Rect frame, std::shared_ptr<Log> log) : View(frame), Recorder(std::move(log), "view") {}
};

class HostWindowDrop : public testsupport::GtkDisplayTest {
 protected:
  HostWindowDrop() {
    // The drop view takes the left half; the window's own destination the rest.
    window->setContentView(std::make_shared<View>(Rect(0, 0, 200, 100)));
    window->contentView()->addSubview(view);
    window->setDraggingDestination(&windowDestination);
  }
  ~HostWindowDrop() override { window->setDraggingDestination(nullptr); }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  Recorder windowDestination{log, "window"};
  Ref<Window> window = Window::make({200, 100});
  Ref<DropView> view = std::make_shared<DropView>(Rect(0, 0, 100, 100), log);
  HostWindow host{window};
};

TEST_F(HostWindowDrop, TheDestinationUnderTheDragHearsEnterUpdateExitAndTheDrop) {
  EXPECT_EQ(host.dragEntered({"/media/a.mp4"}, 50, 50), DragOperationCopy);
  EXPECT_EQ(host.dragMoved(60, 50), DragOperationCopy);
  host.dragMoved(150, 50);
  host.dragLeft();
  host.dragEntered({"/media/b.mp4"}, 150, 50);
  EXPECT_TRUE(host.dropped({"/media/b.mp4"}, 40, 50));
  EXPECT_EQ(*log,
            (Log{"view entered /media/a.mp4", "view updated", "view exited", "window entered /media/a.mp4",
                 "window exited", "window entered /media/b.mp4", "view dropped"}));
}

TEST_F(HostWindowDrop, AViewFreedMidDragIsNeverCalledAgain) {
  host.dragEntered({"/media/a.mp4"}, 50, 50);
  view->removeFromSuperview();
  view.reset();  // the last owner: the view is gone
  // Over the same spot there is now only the content view, so the window's destination takes the drag.
  EXPECT_EQ(host.dragMoved(50, 50), DragOperationCopy);
  host.dragLeft();
  EXPECT_EQ(*log, (Log{"view entered /media/a.mp4", "window entered /media/a.mp4", "window exited"}));
}

TEST_F(HostWindowDrop, AViewRemovedButAliveHearsTheDragLeaveAndAWithdrawnWindowDestinationDoesNot) {
  host.dragEntered({"/media/a.mp4"}, 50, 50);
  view->removeFromSuperview();
  host.dragMoved(50, 50);
  window->setDraggingDestination(nullptr);
  host.dragLeft();
  EXPECT_EQ(*log, (Log{"view entered /media/a.mp4", "view exited", "window entered /media/a.mp4"}));
}

}  // namespace
}  // namespace pal::gtk
