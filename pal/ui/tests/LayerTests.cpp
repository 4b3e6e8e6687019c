/*
 * Builds small layer trees and checks how they render, how they place their content and how they
 * keep their order. The drawing tests attach a layer to a view, render through cacheDisplayInRect
 * or a window's display, and then read single pixels back by point. A rendered image is a
 * snapshot, so after changing a layer the tests render again before looking. The geometry and tree
 * tests read frames, rectangles and sublayer lists without rendering.
 */
#include <gtest/gtest.h>

#include "pal/foundation/Exception.h"
#include "pal/ui/GradientLayer.h"
#include "pal/ui/TextLayer.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace pal {
namespace {

using testing::bytes;
using testing::FilledView;
using testing::kClear;
using testing::Pixel;
using testing::pixelAtPoint;

TEST(LayerDrawing, RoundedMaskClipsTheViewsDrawingAndSubviews) {
  auto window = Window::make({40, 40});
  auto view = std::make_shared<FilledView>(Rect(0, 0, 40, 40), Color::redColor());
  // The subview covers the bottom ten points. The top corner therefore tests the mask on the
  // view's own red drawing, and the bottom corner tests it on a subview.
  view->addSubview(std::make_shared<FilledView>(Rect(0, 0, 40, 10), Color::blueColor()));
  view->setWantsLayer(true);
  view->layer()->setCornerRadius(10);
  view->layer()->setMasksToBounds(true);
  window->contentView()->addSubview(view);
  window->display();
  const Ref<Image> image = window->backingImage();
  // With radius 10 the corner circle is centred 10 points in from each side. This point is 9.5
  // points from that centre on both axes, about 13.4 in all, so it falls outside the curve.
  EXPECT_EQ(pixelAtPoint(*image, 0.5, 39.5), kClear);  // outside the radius: drawRect's red is masked
  EXPECT_EQ(pixelAtPoint(*image, 0.5, 0.5), kClear);   // the subview too
  EXPECT_EQ(pixelAtPoint(*image, 20, 39.5), bytes(Color::redColor()));
  EXPECT_EQ(pixelAtPoint(*image, 20, 0.5), bytes(Color::blueColor()));
}

TEST(LayerDrawing, BackgroundBorderAndOpacity) {
  auto host = std::make_shared<View>(Rect(0, 0, 30, 30));
  // This layer is given no frame, yet it has to cover the host in the checks below, so attaching
  // or rendering it must give it the host's size.
  auto layer = Layer::make();
  layer->setBackgroundColor(Color::whiteColor());
  layer->setBorderWidth(3);
  layer->setBorderColor(Color::blueColor());
  auto sub = Layer::make();
  sub->setFrame(Rect(0, 0, 30, 30));
  sub->setBackgroundColor(Color::redColor());
  sub->setOpacity(0.5);
  layer->addSublayer(sub);
  host->setLayer(layer);
  const Ref<Image> image = host->cacheDisplayInRect(host->bounds());
  EXPECT_EQ(pixelAtPoint(*image, 1, 15), bytes(Color::blueColor()));  // the border lies over the sublayer
  const Pixel mixed = pixelAtPoint(*image, 15, 15);
  EXPECT_EQ(mixed[3], 255);
  // Red is full in both colours and stays 255. Green is 0 in one and 255 in the other, so half of
  // each gives 127.5, and the tolerance absorbs the rounding.
  EXPECT_NEAR(mixed[0], 255, 1);
  EXPECT_NEAR(mixed[1], 128, 2);  // half red over white
  // Hiding a layer takes its background, border and sublayers away together, which leaves the
  // pixel fully clear.
  layer->setHidden(true);
  EXPECT_EQ(pixelAtPoint(*host->cacheDisplayInRect(host->bounds()), 15, 15), kClear);
}

TEST(LayerDrawing, GradientLayerRunsFromStartToEndPoint) {
  auto host = std::make_shared<View>(Rect(0, 0, 20, 100));
  auto gradient = GradientLayer::make();
  gradient->setColors({Color::redColor(), Color::blueColor()});
  host->setLayer(gradient);
  Ref<Image> image = host->cacheDisplayInRect(host->bounds());
  // Default points (0.5, 0) to (0.5, 1): from the bottom of an unflipped layer to its top.
  EXPECT_GE(pixelAtPoint(*image, 10, 0.5)[0], 250);
  // The sampled point lies half a point from the end, at 99.5 of 100, so a little of the other
  // colour is still mixed in. The limit of 250 leaves room for that.
  EXPECT_GE(pixelAtPoint(*image, 10, 99.5)[2], 250);
  gradient->setStartPoint({0, 0.5});
  gradient->setEndPoint({1, 0.5});
  // Two stops at the same place make a hard edge in the middle. The points at a quarter and three
  // quarters of the width then hold pure colours and can be compared exactly.
  gradient->setLocations(std::vector<double>{0.5, 0.5});
  image = host->cacheDisplayInRect(host->bounds());
  EXPECT_EQ(pixelAtPoint(*image, 5, 50), bytes(Color::redColor()));
  EXPECT_EQ(pixelAtPoint(*image, 15, 50), bytes(Color::blueColor()));
}

TEST(LayerGeometry, ContentsGravityPlacesTheImage) {
  auto layer = Layer::make();
  layer->setBounds(Rect(0, 0, 100, 50));
  struct Case {
    const char* gravity;
    // The image is 20 by 10 in bounds of 100 by 50, so centring gives x = (100 - 20) / 2 = 40 and
    // y = 20. Top means the larger y, 50 - 10 = 40. An unknown name behaves like Resize.
    Rect expected;
  } cases[] = {
      {ContentsGravity::Center, {40, 20, 20, 10}},
      {ContentsGravity::Top, {40, 40, 20, 10}},
      {ContentsGravity::Bottom, {40, 0, 20, 10}},
      {ContentsGravity::Left, {0, 20, 20, 10}},
      {ContentsGravity::Right, {80, 20, 20, 10}},
      {ContentsGravity::TopLeft, {0, 40, 20, 10}},
      {ContentsGravity::TopRight, {80, 40, 20, 10}},
      {ContentsGravity::BottomLeft, {0, 0, 20, 10}},
      {ContentsGravity::BottomRight, {80, 0, 20, 10}},
      {ContentsGravity::Resize, {0, 0, 100, 50}},
      {ContentsGravity::ResizeAspect, {0, 0, 100, 50}},
      {ContentsGravity::ResizeAspectFill, {0, 0, 100, 50}},
      {"unknown", {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    layer->setContentsGravity(c.gravity);
    EXPECT_EQ(layer->contentsRect({20, 10}), c.expected) << c.gravity;
  }
  // The image in the table has the same 2:1 shape as the bounds, so the aspect modes could not be
  // told from Resize. A square image separates them.
  layer->setContentsGravity(ContentsGravity::ResizeAspect);
  // Fitting uses the smaller scale, 50 / 10 = 5, and centres the 50-point square at x = 25.
  EXPECT_EQ(layer->contentsRect({10, 10}), Rect(25, 0, 50, 50));
  layer->setContentsGravity(ContentsGravity::ResizeAspectFill);
  // Filling uses the larger scale, 100 / 10 = 10. The result is taller than the bounds and hangs
  // over by 25 points at each end.
  EXPECT_EQ(layer->contentsRect({10, 10}), Rect(0, -25, 100, 100));
}

TEST(LayerGeometry, ContentsDrawAtTheirGravityAndSublayersFollowTheHostsOrientation) {
  auto host = std::make_shared<View>(Rect(0, 0, 40, 40));
  auto layer = Layer::make();
  layer->setContents(testing::solidImage(10, 10, Color::redColor()));
  // TopLeft puts the 10-point image at y 30 to 40 in the unflipped host, so the same x near the
  // bottom must stay clear.
  layer->setContentsGravity(ContentsGravity::TopLeft);
  auto sub = Layer::make();
  sub->setFrame(Rect(30, 0, 10, 10));
  sub->setBackgroundColor(Color::blueColor());
  layer->addSublayer(sub);
  host->setLayer(layer);
  const Ref<Image> image = host->cacheDisplayInRect(host->bounds());
  EXPECT_EQ(pixelAtPoint(*image, 5, 35), bytes(Color::redColor()));
  EXPECT_EQ(pixelAtPoint(*image, 5, 5), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 35, 5), bytes(Color::blueColor()));
  // A geometry-flipped sublayer turns its own sublayers' y around.
  auto flipped = Layer::make();
  flipped->setFrame(Rect(0, 0, 40, 40));
  // Inside this layer y runs from the top, so the inner frame at y = 0 shows at host y 30 to 40.
  // There it covers the red contents, since sublayers draw over them.
  flipped->setGeometryFlipped(true);
  auto inner = Layer::make();
  inner->setFrame(Rect(0, 0, 10, 10));
  inner->setBackgroundColor(Color::greenColor());
  flipped->addSublayer(inner);
  layer->addSublayer(flipped);
  EXPECT_EQ(pixelAtPoint(*host->cacheDisplayInRect(host->bounds()), 5, 35), bytes(Color::greenColor()));
}

TEST(LayerTree, InsertBelowAndAboveAndRefusals) {
  auto root = Layer::make();
  auto a = Layer::make(), b = Layer::make(), c = Layer::make(), d = Layer::make();
  root->addSublayer(a);
  root->addSublayer(b);
  root->insertSublayerBelow(c, b.get());  // a c b
  root->insertSublayerAbove(d, a.get());  // a d c b
  // Inserting a layer that is already a child moves it, without a second entry and without
  // removing it first.
  root->insertSublayerAbove(a, b.get());  // d c b a: moving within the same superlayer
  root->insertSublayerBelow(b, nullptr);  // b d c a: no sibling puts it at the back
  EXPECT_EQ(root->sublayers(), (std::vector<Ref<Layer>>{b, d, c, a}));
  EXPECT_EQ(c->superlayer(), root.get());
  c->removeFromSuperlayer();
  EXPECT_EQ(c->superlayer(), nullptr);
  EXPECT_EQ(root->sublayers().size(), 3u);
  // Refused inserts throw: a layer under its own descendant would close a cycle, as would a layer
  // inside itself, and null is no layer.
  EXPECT_THROW(a->addSublayer(root), InvalidArgumentException);
  EXPECT_THROW(a->addSublayer(a), InvalidArgumentException);
  EXPECT_THROW(a->addSublayer(nullptr), InvalidArgumentException);
}

TEST(LayerGeometry, FrameFollowsPositionAndAnchorAndSublayersResize) {
  auto layer = Layer::make();
  layer->setFrame(Rect(10, 20, 100, 50));
  // The default anchor is the centre, so the position is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
  EXPECT_EQ(layer->position(), (Point{60, 45}));
  layer->setAnchorPoint({0, 0});
  // Changing the anchor keeps the position and moves the frame: the corner now sits where the
  // centre was.
  EXPECT_EQ(layer->frame(), Rect(60, 45, 100, 50));
  auto stretchy = Layer::make();
  stretchy->setFrame(Rect(10, 10, 80, 30));
  stretchy->setAutoresizingMask(LayerWidthSizable | LayerMaxYMargin);
  layer->addSublayer(stretchy);
  // The bounds grow by 20 and 10. The flexible width takes the 20, going from 80 to 100, and the
  // flexible upper margin takes the 10, so y and height stay.
  layer->setBounds(Rect(0, 0, 120, 60));
  EXPECT_EQ(stretchy->frame(), Rect(10, 10, 100, 30));
}

TEST(LayerText, PreferredSizeGrowsAndTextDrawsAtTheTop) {
  auto text = TextLayer::make();
  text->setFontSize(14);
  text->setString("Ti");
  const Size small = text->preferredFrameSize();
  text->setString("Title of the item");
  const Size large = text->preferredFrameSize();
  EXPECT_GT(large.width, small.width);
  EXPECT_NEAR(large.height, small.height, 0.5);
  text->setForegroundColor(Color::redColor());
  auto host = std::make_shared<View>(Rect(0, 0, 200, 60));
  host->setLayer(text);
  const Ref<Image> image = host->cacheDisplayInRect(host->bounds());
  int top = 0, bottom = 0;
  // This walks image rows, not view points. The single 14-point line must fall entirely within the
  // first 25 rows, with the other 35 blank.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (image->pixelAt(x, y)[3] > 0) {
        (y < 25 ? top : bottom)++;
      }
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_EQ(bottom, 0);
}

// Counts which of the two drawing paths is used. It asks for updateLayer at all times, so the
// choice between the paths rests on whether the view has a layer.
class UpdatingView : public View {
 public:
  using View::View;
  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override {
    ++updates;
    layer()->setBackgroundColor(Color::greenColor());
  }
  void drawRect(Rect) override { ++draws; }
  int updates = 0;
  int draws = 0;
};

TEST(LayerDrawing, UpdateLayerReplacesDrawRectOnlyForLayerBackedViews) {
  auto view = std::make_shared<UpdatingView>(Rect(0, 0, 10, 10));
  // Without a layer the view falls back to drawRect, although wantsUpdateLayer returns true.
  view->cacheDisplayInRect(view->bounds());
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(view->updates, 0);
  view->setWantsLayer(true);
  const Ref<Image> image = view->cacheDisplayInRect(view->bounds());
  EXPECT_EQ(view->updates, 1);
  EXPECT_EQ(view->draws, 1);
  // Green is set inside updateLayer, so seeing it proves that the update ran before the layer was
  // painted in the same pass.
  EXPECT_EQ(pixelAtPoint(*image, 5, 5), bytes(Color::greenColor()));
}

}  // namespace
}  // namespace pal
