// The kit's sliders and progress bar: bar geometry, the filled part drawn to the value (pixels), the
// value following a scripted drag, and the progress bar's grounding, gradient and orange fill.

#include <gtest/gtest.h>

#include "KVPView/Category/ColorAdditionals.h"
#include "KVPView/Sliders/MZRGradientSlider.h"
#include "KVPView/Sliders/MZRKnobLessSlider.h"
#include "KVPView/Sliders/MZRProgressIndicator.h"
#include "KVPView/Sliders/MZRSliderBar.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using pal::Color;
using pal::Rect;
using pal::Ref;
using pal::testing::bytes;
using pal::testing::Pixel;

// One row of the geometry table: the bar the platform would draw, the requested width across it,
// the orientation, and the rectangle barRect must return. A width of 0 asks for no narrowing.
struct BarCase {
  Rect platform;
  long width;
  bool vertical;
  Rect expected;
};

class SliderBarTable : public ::testing::TestWithParam<BarCase> {};

TEST_P(SliderBarTable, KeepsTheBarCentredAndRoundsOutward) {
  const BarCase& c = GetParam();
  EXPECT_EQ(MZRSliderBar::barRect(c.platform, c.width, c.vertical), c.expected);
}

// With width 0 the outward rounding still applies on both axes: 0.5 to 99.5 becomes 0 to 100, and
// 10.25 to 14.25 becomes 10 to 15. A width above the platform's, such as 8 over 4, widens the bar
// around the same middle.
INSTANTIATE_TEST_SUITE_P(Geometry,
                         SliderBarTable,
                         ::testing::Values(BarCase{{0, 10, 100, 6}, 2, false, {0, 12, 100, 2}},
                                           BarCase{{0, 10, 100, 5}, 2, false, {0, 11, 100, 3}},
                                           BarCase{{0, 10, 100, 4}, 8, false, {0, 8, 100, 8}},
                                           BarCase{{10, 0, 6, 100}, 2, true, {12, 0, 2, 100}},
                                           // 0 keeps the platform's bar, apart from the rounding.
                                           BarCase{{0.5, 10.25, 99, 4}, 0, false, {0, 10, 100, 5}},
                                           BarCase{{0, 10, 100, 4}, 0, false, {0, 10, 100, 4}}));

// A window of 120 x 120 with one slider at (10, 10).
template <class SliderType>
struct SliderFixture {
  // The action handler captures this, so a fixture must stay at the address where it was built;
  // the tests construct it in place and neither copy nor move it. The window member is initialised
  // before this body runs and can take the slider at once.
  explicit SliderFixture(pal::Size size) {
    slider = std::make_shared<SliderType>(Rect{{10, 10}, size});
    window->contentView()->addSubview(slider);
    slider->setActionHandler([this](pal::Control& sender) { values.push_back(sender.doubleValue()); });
  }
  // Displays before handing over the image, so a test that changes a value or colour has to call
  // this again before sampling.
  Ref<pal::Image> render() {
    window->display();
    return window->backingImage();
  }
  // A point of the slider in its own coordinates.
  Pixel at(const Ref<pal::Image>& shot, double x, double y) const {
    // Adds the slider's origin in the window: at(shot, 5, 10) reads window point (15, 20).
    return pal::testing::pixelAtPoint(*shot, 10 + x, 10 + y);
  }
  // Takes slider coordinates, which may lie outside the slider to script a drag past its ends. The
  // time advances before the event is built, so successive events carry rising timestamps, the
  // first being 1.01.
  void mouse(pal::EventType type, double x, double y) {
    time += 0.01;
    window->sendEvent(pal::Event::mouseEvent(type, {10 + x, 10 + y}, 0, time));
  }

  Ref<pal::Window> window = pal::Window::make({120, 120});
  Ref<SliderType> slider;
  std::vector<double> values;
  double time = 1;
};

TEST(SliderKnobLess, BarUsesTheWidthAcrossThePlatformBarAndHasNoKnob) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  // The platform's bar of a 20-point-high slider is 4 high at y 8.
  EXPECT_EQ(f.slider->knobLessCell().barRectFlipped(false), (Rect{0, 8, 100, 4}));
  // The middle line of the platform bar is y 10, so a width of 2 spans 9 to 11.
  f.slider->setSliderBarWidth(2);
  EXPECT_EQ(f.slider->sliderBarWidth(), 2);
  EXPECT_EQ(f.slider->knobLessCell().barRectFlipped(false), (Rect{0, 9, 100, 2}));
  EXPECT_EQ(f.slider->knobLessCell().knobRectFlipped(false), Rect{});
  EXPECT_FALSE(f.slider->isFlipped());
}

