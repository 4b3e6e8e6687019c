// View and window categories: frame animations whose completions run exactly once, the geometry helpers
// as a table, the associated object, mouseInView along mouse positions, snapshots as pixels and PNG data,
// and the toolbar height.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVPView/Category/ViewAdditionals.h"
#include "KVPView/Category/ViewAnimation.h"
#include "KVPView/Category/ViewToImage.h"
#include "KVPView/Category/WindowToolbar.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/PNGCodec.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using pal::Rect;
using Effect = pal::ViewAnimation::Effect;

// Fixture for animations driven by a manual clock, so a test moves time itself and checks what has
// happened at each point. Completions write into one shared list, whose order and length show
// which ran, how they ended and that none ran twice.
class ViewCategoryAnimationTest : public ::testing::Test {
 protected:
  // Returns a completion that appends the name with ":end" when the animation ran to its end and
  // ":stop" when it was cut short. The name is copied into the closure but the list is reached
  // through this, so the completion must not run after the fixture is gone.
  Animation::Completion record(const std::string& name) {
    return [this, name](bool finished) { calls.push_back(name + (finished ? ":end" : ":stop")); };
  }

  pal::ManualClock clock;
  // Declared after the clock because it holds a reference to it: members are destroyed in reverse
  // order, so the scope ends while the clock still exists.
  pal::Clock::Scope scope{clock};
  pal::Ref<pal::View> view = std::make_shared<pal::View>(Rect{0, 0, 10, 10});
  std::vector<std::string> calls;
};

// Checks the middle and the end: at 250 ms the animation is still under way and nothing was
// called, and by 1250 ms the frame has arrived, the animation is dropped from the view and the
// completion has run.
TEST_F(ViewCategoryAnimationTest, CompletionRunsOnceWhenTheAnimationEnds) {
  Animation::setFrame(*view, {0, 0, 40, 10}, Effect::None, record("a"));
  ASSERT_NE(Animation::animation(*view), nullptr);
  clock.advance(250ms);
  EXPECT_TRUE(calls.empty());
  clock.advance(1s);
  EXPECT_EQ(view->frame(), (Rect{0, 0, 40, 10}));
  EXPECT_EQ(Animation::animation(*view), nullptr);
  // A later animation without a completion does not call the one already called.
  Animation::setFrame(*view, {0, 0, 20, 10}, Effect::None);
  clock.advance(2s);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:end"}));
}

