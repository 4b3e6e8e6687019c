// Scroll and clip views: the visible part of flipped and unflipped documents, constrained scrolling, the
// bounds- and frame-changed notifications, wheel scrolling with precise and line deltas, the background.

#include <gtest/gtest.h>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/ViewNotifications.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using pal::Point;
using pal::Rect;

// A plain view whose orientation is chosen when it is made, so that the same test can run with y
// growing down or up.
class Document : public pal::View {
 public:
  Document(Rect frame, bool flipped) : pal::View(frame), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }

 private:
  bool flipped_;
};

// A 200 by 100 scroll view over a larger document. With the default size the visible origin can go
// up to 1000 - 200 = 800 and 800 - 100 = 700.
struct Scroller {
  explicit Scroller(bool flipped, pal::Size documentSize = {1000, 800})
      : scroll(std::make_shared<pal::ScrollView>(Rect{0, 0, 200, 100})),
        document(std::make_shared<Document>(Rect{{0, 0}, documentSize}, flipped)) {
    scroll->setDocumentView(document);
  }
  pal::Ref<pal::ScrollView> scroll;
  pal::Ref<Document> document;
};

TEST(ScrollViewTest, TheClipViewFillsTheScrollViewAndHoldsTheDocument) {
  Scroller s(true);
  EXPECT_EQ(s.scroll->contentView()->frame(), (Rect{0, 0, 200, 100}));
  EXPECT_EQ(s.scroll->documentView(), s.document.get());
  // The document's parent is the clip view, not the scroll view. Scrolling moves the clip view's
  // bounds over the document.
  EXPECT_EQ(s.document->superview(), s.scroll->contentView());
  EXPECT_EQ(pal::enclosingScrollView(*s.document), s.scroll.get());
  // The search starts above the given view, so a scroll view is not its own enclosing one.
  EXPECT_EQ(pal::enclosingScrollView(*s.scroll), nullptr);
  EXPECT_EQ(s.scroll->documentVisibleRect(), (Rect{0, 0, 200, 100}));
}

TEST(ScrollViewTest, ScrollingIsKeptInsideTheDocument) {
  struct Case {
    bool flipped;
    pal::Size document;
    Point to;
    Rect visible;
  };
  // Each axis is clamped on its own between 0 and document size minus visible size. A document
  // smaller than the view has no room to scroll, and the visible rectangle is cut to the document,
  // 150 by 60.
  const Case cases[] = {
      {true, {1000, 800}, {300, 50}, {300, 50, 200, 100}},
      {false, {1000, 800}, {300, 50}, {300, 50, 200, 100}},
      {true, {1000, 800}, {950, 900}, {800, 700, 200, 100}},  // clamped to the far ends
      {true, {1000, 800}, {-40, -10}, {0, 0, 200, 100}},
      {true, {150, 60}, {30, 30}, {0, 0, 150, 60}},  // a smaller document stays at its origin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.toString());
    Scroller s(c.flipped, c.document);
    s.scroll->contentView()->scrollToPoint(c.to);
    EXPECT_EQ(s.scroll->documentVisibleRect(), c.visible);
  }
}

TEST(ScrollViewTest, AShrinkingDocumentPullsTheBoundsBackInside) {
  Scroller s(true);
  s.scroll->contentView()->scrollToPoint({800, 0});
  // The far end moves from 1000 - 200 = 800 to 500 - 200 = 300. The bounds must follow when the
  // document changes size, without another scroll call.
  s.document->setFrameSize({500, 800});
  EXPECT_EQ(s.scroll->documentVisibleRect(), (Rect{300, 0, 200, 100}));
}