TEST(SliderKnobLess, DefaultColoursAreWhiteOverFadedWhite) {
  // The cell is built without a slider, which shows that the defaults come from the cell itself.
  MZRKnobLessSliderCell cell;
  EXPECT_EQ(cell.trackFillColor(), Color::whiteColor());
  EXPECT_EQ(cell.trackColor(), Color::deviceWhite(1, 0.2));
  cell.setTrackColor(Color::redColor());
  EXPECT_EQ(cell.trackColor(), Color::redColor());
}

// The filled length is the value's share of the range: 50 of 0 to 100 on a 100-point bar ends at x
// 50. The samples at 47 and 53 keep a few points away from that edge, so a softened boundary pixel
// cannot decide the result.
TEST(SliderKnobLess, FillsTheTrackUpToTheValue) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  f.slider->setMinValue(0);
  f.slider->setMaxValue(100);
  // A width of 6 puts the bar at y 7 to 13, so samples at y 10 hit it and the one at y 2 misses
  // it.
  f.slider->setSliderBarWidth(6);
  // Opaque colours replace the translucent default track, so pixels can be compared exactly
  // instead of after blending.
  f.slider->knobLessCell().setTrackColor(Color::blueColor());
  f.slider->knobLessCell().setTrackFillColor(Color::redColor());
  const Pixel track = bytes(Color::blueColor());
  const Pixel fill = bytes(Color::redColor());

  f.slider->setDoubleValue(0);
  Ref<pal::Image> shot = f.render();
  EXPECT_EQ(f.at(shot, 5, 10), track);
  EXPECT_EQ(f.at(shot, 50, 10), track);
  // Outside the 6-point bar nothing is drawn.
  EXPECT_EQ(f.at(shot, 50, 2), pal::testing::kClear);

  f.slider->setDoubleValue(50);
  shot = f.render();
  EXPECT_EQ(f.at(shot, 25, 10), fill);
  EXPECT_EQ(f.at(shot, 47, 10), fill);
  EXPECT_EQ(f.at(shot, 53, 10), track);
  EXPECT_EQ(f.at(shot, 75, 10), track);

  f.slider->setDoubleValue(100);
  shot = f.render();
  EXPECT_EQ(f.at(shot, 5, 10), fill);
  EXPECT_EQ(f.at(shot, 95, 10), fill);
}

// With minimum equal to maximum, the value's share of the range would be 0 divided by 0. The
// expected result is no fill, and sampling near both ends would catch a partial fill as well as a
// full one.
TEST(SliderKnobLess, AnEmptyRangeDrawsOnlyTheTrack) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  f.slider->setMinValue(5);
  f.slider->setMaxValue(5);
  f.slider->setDoubleValue(5);
  f.slider->knobLessCell().setTrackColor(Color::blueColor());
  f.slider->knobLessCell().setTrackFillColor(Color::redColor());
  const Ref<pal::Image> shot = f.render();
  EXPECT_EQ(f.at(shot, 5, 10), bytes(Color::blueColor()));
  EXPECT_EQ(f.at(shot, 95, 10), bytes(Color::blueColor()));
}

TEST(SliderKnobLess, VerticalFillsFromTheBottom) {
  // Nothing sets the orientation explicitly: the cell reports vertical for a frame that is taller
  // than it is wide.
  SliderFixture<MZRKnobLessSlider> f({20, 100});
  EXPECT_TRUE(f.slider->knobLessCell().isSliderVertical());
  f.slider->setMaxValue(100);
  f.slider->setSliderBarWidth(6);
  f.slider->knobLessCell().setTrackColor(Color::blueColor());
  f.slider->knobLessCell().setTrackFillColor(Color::redColor());
  // 30 of 100 fills the lowest 30 points, so y 15 shows the fill and y 50 the track. The slider is
  // not flipped, so y grows upward.
  f.slider->setDoubleValue(30);
  const Ref<pal::Image> shot = f.render();
  EXPECT_EQ(f.at(shot, 10, 15), bytes(Color::redColor()));
  EXPECT_EQ(f.at(shot, 10, 50), bytes(Color::blueColor()));
}