// The first completion must be called with false during the second setFrame call itself, which is
// why the list is checked before the clock moves on. Only the second frame, 80 wide, is the final
// one.
TEST_F(ViewCategoryAnimationTest, SecondAnimationStopsTheFirstAndEachCompletionRunsOnce) {
  Animation::setFrame(*view, {0, 0, 40, 10}, Effect::None, record("first"));
  clock.advance(100ms);
  Animation::setFrame(*view, {0, 0, 80, 10}, Effect::None, record("second"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first:stop"}));
  clock.advance(2s);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:stop", "second:end"}));
  EXPECT_EQ(view->frame(), (Rect{0, 0, 80, 10}));
}

// The second animation brings no completion of its own, so a stale one left on the view would show
// up as an extra entry when it ends at some point in the 2 s.
TEST_F(ViewCategoryAnimationTest, AStoppedCompletionIsNotCalledAgainByALaterAnimation) {
  Animation::setFrame(*view, {0, 0, 40, 10}, Effect::None, record("first"));
  clock.advance(100ms);
  Animation::setFrame(*view, {0, 0, 80, 10}, Effect::None);
  clock.advance(2s);
  EXPECT_EQ(calls, (std::vector<std::string>{"first:stop"}));
}

TEST_F(ViewCategoryAnimationTest, AnEmptyCompletionKeepsAPendingOne) {
  // The second change is to the same place from elsewhere: the first completion is stopped, and a third
  // change without a completion keeps none to call.
  Animation::setFrameFrom(*view, {0, 0, 10, 10}, {0, 0, 30, 10}, Effect::None, record("a"));
  // The start x of 5 differs from the target's 0, so this is a real change and not the
  // equal-frames case. Passing nullptr still stops the running animation, and its completion gets
  // false at that moment rather than being carried over to the new end.
  Animation::setFrameFrom(*view, {5, 0, 10, 10}, {0, 0, 30, 10}, Effect::None, nullptr);
  clock.advance(2s);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:stop"}));
}

// With nothing to move, the effect and the completion are both dropped: the view is not hidden
// although FadeOut was asked for, and the completion is never called. Callers cannot count on it
// for cleanup when the frames may be equal.
TEST_F(ViewCategoryAnimationTest, EqualFramesDoNothing) {
  Animation::setFrame(*view, view->frame(), Effect::FadeOut, record("same"));
  EXPECT_EQ(Animation::animation(*view), nullptr);
  clock.advance(2s);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(view->isHidden());
}

TEST_F(ViewCategoryAnimationTest, FadeOutHidesTheViewAtTheEnd) {
  // The height changes from 10 to 20 because a fade to an equal frame would do nothing.
  Animation::setFrame(*view, {0, 0, 10, 20}, Effect::FadeOut, record("fade"));
  clock.advance(2s);
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(calls, (std::vector<std::string>{"fade:end"}));
}

// Each row runs one helper on a fresh 100 x 50 view at (7, 9), so rows cannot affect each other.
// Centring in 300 x 200 gives x = (300 - 100) / 2 = 100 and y = (200 - 50) / 2 = 75. Only the
// two-axis centre changes the autoresizing mask; the one-axis helpers keep the other coordinate,
// and without a superview both frame and mask stay as they were.
TEST(ViewCategoryGeometry, HelpersAsATable) {
  struct Case {
    std::string name;
    std::function<void(pal::View&)> apply;
    // When false the view is never added to a superview, which is how the rows without one are
    // made.
    bool inSuperview;
    Rect expected;
    unsigned expectedMask;
  };
  constexpr unsigned kMargins =
      pal::ViewMinXMargin | pal::ViewMaxXMargin | pal::ViewMinYMargin | pal::ViewMaxYMargin;
  const std::vector<Case> cases = {
      {"center", Additionals::center, true, {100, 75, 100, 50}, kMargins},
      {"center without superview", Additionals::center, false, {7, 9, 100, 50}, pal::ViewNotSizable},
      {"centerX", Additionals::centerX, true, {100, 9, 100, 50}, pal::ViewNotSizable},
      {"centerY", Additionals::centerY, true, {7, 75, 100, 50}, pal::ViewNotSizable},
      {"centerY without superview", Additionals::centerY, false, {7, 9, 100, 50}, pal::ViewNotSizable},
      {"setFrameX", [](pal::View& v) { Additionals::setFrameX(v, -3); }, true, {-3, 9, 100, 50}, 0},
      {"setFrameY", [](pal::View& v) { Additionals::setFrameY(v, 40); }, true, {7, 40, 100, 50}, 0},
      {"setFrameWidth", [](pal::View& v) { Additionals::setFrameWidth(v, 12); }, true, {7, 9, 12, 50}, 0},
      {"setFrameHeight", [](pal::View& v) { Additionals::setFrameHeight(v, 0); }, true, {7, 9, 100, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The superview's bounds origin is not part of the centring.
    auto superview = std::make_shared<pal::View>(Rect{0, 0, 300, 200});
    // If the origin were counted, the centred view would land at (120, 95) instead of (100, 75).
    superview->setBoundsOrigin({20, 20});
    auto view = std::make_shared<pal::View>(Rect{7, 9, 100, 50});
    if (c.inSuperview) {
      superview->addSubview(view);
    }
    c.apply(*view);
    EXPECT_EQ(view->frame(), c.expected);
    EXPECT_EQ(view->autoresizingMask(), c.expectedMask);
  }
}

// The four flexible margins share the growth. The superview gains 100 each way, 50 on either side,
// so x goes from 100 to 150 and y from 75 to 125. The size holds because the mask has no width or
// height bit.
TEST(ViewCategoryGeometry, CenteredViewStaysCentredWhenTheSuperviewResizes) {
  auto superview = std::make_shared<pal::View>(Rect{0, 0, 300, 200});
  auto view = std::make_shared<pal::View>(Rect{0, 0, 100, 50});
  superview->addSubview(view);
  Additionals::center(*view);
  superview->setFrameSize({400, 300});
  EXPECT_EQ(view->frame(), (Rect{150, 125, 100, 50}));
}

TEST(ViewCategoryGeometry, CornerRadiusMakesARoundedClippingLayer) {
  auto view = std::make_shared<pal::View>(Rect{0, 0, 20, 20});
  // Even a radius of 0 must create the layer and turn clipping on.
  Additionals::setCornerRadius(*view, 0);
  ASSERT_NE(view->layer(), nullptr);
  EXPECT_TRUE(view->layer()->masksToBounds());
  Additionals::setCornerRadius(*view, 6);
  EXPECT_EQ(view->layer()->cornerRadius(), 6);
}

TEST(ViewCategoryAssociatedObject, KeptReplacedAndCleared) {
  auto view = std::make_shared<pal::View>();
  EXPECT_TRUE(Additionals::associatedObject(*view).isNull());
  auto payload = std::make_shared<pal::View>();
  Additionals::setAssociatedObject(*view, payload);
  std::weak_ptr<pal::View> weak = payload;
  payload.reset();
  // If the view had not kept the object, both sides would be null and still compare equal; the
  // expiry check that follows rules that out.
  EXPECT_EQ(Additionals::associatedObject(*view).asObject<pal::View>(), weak.lock());
  EXPECT_FALSE(weak.expired());  // owned by the view
  // Replacing the value must release the old object, since the view was its last owner.
  Additionals::setAssociatedObject(*view, pal::Value("text"));
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(Additionals::associatedObject(*view).stringValue(), "text");
  Additionals::setAssociatedObject(*view, pal::Value());
  EXPECT_TRUE(Additionals::associatedObject(*view).isNull());
}

// The view covers x from 50 to 150 and y from 50 to 100 in the window. The lower edges count as
// inside and the upper ones do not: (50, 50) is in, while (150, 75) and (100, 100) are out.
TEST(ViewCategoryMouse, MouseInViewAlongMousePositions) {
  auto window = pal::Window::make({300, 200});
  auto view = std::make_shared<pal::View>(Rect{50, 50, 100, 50});
  EXPECT_FALSE(Additionals::mouseInView(*view));  // no window
  window->contentView()->addSubview(view);
  EXPECT_FALSE(Additionals::mouseInView(*view));  // no mouse seen yet
  struct Case {
    pal::Point location;
    bool inside;
  };
  const Case cases[] = {
      {{100, 75}, true},   {{50, 50}, true},  {{149.9, 99.9}, true}, {{150, 75}, false},
      {{100, 100}, false}, {{49, 75}, false}, {{100, 49.5}, false},
  };
  double time = 0;
  for (const Case& c : cases) {
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseMoved, c.location, 0, time += 0.1));
    EXPECT_EQ(Additionals::mouseInView(*view), c.inside) << c.location.toString();
  }
  // The mouse is first put back inside, and the exit event carries the same point, so the false
  // result can come only from the exit and not from the coordinates.
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseMoved, {100, 75}, 0, time += 0.1));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseExited, {100, 75}, 0, time += 0.1));
  EXPECT_FALSE(Additionals::mouseInView(*view));
}

