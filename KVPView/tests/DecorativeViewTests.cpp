// Decorative views: angle-to-points table, rendered pixels of gradients, rounded and bordered coloured
// views, the gradient layer's life, gravity names and the background-colour fade.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "KVPView/View/MZRColoredView.h"
#include "KVPView/View/MZRFlippedView.h"
#include "KVPView/View/MZRGradientView.h"
#include "KVPView/View/MZRImageView.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/Window.h"

using namespace std::chrono_literals;

namespace {

// Checks decorative views in two ways: by asking a view for its computed values, and by drawing it
// in a window and reading bytes back through pixel(). That helper takes points with y growing
// upward and returns red, green, blue and alpha. It reads the backing image as it stands, so a
// test must call display() or displayIfNeeded() between a change and the read. The tests share no
// state; each builds its own views, and the fade test also brings its own clock.
std::array<int, 4> pixel(const pal::Window& window, double x, double y) {
  pal::Ref<pal::Image> image = window.backingImage();
  // The casts drop fractions, and image rows count from the top, so y is turned over: with 60
  // rows, the point (10.5, 10.5) reads column 10, row 49.
  auto p = image->pixelAt(int(x), image->height() - 1 - int(y));
  return {p[0], p[1], p[2], p[3]};
}

TEST(DecorativeGradientAngle, PointsForAnglesTable) {
  // Start and end are fractions of the view's size with y growing upward, so {0.5, 1} is the
  // middle of the top edge.
  struct Case {
    double w, h, angle;
    pal::Point start, end;
  };
  // Angles wrap at 360, so 450 gives the points of 90. In between, the line runs through the
  // centre at the true angle, which makes the points depend on the shape: at 10 degrees in 200 x
  // 100, half the width rises 100 * tan(10°), about 17.6, or 0.176 of the height, giving y = 0.676
  // at the start and 0.324 at the end.
  const Case cases[] = {
      {100, 100, 0, {0, 0.5}, {1, 0.5}},
      {100, 100, 360, {0, 0.5}, {1, 0.5}},
      {100, 100, 90, {0.5, 1}, {0.5, 0}},
      {100, 100, 450, {0.5, 1}, {0.5, 0}},
      {100, 100, 180, {1, 0.5}, {0, 0.5}},
      {100, 100, 270, {0.5, 0}, {0.5, 1}},
      {100, 100, 45, {0, 1}, {1, 0}},
      {200, 100, 90, {0.5, 1}, {0.5, 0}},
      {200, 100, 10, {0, 0.5 + std::tan(10 * M_PI / 180)}, {1, 0.5 - std::tan(10 * M_PI / 180)}},
  };
  for (const Case& c : cases) {
    auto view = std::make_shared<MZRGradientView>(pal::Rect(0, 0, c.w, c.h));
    view->setAngle(c.angle);
    // The angle reads back exactly as set; only the points are the same for 90 and 450.
    EXPECT_EQ(view->angle(), c.angle);
    EXPECT_NEAR(view->startPoint().x, c.start.x, 1e-9) << c.angle;
    EXPECT_NEAR(view->startPoint().y, c.start.y, 1e-9) << c.angle;
    EXPECT_NEAR(view->endPoint().x, c.end.x, 1e-9) << c.angle;
    EXPECT_NEAR(view->endPoint().y, c.end.y, 1e-9) << c.angle;
  }
}

TEST(DecorativeGradientAngle, ZeroSizeKeepsTheDefaultsUntilTheViewGetsASize) {
  auto view = std::make_shared<MZRGradientView>(pal::Rect(0, 0, 0, 40));
  // The angle is kept although no points can be worked out for a width of 0; the first usable size
  // then applies it without another call to setAngle.
  view->setAngle(90);
  EXPECT_EQ(view->startPoint(), (pal::Point{0, 0.5}));
  EXPECT_EQ(view->endPoint(), (pal::Point{1, 0.5}));
  EXPECT_TRUE(std::isfinite(view->startPoint().y));
  view->setFrameSize({40, 40});
  EXPECT_NEAR(view->startPoint().y, 1, 1e-9);
  EXPECT_NEAR(view->endPoint().y, 0, 1e-9);
  // Once computed, later resizes leave the points alone.
  view->setAngle(0);
  view->setFrameSize({80, 40});
  EXPECT_EQ(view->startPoint(), (pal::Point{0, 0.5}));

  auto window = pal::Window::make({20, 20});
  // Two colours and a slanted angle take the drawing path, not just the setter, through an empty
  // size.
  auto empty = std::make_shared<MZRGradientView>(pal::Rect(0, 0, 0, 0));
  empty->setColors({pal::Color::blackColor(), pal::Color::whiteColor()});
  empty->setAngle(45);
  window->contentView()->addSubview(empty);
  window->display();  // draws nothing and does not fail
  EXPECT_EQ(pixel(*window, 5, 5)[3], 0);
}

TEST(DecorativeGradientView, NinetyDegreesRunsFromTheTopDown) {
  auto window = pal::Window::make({40, 100});
  auto view = std::make_shared<MZRGradientView>(pal::Rect(0, 0, 40, 100));
  view->setColors({pal::Color::blackColor(), pal::Color::whiteColor()});
  view->setAngle(90);
  window->contentView()->addSubview(view);
  window->display();
  // The first colour sits at the start point, here the top edge. Each of the 100 rows adds about
  // 2.55, so the limits of 10 and 245 leave room for the second row from either end, and 6 covers
  // about two rows around the middle.
  EXPECT_LT(pixel(*window, 20, 98)[0], 10);  // top: black
  EXPECT_GT(pixel(*window, 20, 1)[0], 245);  // bottom: white
  EXPECT_NEAR(pixel(*window, 20, 50)[0], 128, 6);
  EXPECT_EQ(pixel(*window, 5, 50), pixel(*window, 35, 50));  // constant across
}

TEST(DecorativeGradientView, FewerThanTwoColoursShowNoGradientLayer) {
  auto window = pal::Window::make({20, 20});
  auto view = std::make_shared<MZRGradientView>(pal::Rect(0, 0, 20, 20));
  window->contentView()->addSubview(view);
  view->setColors({pal::Color::redColor()});
  window->display();
  EXPECT_TRUE(view->layer()->sublayers().empty());
  EXPECT_EQ(pixel(*window, 10, 10)[3], 0);
  // Two equal colours are enough for a gradient layer, and they make its pixels the same
  // everywhere, so an exact comparison works.
  view->setColors({pal::Color::redColor(), pal::Color::redColor()});
  window->display();
  ASSERT_EQ(view->layer()->sublayers().size(), 1u);
  pal::Ref<pal::Layer> first =
      view->layer()->sublayers()[0];  // kept, so a new layer cannot reuse its address
  EXPECT_EQ(pixel(*window, 10, 10), (std::array<int, 4>{255, 0, 0, 255}));
  view->setNeedsDisplay(true);
  window->display();
  EXPECT_EQ(view->layer()->sublayers().size(), 1u);  // moved, not duplicated
  view->setColors({});
  window->display();
  EXPECT_TRUE(view->layer()->sublayers().empty());
  view->setColors({pal::Color::blackColor(), pal::Color::whiteColor()});
  window->display();
  ASSERT_EQ(view->layer()->sublayers().size(), 1u);
  EXPECT_NE(view->layer()->sublayers()[0], first);  // a new layer
}

TEST(DecorativeColoredView, BackgroundCornersAndBorderInPixels) {
  auto window = pal::Window::make({60, 60});
  auto view = std::make_shared<MZRColoredView>(pal::Rect(10, 10, 40, 40));
  view->setBackgroundColor(pal::Color::blueColor());
  window->contentView()->addSubview(view);
  window->display();
  EXPECT_EQ(pixel(*window, 10.5, 10.5), (std::array<int, 4>{0, 0, 255, 255}));  // square corner
  EXPECT_FALSE(view->layer()->masksToBounds());

  // The corner's arc is centred at (20, 20). The pixel at (10.5, 10.5) is about 13.4 away, beyond
  // the radius of 10, and turns clear, while (30, 11) falls in the border's band from y = 10 to
  // 13.
  view->setCornerRadius(10);
  view->setBorderWidth(3);
  view->setBorderColor(pal::Color::redColor());
  window->display();
  EXPECT_TRUE(view->layer()->masksToBounds());
  EXPECT_EQ(pixel(*window, 10.5, 10.5)[3], 0);                              // rounded away
  EXPECT_EQ(pixel(*window, 30, 11), (std::array<int, 4>{255, 0, 0, 255}));  // border
  EXPECT_EQ(pixel(*window, 30, 30), (std::array<int, 4>{0, 0, 255, 255}));  // inside
  EXPECT_EQ(pixel(*window, 5, 5)[3], 0);                                    // outside

  // Having no colour removes the fill, so the centre, which the border does not reach, becomes
  // clear.
  view->setBackgroundColor(std::nullopt);
  window->display();
  EXPECT_EQ(pixel(*window, 30, 30)[3], 0);
}

TEST(DecorativeColoredView, CornerRadiusClipsSublayers) {
  auto window = pal::Window::make({40, 40});
  auto view = std::make_shared<MZRColoredView>(pal::Rect(0, 0, 40, 40));
  auto sub = pal::Layer::make();
  // The sublayer fills the whole view, so rounding the view's own background could not clear the
  // corner; the sublayer itself has to be clipped. With radius 4, even the nearest point of the
  // corner pixel is about 4.24 from the arc's centre.
  sub->setFrame(pal::Rect(0, 0, 40, 40));
  sub->setBackgroundColor(pal::Color::greenColor());
  view->layer()->addSublayer(sub);
  window->contentView()->addSubview(view);
  window->display();
  EXPECT_EQ(pixel(*window, 0.5, 0.5)[3], 255);
  view->setCornerRadius(4);
  window->display();
  EXPECT_EQ(pixel(*window, 0.5, 0.5)[3], 0);
  EXPECT_EQ(pixel(*window, 20, 20)[1], 255);
}

TEST(DecorativeColoredView, BackgroundColourFadesThroughTheAnimator) {
  pal::ManualClock clock;
  // The scope has to be in place before the fade starts, so that the fade's time moves only with
  // advance() and the test does not wait.
  pal::Clock::Scope scope(clock);
  auto view = std::make_shared<MZRColoredView>(pal::Rect(0, 0, 10, 10));
  view->setBackgroundColor(pal::Color::blackColor());
  EXPECT_NE(MZRColoredView::defaultAnimationForKeyOfClass("backgroundColor"), nullptr);
  EXPECT_EQ(MZRColoredView::defaultAnimationForKeyOfClass("frame"), nullptr);
  pal::AnimationContext::runAnimationGroup([&](pal::AnimationContext& c) {
    c.setDuration(1);
    // With a linear curve over one second, 500 ms is exactly halfway from black to white, hence
    // 0.5 below.
    c.setTimingFunction(pal::TimingFunction::linear());
    view->animateBackgroundColor(pal::Color::whiteColor());
  });
  clock.advance(500ms);
  EXPECT_NEAR(view->backgroundColor()->red, 0.5, 0.02);
  clock.advance(500ms);
  EXPECT_EQ(view->backgroundColor(), pal::Color::whiteColor());
}

TEST(DecorativeImageView, GravityNamesMapInTableOrder) {
  auto view = std::make_shared<MZRImageView>(pal::Rect(0, 0, 10, 10));
  EXPECT_EQ(view->imageLayerContentsGravity(), pal::ContentsGravity::ResizeAspect);
  const std::pair<const char*, const char*> table[] = {
      {kMZRImageViewGravityCenter, pal::ContentsGravity::Center},
      {kMZRImageViewGravityTopRight, pal::ContentsGravity::TopRight},
      {kMZRImageViewGravityResize, pal::ContentsGravity::Resize},
      {kMZRImageViewGravityResizeAspectFill, pal::ContentsGravity::ResizeAspectFill},
      {"center", pal::ContentsGravity::ResizeAspect},
      {"", pal::ContentsGravity::ResizeAspect},
  };
  // One view serves all rows, so "center", coming after ResizeAspectFill, shows that an unknown
  // name goes back to ResizeAspect instead of keeping the last gravity.
  for (const auto& [name, gravity] : table) {
    view->setContentsGravity(std::string(name));
    EXPECT_EQ(view->imageLayerContentsGravity(), gravity) << name;
  }
  // The constant's text is its own name, which is why a plain word such as "center" does not
  // match.
  EXPECT_STREQ(kMZRImageViewGravityBottomLeft, "kMZRImageViewGravityBottomLeft");
}

TEST(DecorativeImageView, ImageShowsAtTheNextUpdateWithItsGravity) {
  auto window = pal::Window::make({40, 20});
  auto view = std::make_shared<MZRImageView>(pal::Rect(0, 0, 40, 20));
  window->contentView()->addSubview(view);
  // Uses up the redraw that a newly added view needs; otherwise the later displayIfNeeded() could
  // draw the image for that reason alone.
  window->display();
  const std::uint8_t red[4] = {255, 0, 0, 255};
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 100; ++i) {
    pixels.insert(pixels.end(), red, red + 4);
  }
  view->setImage(pal::Image::makeWithPixels(10, 10, 40, pixels.data(), pixels.size()));
  view->displayIfNeeded();
  EXPECT_EQ(pixel(*window, 20, 10)[3], 0);  // setImage alone does not redraw
  // Setting the gravity is what asks for the redraw. Centred at its own size, the 10 x 10 image
  // covers x from 15 to 25, so the point at x = 2 stays clear.
  view->setContentsGravity(std::string(kMZRImageViewGravityCenter));
  window->displayIfNeeded();
  EXPECT_EQ(view->layer()->contentsGravity(), pal::ContentsGravity::Center);
  EXPECT_EQ(pixel(*window, 20, 10), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*window, 2, 10)[3], 0);
  EXPECT_TRUE(view->mouseDownCanMoveWindow());
}

TEST(DecorativeFlippedView, IsFlipped) {
  EXPECT_TRUE(MZRFlippedView(pal::Rect(0, 0, 1, 1)).isFlipped());
}

}  // namespace