TEST(SliderKnobLess, ValueFollowsAScriptedDragAndSendsActions) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  f.slider->setMaxValue(100);
  // Without a knob the whole 100-point length maps to the range, so x 10 gives value 10 directly.
  // Compare the gradient slider, where the knob shortens the travel.
  f.mouse(pal::EventType::LeftMouseDown, 10, 10);
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 10);
  f.mouse(pal::EventType::LeftMouseDragged, 62.5, 30);  // off the slider vertically: only x counts
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 62.5);
  f.mouse(pal::EventType::LeftMouseDragged, 150, 10);  // past the end: the maximum
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 100);
  f.mouse(pal::EventType::LeftMouseDragged, -20, 10);
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 0);
  // The release position counts too: the value jumps from the clamped 0 to 40 rather than staying
  // where the last drag left it.
  f.mouse(pal::EventType::LeftMouseUp, 40, 10);
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 40);
  // Continuous: one action for the press, each drag and the release.
  EXPECT_EQ(f.values, (std::vector<double>{10, 62.5, 100, 0, 40}));
}

TEST(SliderKnobLess, NotContinuousSendsOnlyOnRelease) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  f.slider->setMaxValue(100);
  f.slider->setContinuous(false);
  f.mouse(pal::EventType::LeftMouseDown, 10, 10);
  f.mouse(pal::EventType::LeftMouseDragged, 30, 10);
  // Neither the press nor the drag may reach the handler; the release then sends a single action
  // carrying the final value.
  EXPECT_TRUE(f.values.empty());
  f.mouse(pal::EventType::LeftMouseUp, 30, 10);
  EXPECT_EQ(f.values, (std::vector<double>{30}));
}

TEST(SliderKnobLess, DisabledSliderIgnoresTheMouse) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  f.slider->setMaxValue(100);
  f.slider->setEnabled(false);
  // On an enabled slider this press would give 70, so a value still at 0 shows that the event was
  // ignored, not just the action.
  f.mouse(pal::EventType::LeftMouseDown, 70, 10);
  f.mouse(pal::EventType::LeftMouseUp, 70, 10);
  EXPECT_EQ(f.slider->doubleValue(), 0);
  EXPECT_TRUE(f.values.empty());
}

TEST(SliderGradient, DefaultColoursComeFromTheHexTexts) {
  MZRGradientSliderCell cell;
  // The size is asserted first because the two lines below index the vector, and a shorter one
  // would be read out of bounds. The order matters: the first colour is where the fill begins.
  ASSERT_EQ(cell.trackFillColors().size(), 2u);
  EXPECT_EQ(cell.trackFillColors()[0], *Additionals::colorWithHexString("#5B4DFF"));
  EXPECT_EQ(cell.trackFillColors()[1], *Additionals::colorWithHexString("#0DC2FF"));
  EXPECT_EQ(cell.trackColor(), Color::deviceWhite(1, 0.2));
}

TEST(SliderGradient, KnobTravelMapsTheDragAndTheKnobStillDraws) {
  SliderFixture<MZRGradientSlider> f({100, 20});
  f.slider->setMaxValue(100);
  f.slider->setSliderBarWidth(2);
  // The platform's 16-point knob: its centre travels from 8 to 92.
  f.mouse(pal::EventType::LeftMouseDown, 50, 10);
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 50);
  // The centre travels 84 points, so a quarter of the way is 8 + 21 = 29, which must read back as
  // 25. The knob's left edge is then 29 - 8 = 21, the x expected in the rectangle below.
  f.mouse(pal::EventType::LeftMouseDragged, 8 + 84 * 0.25, 10);
  EXPECT_DOUBLE_EQ(f.slider->doubleValue(), 25);
  f.mouse(pal::EventType::LeftMouseUp, 8 + 84 * 0.25, 10);
  EXPECT_EQ(f.slider->gradientCell().knobRectFlipped(false), (Rect{21, 2, 16, 16}));
  const Ref<pal::Image> shot = f.render();
  // The knob is white at its centre; the narrowed bar leaves the area beside it clear.
  EXPECT_EQ(f.at(shot, 29, 10), bytes(Color::whiteColor()));
  // x 60 is past the knob's right edge at 37, and y 14 is above the 2-point bar at 9 to 11, so
  // neither may leave ink here.
  EXPECT_EQ(f.at(shot, 60, 14), pal::testing::kClear);
}