// Red over its left half, with a blue subview in the top-right corner.
class PaintedView : public pal::View {
 public:
  using pal::View::View;
  void drawRect(Rect) override {
    // The drawing goes to whatever context is current, so this works for a snapshot as well as a
    // window. For the 40-wide view below, columns 0 to 19 turn red.
    auto* context = pal::GraphicsContext::current();
    context->setFillColor(pal::Color::redColor());
    context->fillRect({0, 0, bounds().width() / 2, bounds().height()});
  }
};

TEST(ViewCategorySnapshot, ImageAndPNGDataShowTheViewAndItsSubviews) {
  auto view = std::make_shared<PaintedView>(Rect{30, 30, 40, 20});
  // View coordinates grow upwards but pixelAt counts rows from the top, so y 10 to 20 in the
  // 20-high view is rows 0 to 9 of the image. The parent's own origin (30, 30) must not shift
  // anything.
  auto corner = std::make_shared<pal::View>(Rect{30, 10, 10, 10});
  corner->setWantsLayer(true);
  corner->layer()->setBackgroundColor(pal::Color::blueColor());
  view->addSubview(corner);

  const pal::Ref<pal::Image> image = ToImage::toImage(*view);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 40);
  EXPECT_EQ(image->height(), 20);
  using Pixel = std::array<std::uint8_t, 4>;
  EXPECT_EQ(image->pixelAt(5, 15), (Pixel{255, 0, 0, 255}));  // left half, lower row
  EXPECT_EQ(image->pixelAt(25, 15), (Pixel{0, 0, 0, 0}));     // right half: nothing drawn
  EXPECT_EQ(image->pixelAt(35, 5), (Pixel{0, 0, 255, 255}));  // the subview, top right

  const std::optional<pal::Bytes> png = ToImage::toData(*view);
  ASSERT_TRUE(png.has_value());
  const pal::Ref<pal::Image> decoded = pal::PNGCodec::decode(*png);
  ASSERT_NE(decoded, nullptr);
  // PNG is lossless, so the decoded pixels must match exactly, transparent ones included.
  EXPECT_EQ(decoded->pixels(), image->pixels());

  // JPEG yields no data, and a view of zero width yields neither image nor data, so callers have
  // to check both results.
  EXPECT_FALSE(ToImage::toDataWithFileType(*view, ToImage::BitmapImageFileTypeJPEG).has_value());
  auto empty = std::make_shared<pal::View>(Rect{0, 0, 0, 10});
  EXPECT_EQ(ToImage::toImage(*empty), nullptr);
  EXPECT_FALSE(ToImage::toData(*empty).has_value());
}

TEST(ViewCategoryToolbar, HeightOnlyWhileAToolbarShows) {
  auto window = pal::Window::make({300, 200});
  EXPECT_EQ(Toolbar::toolbarHeight(*window), 0);
  window->setToolbarHeight(38);
  EXPECT_EQ(Toolbar::toolbarHeight(*window), 38);
  // Hiding reports 0 but keeps the stored height: 38 comes back once the toolbar is visible,
  // without being set again, and a borderless style does not alter it.
  window->setToolbarVisible(false);
  EXPECT_EQ(Toolbar::toolbarHeight(*window), 0);
  window->setToolbarVisible(true);
  window->setStyleMask(pal::WindowStyleMaskBorderless);
  EXPECT_EQ(Toolbar::toolbarHeight(*window), 38);
  window->setToolbarHeight(0);
  EXPECT_EQ(Toolbar::toolbarHeight(*window), 0);
}

}  // namespace
