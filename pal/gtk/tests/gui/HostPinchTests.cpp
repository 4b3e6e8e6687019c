// A pinch over a host window goes to the magnification recognizer of the view under the fingers (or of the
// nearest superview with one): it begins there unless the recognizer refuses, follows the spread and ends.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <vector>

#include "pal/gtk/HostWindow.h"
#include "pal/ui/MagnificationGestureRecognizer.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

using State = MagnificationGestureRecognizer::State;

struct Seen {
  State state;
  double magnification;
};

class HostPinch : public testsupport::GtkDisplayTest {
 protected:
  void SetUp() override {
    window->setContentView(content);
    // The left half holds a view with a recognizer; its subview has none, so a pinch there reaches it.
    content->addSubview(left);
    left->addSubview(inner);
    recognizer->setShouldBegin([this](MagnificationGestureRecognizer&) {
      ++asked;
      return allow;
    });
    MagnificationGestureRecognizer::attach(*left, recognizer);
  }

  Ref<Window> window = Window::make({300, 200});
  Ref<View> content = std::make_shared<View>(Rect(0, 0, 300, 200));
  Ref<View> left = std::make_shared<View>(Rect(0, 0, 150, 200));
  Ref<View> inner = std::make_shared<View>(Rect(10, 10, 50, 50));
  std::vector<Seen> seen;
  Ref<MagnificationGestureRecognizer> recognizer =
      MagnificationGestureRecognizer::make([this](MagnificationGestureRecognizer& r) {
        seen.push_back({r.state(), r.magnification()});
      });
  int asked = 0;
  bool allow = true;
  HostWindow host{window};
};

TEST_F(HostPinch, APinchOverTheViewOrItsSubviewBeginsChangesAndEndsItsRecognizer) {
  EXPECT_EQ(recognizer->view(), left);
  ASSERT_TRUE(host.pinchBegan(30, 170));  // over the inner view (top-left origin)
  EXPECT_EQ(recognizer->locationInWindow(), (Point{30, 30}));
  host.pinchChanged(1.5);
  host.pinchChanged(0.8);
  host.pinchEnded(false);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].state, State::Began);
  EXPECT_EQ(seen[0].magnification, 0);
  EXPECT_EQ(seen[1].state, State::Changed);
  EXPECT_DOUBLE_EQ(seen[1].magnification, 0.5);
  EXPECT_DOUBLE_EQ(seen[2].magnification, -0.2);
  EXPECT_EQ(seen[3].state, State::Ended);
  // After the end further spreads reach nobody.
  host.pinchChanged(2);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(HostPinch, APinchElsewhereOrARefusedOneReachesNoRecognizer) {
  EXPECT_FALSE(host.pinchBegan(250, 100)) << "the right half has no recognizer";
  EXPECT_EQ(asked, 0);
  allow = false;
  EXPECT_FALSE(host.pinchBegan(30, 100));
  EXPECT_EQ(asked, 1);
  host.pinchChanged(1.5);
  host.pinchEnded(false);
  EXPECT_TRUE(seen.empty());

  // A cancelled pinch ends as cancelled; a view that goes takes its recognizer's place with it.
  allow = true;
  ASSERT_TRUE(host.pinchBegan(30, 100));
  host.pinchEnded(true);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].state, State::Cancelled);
  left->removeFromSuperview();
  const Weak<View> gone = left;
  inner.reset();
  left.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(recognizer->view(), nullptr);
  EXPECT_FALSE(host.pinchBegan(30, 100));
}

}  // namespace
}  // namespace pal::gtk