TEST(SliderGradient, FillRunsFromTheFirstColourToTheLast) {
  SliderFixture<MZRGradientSlider> f({100, 20});
  f.slider->setSliderBarWidth(8);
  f.slider->gradientCell().setTrackFillColors({Color::redColor(), Color::blueColor()});
  f.slider->gradientCell().setTrackColor(Color::greenColor());
  f.slider->setDoubleValue(1);
  const Ref<pal::Image> shot = f.render();
  const Pixel left = f.at(shot, 4, 8);
  // Short of the knob, which covers the last 16 points at the maximum.
  const Pixel right = f.at(shot, 80, 8);
  // The samples lie near the ends of the blend, not on them, so the checks are bounds instead of
  // exact colours. Index 0 is red and 2 is blue. For an even blend over 100 points, x 80 would
  // give about 51 red and 204 blue.
  EXPECT_GT(left[0], 200);
  EXPECT_LT(left[2], 40);
  EXPECT_GT(right[2], 180);
  EXPECT_LT(right[0], 70);
}

TEST(SliderGradient, VerticalGradientGoesBottomToTopAndOneColourFillsEvenly) {
  SliderFixture<MZRGradientSlider> f({20, 100});
  f.slider->setSliderBarWidth(8);
  f.slider->gradientCell().setTrackFillColors({Color::redColor(), Color::blueColor()});
  f.slider->setDoubleValue(1);
  Ref<pal::Image> shot = f.render();
  EXPECT_GT(f.at(shot, 10, 4)[0], 200);
  EXPECT_GT(f.at(shot, 10, 96)[2], 200);

  f.slider->gradientCell().setTrackFillColors({Color::redColor()});
  f.slider->gradientCell().setTrackColor(Color::greenColor());
  f.slider->setDoubleValue(0.5);
  // The colours were set on the cell, not the slider. Asking for a redraw here keeps the test
  // independent of whether those setters request one.
  f.slider->setNeedsDisplay(true);
  shot = f.render();
  // At 0.5 the knob sits around y 50, so y 20 and y 80 are clear of it, one on each side of the
  // fill's end.
  EXPECT_EQ(f.at(shot, 6, 20), bytes(Color::redColor()));
  EXPECT_EQ(f.at(shot, 6, 80), bytes(Color::greenColor()));
}

TEST(SliderBarWidth, SliderRedrawsButTheCellAloneDoesNot) {
  SliderFixture<MZRKnobLessSlider> f({100, 20});
  // Drawing once clears the pending redraw of a new slider; without it the check after the cell's
  // setter would fail for the wrong reason.
  f.render();
  f.slider->knobLessCell().setSliderBarWidth(3);
  EXPECT_FALSE(f.slider->needsDisplay());
  f.slider->setSliderBarWidth(4);
  EXPECT_TRUE(f.slider->needsDisplay());
  // The gradient slider's cell is refused with an exception instead of replacing the knobless one.
  EXPECT_THROW(f.slider->setCell(std::make_shared<MZRGradientSliderCell>()), std::logic_error);
}

// A 100 x 10 progress bar at (10, 10) in a window.
struct ProgressFixture {
  ProgressFixture() { window->contentView()->addSubview(bar); }
  // Displays before each sample, so a test can change the bar and read a pixel directly, with no
  // separate render step.
  Pixel at(double x, double y) {
    window->display();
    return pal::testing::pixelAtPoint(*window->backingImage(), 10 + x, 10 + y);
  }
  Ref<pal::Window> window = pal::Window::make({120, 30});
  Ref<MZRProgressIndicator> bar = std::make_shared<MZRProgressIndicator>(Rect{10, 10, 100, 10});
};

// The divisions use 255.0 because integer division would turn these components into 0.
const Color kGround = Color::deviceRGB(45 / 255.0, 46 / 255.0, 50 / 255.0);
const Color kOrange = Color::deviceRGB(1, 141 / 255.0, 11 / 255.0);