TEST(ScrollViewTest, BoundsAndFrameChangesArePostedWithTheirViews) {
  Scroller s(true);
  std::vector<std::string> heard;
  auto& center = pal::NotificationCenter::defaultCenter();
  // The observer is registered for this object alone, and the same reference is compared with the
  // sender in the callback.
  pal::Ref<pal::Object> clip = s.scroll->contentView()->shared_from_this();
  auto bounds =
      center.addObserver(pal::kViewBoundsDidChangeNotification, clip, [&](const pal::Notification& n) {
        EXPECT_EQ(n.object, clip);
        heard.push_back("bounds");
      });
  auto frame = center.addObserver(pal::kViewFrameDidChangeNotification, s.scroll,
                                  [&](const pal::Notification&) { heard.push_back("frame"); });
  s.scroll->contentView()->scrollToPoint({10, 0});
  s.scroll->contentView()->scrollToPoint({10, 0});  // no move, no notice
  // The resize widens the clip view as well, but adds no bounds notice, because x = 10 is still in
  // range and the origin does not move.
  s.scroll->setFrameSize({300, 100});
  EXPECT_EQ(heard, (std::vector<std::string>{"bounds", "frame"}));
  EXPECT_EQ(s.scroll->contentView()->frame().size, (pal::Size{300, 100}));
  // Compares the characters, not the pointers, which fixes the name for observers that register
  // with the literal string.
  EXPECT_STREQ(pal::kViewBoundsDidChangeNotification, "NSViewBoundsDidChangeNotification");
}

TEST(ScrollViewTest, TheWheelScrollsTowardsTheTopOrLeftForPositiveDeltas) {
  struct Case {
    bool flipped;
    bool precise;
    double dx;
    double dy;
    Rect visible;
  };
  // Each starts scrolled to the middle of a 1000 x 800 document: {400, 350}.
  const Case cases[] = {
      {true, true, 0, 30, {400, 320, 200, 100}},   // content moves down: nearer the top
      {false, true, 0, 30, {400, 380, 200, 100}},  // unflipped: the top has the larger y
      {true, true, -25, 0, {425, 350, 200, 100}},  // content moves left
      {true, false, 0, -2, {400, 370, 200, 100}},  // two lines of 10 points
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flipped << c.precise << c.dx << "," << c.dy);
    Scroller s(c.flipped);
    auto window = pal::Window::make({200, 100});
    // The event is sent through the window, so the scroll view has to be in its view tree. Both
    // are 200 by 100, which puts the point {50, 50} over the document.
    window->contentView()->addSubview(s.scroll);
    // The middle leaves room on every side, so clamping cannot hide a wrong direction or distance.
    s.scroll->contentView()->scrollToPoint({400, 350});
    // The wheel event lands on the document and climbs to the scroll view.
    window->sendEvent(pal::Event::scrollWheelEvent({50, 50}, 0, 1, c.dx, c.dy, c.precise));
    EXPECT_EQ(s.scroll->documentVisibleRect(), c.visible);
  }
}

// Checks stored settings alone, without a document or a window. Turning on the vertical scroller
// must leave the horizontal one off.
TEST(ScrollViewTest, ScrollersAndBorderAreKeptAsState) {
  pal::ScrollView scroll(Rect{0, 0, 10, 10});
  EXPECT_EQ(scroll.borderType(), pal::BorderType::NoBorder);
  scroll.setBorderType(pal::BorderType::BezelBorder);
  scroll.setHasVerticalScroller(true);
  EXPECT_EQ(scroll.borderType(), pal::BorderType::BezelBorder);
  EXPECT_TRUE(scroll.hasVerticalScroller());
  EXPECT_FALSE(scroll.hasHorizontalScroller());
}

TEST(ScrollViewTest, TheClipViewPaintsTheBackgroundBehindTheDocument) {
  auto window = pal::Window::make({200, 100});
  auto scroll = std::make_shared<pal::ScrollView>(Rect{0, 0, 200, 100});
  // The document covers the left half. The sampled point at x = 150 lies beside it, where nothing
  // but the clip view's background can show.
  scroll->setDocumentView(std::make_shared<Document>(Rect{0, 0, 100, 100}, true));
  const pal::Color red = pal::Color::deviceRGB(1, 0, 0);
  scroll->setBackgroundColor(red);
  window->contentView()->addSubview(scroll);
  window->display();
  EXPECT_EQ(pal::testing::pixelAtPoint(*window->backingImage(), 150, 50), pal::testing::bytes(red));
  // The second display has to clear the red left by the first as well as skip painting it again.
  scroll->setDrawsBackground(false);
  window->display();
  EXPECT_EQ(pal::testing::pixelAtPoint(*window->backingImage(), 150, 50), pal::testing::kClear);
}

}  // namespace