TEST(SliderProgress, WithoutGradientColoursTheDonePartIsOrange) {
  ProgressFixture f;
  f.bar->setMaxValue(1);
  f.bar->setDoubleValue(0.5);
  EXPECT_EQ(f.at(25, 5), bytes(kOrange));
  EXPECT_EQ(f.at(48, 5), bytes(kOrange));
  EXPECT_EQ(f.at(75, 5), bytes(kGround));
  // This helper takes components from 0 to 255 and must arrive at the same colour as the fractions
  // in kOrange.
  EXPECT_EQ(Additionals::colorWithSharpRed(255, 141, 11), kOrange);
}

TEST(SliderProgress, GradientFillIsInsetByAPointTopAndBottom) {
  ProgressFixture f;
  f.bar->setMaxValue(1);
  f.bar->setDoubleValue(0.5);
  // Two equal colours make the gradient even, so the fill can be compared exactly. The samples at
  // y 0.5 and 9.5 lie in the lowest and highest point rows, which the inset leaves to the ground.
  f.bar->setGradientColor({Color::greenColor(), Color::greenColor()});
  EXPECT_EQ(f.at(25, 5), bytes(Color::greenColor()));
  EXPECT_EQ(f.at(25, 0.5), bytes(kGround));
  EXPECT_EQ(f.at(25, 9.5), bytes(kGround));
  EXPECT_EQ(f.at(75, 5), bytes(kGround));
  // At value 0 the orange fill of width 0 shows nothing.
  f.bar->setDoubleValue(0);
  EXPECT_EQ(f.at(5, 5), bytes(kGround));
  EXPECT_EQ(f.at(50, 5), bytes(kGround));
}

TEST(SliderProgress, ARangeNotStartingAtZeroIsEmptyAtItsMinimumAndFullAtItsMaximum) {
  ProgressFixture f;
  f.bar->setMinValue(10);
  f.bar->setMaxValue(20);
  f.bar->setDoubleValue(10);
  EXPECT_EQ(f.at(50, 5), bytes(kGround));
  f.bar->setDoubleValue(20);
  EXPECT_EQ(f.at(50, 5), bytes(kOrange));
  EXPECT_EQ(f.at(95, 5), bytes(kOrange));
  // The fill depends on the distance from the minimum: (12.5 - 10) / (20 - 10) = 0.25, so it ends
  // at x 25, between the two samples. Dividing the value by the maximum would give 0.625 and
  // wrongly colour x 30.
  f.bar->setDoubleValue(12.5);
  EXPECT_EQ(f.at(20, 5), bytes(kOrange));
  EXPECT_EQ(f.at(30, 5), bytes(kGround));
}

TEST(SliderProgress, GroundingAndOutlineColours) {
  ProgressFixture f;
  f.bar->setGroundingColor(Color::blueColor());
  EXPECT_EQ(f.at(50, 5), bytes(Color::blueColor()));
  const Pixel edgeWithoutOutline = f.at(50, 0);
  f.bar->setOutlineColor(Color::redColor());
  // The at() call above has just displayed the bar, so a pending redraw here comes from
  // setOutlineColor.
  EXPECT_TRUE(f.bar->needsDisplay());
  const Pixel edge = f.at(50, 0);
  EXPECT_NE(edge, edgeWithoutOutline);
  // A bound instead of exact red, so the edge pixel may be a blend of outline and ground. The
  // middle must stay the grounding colour.
  EXPECT_GT(edge[0], 100);
  EXPECT_EQ(f.at(50, 5), bytes(Color::blueColor()));
}

TEST(SliderProgress, AnEmptyRangeShowsTheGroundOnlyAndLeavesDrawingIntact) {
  ProgressFixture f;
  f.bar->setMinValue(1);
  f.bar->setMaxValue(1);
  f.bar->setDoubleValue(2);
  f.bar->setGradientColor({Color::greenColor()});
  EXPECT_EQ(f.at(50, 5), bytes(kGround));
  // Opening the range to 1 to 2 makes the earlier value 2 the maximum, so the bar is full. This
  // also needs the value to have been kept when it was set above the old maximum of 1; clamped to
  // 1, it would draw empty.
  f.bar->setMaxValue(2);
  EXPECT_EQ(f.at(50, 5), bytes(Color::greenColor()));
}

}  // namespace
