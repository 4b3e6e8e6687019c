// Controls: actions to a callback or a named target, mouse tracking through the cell in a window,
// button types and their images, button drawing states, slider geometry, image cell placement, the
// plain progress bar and the text label.

#include <gtest/gtest.h>

#include "pal/foundation/Exception.h"
#include "pal/ui/Button.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/ProgressIndicator.h"
#include "pal/ui/Slider.h"
#include "pal/ui/TextField.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace pal {
namespace {

using testing::bytes;
using testing::kClear;
using testing::Pixel;

// Stands in for an application object that knows one action by name. It returns false for another
// name, which lets a test see a refusal travel back through sendAction, and it notes the sender of
// each accepted action.
class NamedTarget : public Object, public ActionTarget {
 public:
  bool performAction(std::string_view action, Control& sender) override {
    if (action != "clicked:") {
      return false;
    }
    senders.push_back(&sender);
    return true;
  }
  // Plain pointers, compared by address only. A strong reference here would tie the button's life
  // to its target and blur the ownership test.
  std::vector<Control*> senders;
};

TEST(ControlAction, HandlerFirstThenNamedTargetHeldWeakly) {
  auto button = std::make_shared<Button>(Rect{0, 0, 20, 20});
  // With neither a handler nor a target there is nobody to take the action, so sendAction reports
  // false.
  EXPECT_FALSE(button->sendAction());
  auto target = std::make_shared<NamedTarget>();
  button->setTarget(target);
  button->setAction("clicked:");
  EXPECT_TRUE(button->sendAction());
  ASSERT_EQ(target->senders.size(), 1u);
  EXPECT_EQ(target->senders[0], button.get());
  // The target is still set and alive but refuses this name. Its false becomes the result of
  // sendAction.
  button->setAction("other:");
  EXPECT_FALSE(button->sendAction());
  // The control does not keep its target alive.
  button->setAction("clicked:");
  // This was the last strong reference, so the target is destroyed here and the button's own
  // reference to it must read as empty.
  target.reset();
  EXPECT_FALSE(button->target());
  EXPECT_FALSE(button->sendAction());
  int calls = 0;
  // The target is gone while the action name is still set, so a true result can come only from the
  // handler.
  button->setActionHandler([&calls](Control&) { ++calls; });
  EXPECT_TRUE(button->sendAction());
  EXPECT_EQ(calls, 1);
}

// A control works with its own kind of cell, so setCell throws on a null or mismatched one and
// does not leave the control half set up. An accepted cell is told which control it now belongs
// to.
TEST(ControlCell, ControlsRefuseCellsOfAnotherKind) {
  auto slider = std::make_shared<Slider>(Rect{0, 0, 100, 20});
  EXPECT_THROW(slider->setCell(std::make_shared<ButtonCell>()), InvalidArgumentException);
  EXPECT_THROW(slider->setCell(nullptr), InvalidArgumentException);
  // The test keeps its own reference, so it can look at the cell's link back to the slider after
  // handing the cell over.
  auto replacement = std::make_shared<SliderCell>();
  slider->setCell(replacement);
  EXPECT_EQ(replacement->controlView(), slider.get());
  auto image = std::make_shared<ImageView>(Rect{0, 0, 10, 10});
  // The common base class is not enough either: an image view needs an image cell.
  EXPECT_THROW(image->setCell(std::make_shared<Cell>()), InvalidArgumentException);
}

TEST(ControlCell, CellForgetsAControlThatIsGone) {
  // The cell is created outside the block so that it outlives the control. The control's
  // destructor must clear the cell's back pointer, which would otherwise dangle once the block
  // ends.
  auto cell = std::make_shared<ButtonCell>();
  {
    Control control(Rect{0, 0, 10, 10}, cell);
    EXPECT_EQ(cell->controlView(), &control);
  }
  EXPECT_EQ(cell->controlView(), nullptr);
}

// A window of 60 x 40 with a 20 x 20 bordered button at (20, 10).
struct ButtonFixture {
  // The member initialisers have already built the window and the button when this body runs. The
  // handler captures this, so a fixture has to stay where it was created and must not be copied or
  // moved.
  ButtonFixture() {
    window->contentView()->addSubview(button);
    button->setActionHandler([this](Control&) { ++actions; });
  }
  // Sends the event through the window, not straight to the button, so finding the view and
  // tracking the press are part of what is tested. Points are in window coordinates: the button's
  // centre is (20 + 10, 10 + 10) = (30, 20). The clock moves 0.01 per event so that times keep
  // rising.
  void mouse(EventType type, Point at) {
    time += 0.01;
    window->sendEvent(Event::mouseEvent(type, at, 0, time));
  }
  Ref<Image> render() {
    window->display();
    return window->backingImage();
  }
  Ref<Window> window = Window::make({60, 40});
  // Held by the fixture as well as by its superview, so the button survives being removed from the
  // window in the middle of a press.
  Ref<Button> button = std::make_shared<Button>(Rect{20, 10, 20, 20});
  int actions = 0;
  double time = 1;
};

// The button covers x 20..40 and y 10..30. The pointer goes down at (30, 20), leaves to (5, 5),
// returns to (25, 15) and is released there, so the highlight follows on, off, on, off and one
// action is sent.
TEST(ControlButton, HighlightsWhilePressedInsideAndActsOnReleaseInside) {
  ButtonFixture f;
  f.mouse(EventType::LeftMouseDown, {30, 20});
  EXPECT_TRUE(f.button->buttonCell().isHighlighted());
  f.mouse(EventType::LeftMouseDragged, {5, 5});
  EXPECT_FALSE(f.button->buttonCell().isHighlighted());
  f.mouse(EventType::LeftMouseDragged, {25, 15});
  EXPECT_TRUE(f.button->buttonCell().isHighlighted());
  f.mouse(EventType::LeftMouseUp, {25, 15});
  EXPECT_FALSE(f.button->buttonCell().isHighlighted());
  EXPECT_EQ(f.actions, 1);
  f.mouse(EventType::LeftMouseDown, {30, 20});
  // (50, 20) is 10 points right of the button's edge. Releasing there abandons the press, and the
  // count stays at the 1 of the first click.
  f.mouse(EventType::LeftMouseUp, {50, 20});
  EXPECT_EQ(f.actions, 1);
}

// Each case breaks off a press halfway and then undoes the cause before the mouse is released. The
// release therefore lands on an enabled button inside the window, where a press that was still
// remembered would wrongly count as a click.
TEST(ControlButton, APressCancelledByDisablingOrRemovalEndsUnhighlightedWithoutAnAction) {
  struct Case {
    const char* name;
    void (*cancel)(ButtonFixture& f);
    // Runs before the release. Without it, a missing action could be explained by the button being
    // disabled or absent, not by the press being forgotten.
    void (*restore)(ButtonFixture& f);
  } cases[] = {
      {"disabled", [](ButtonFixture& f) { f.button->setEnabled(false); },
       [](ButtonFixture& f) { f.button->setEnabled(true); }},
      {"removed", [](ButtonFixture& f) { f.button->removeFromSuperview(); },
       [](ButtonFixture& f) { f.window->contentView()->addSubview(f.button); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFixture f;
    f.mouse(EventType::LeftMouseDown, {30, 20});
    // Asserted, since the checks below would pass without meaning anything if the press had never
    // begun.
    ASSERT_TRUE(f.button->isTracking());
    c.cancel(f);
    EXPECT_FALSE(f.button->isTracking());
    EXPECT_FALSE(f.button->buttonCell().isHighlighted());
    c.restore(f);
    f.mouse(EventType::LeftMouseUp, {30, 20});
    EXPECT_EQ(f.actions, 0);
    // The next press is tracked as usual.
    f.mouse(EventType::LeftMouseDown, {30, 20});
    f.mouse(EventType::LeftMouseUp, {30, 20});
    EXPECT_EQ(f.actions, 1);
  }
}

// One row for each button type: the state expected after a first and after a second full click,
// starting from Off.
struct TypeCase {
  ButtonType type;
  CellState afterOneClick;
  CellState afterTwoClicks;
};

class ControlButtonTypes : public ::testing::TestWithParam<TypeCase> {};

// Two clicks are needed to tell the types apart. After one click a toggle and a radio button are
// both On; the second turns the toggle Off and leaves the radio button On.
TEST_P(ControlButtonTypes, ClicksChangeTheStateAsTheTypeSays) {
  ButtonFixture f;
  f.button->setButtonType(GetParam().type);
  f.mouse(EventType::LeftMouseDown, {30, 20});
  f.mouse(EventType::LeftMouseUp, {30, 20});
  EXPECT_EQ(f.button->state(), GetParam().afterOneClick);
  f.mouse(EventType::LeftMouseDown, {30, 20});
  f.mouse(EventType::LeftMouseUp, {30, 20});
  EXPECT_EQ(f.button->state(), GetParam().afterTwoClicks);
  // The action goes out on each click even when the state does not change, as with a momentary
  // button or the second click on a radio button.
  EXPECT_EQ(f.actions, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Types,
    ControlButtonTypes,
    ::testing::Values(TypeCase{ButtonType::MomentaryPushIn, CellState::Off, CellState::Off},
                      TypeCase{ButtonType::MomentaryChange, CellState::Off, CellState::Off},
                      TypeCase{ButtonType::Toggle, CellState::On, CellState::Off},
                      TypeCase{ButtonType::PushOnPushOff, CellState::On, CellState::Off},
                      TypeCase{ButtonType::Switch, CellState::On, CellState::Off},
                      TypeCase{ButtonType::Radio, CellState::On, CellState::On}));

// A check box and a radio button draw their state as a glyph at the left with the title after it, never a
// bezel: hollow (light inside a grey frame) when off, the accent colour when on, faded when disabled.
TEST(ControlButton, SwitchAndRadioDrawTheirStateGlyphBesideALeftAlignedTitle) {
  // The fill is compared byte for byte, so the expected colour goes through the same conversion to
  // premultiplied bytes as the other expected pixels.
  const Pixel accent = bytes(Color::deviceRGB(0, 0x96 / 255.0, 1));
  for (ButtonType type : {ButtonType::Switch, ButtonType::Radio}) {
    Ref<Window> window = Window::make({160, 30});
    auto button = std::make_shared<Button>(Rect{0, 0, 160, 30});
    button->setButtonType(type);
    button->setBordered(false);
    button->setTitle("Remember");
    window->contentView()->addSubview(button);
    auto render = [&] {
      window->display();
      return window->backingImage();
    };
    // The glyph spans x 1..15 and y 8..22; look at a spot inside it that the tick or the dot leaves free.
    const double glyphX = 4;
    // The glyph's middle is (8, 15). Both spots lie 4 points left of it, and the check box's is
    // also 4 points higher, away from the tick.
    const double glyphY = type == ButtonType::Radio ? 15 : 19;
    Ref<Image> off = render();
    const Pixel hollow = testing::pixelAtPoint(*off, glyphX, glyphY);
    EXPECT_EQ(hollow[3], 255) << int(type);
    EXPECT_GT(hollow[0], 200) << "a hollow glyph is light inside";
    button->setState(CellState::On);
    Ref<Image> on = render();
    EXPECT_EQ(testing::pixelAtPoint(*on, glyphX, glyphY), accent) << int(type);
    // The title starts right of the glyph, left-aligned: ink within the first 40 points after it, and none
    // in the right half of a wide button.
    bool inkNearGlyph = false;
    bool inkFarRight = false;
    // The scan begins at 21, well past the glyph's right edge at 15, so the glyph cannot be taken
    // for title ink. A pixel counts as ink as soon as its alpha is not 0; columns 60 to 120 are
    // left out of the verdict.
    for (int x = 21; x < 160; ++x) {
      for (int y = 5; y < 25; ++y) {
        if (testing::pixelAtPoint(*on, x, y)[3] == 0) {
          continue;
        }
        if (x < 60) {
          inkNearGlyph = true;
        } else if (x > 120) {
          inkFarRight = true;
        }
      }
    }
    EXPECT_TRUE(inkNearGlyph) << int(type);
    EXPECT_FALSE(inkFarRight) << int(type);
    // Outside the glyph and the title nothing is drawn: no bezel.
    EXPECT_EQ(testing::pixelAtPoint(*on, 150, 2), testing::kClear);
    button->setEnabled(false);
    // The state is still On here, so a drop in alpha at the same spot comes from disabling alone.
    const Pixel faded = testing::pixelAtPoint(*render(), glyphX, glyphY);
    EXPECT_LT(faded[3], 255) << "a disabled glyph fades";
  }
}

TEST(ControlButton, AlternateImageShowsWhileHighlightedOrOnAsTheTypeSays) {
  ButtonFixture f;
  // Without a bezel the sampled pixel shows the image itself. An 8 x 8 image centred in the button
  // covers x 26..34 and y 16..24, which includes (30, 20).
  f.button->setBordered(false);
  f.button->setImage(testing::solidImage(8, 8, Color::redColor()));
  f.button->setAlternateImage(testing::solidImage(8, 8, Color::blueColor()));
  const auto centre = [&f] { return testing::pixelAtPoint(*f.render(), 30, 20); };
  f.button->highlight(true);
  EXPECT_EQ(centre(), bytes(Color::redColor()));  // a push-in button keeps its image
  f.button->setButtonType(ButtonType::MomentaryChange);
  f.button->highlight(true);
  // Marked by hand, so the check does not depend on whether the type change or a repeated
  // highlight asks for a redraw.
  f.button->setNeedsDisplay(true);
  EXPECT_EQ(centre(), bytes(Color::blueColor()));
  f.button->highlight(false);
  EXPECT_EQ(centre(), bytes(Color::redColor()));
  f.button->setButtonType(ButtonType::Toggle);
  // The highlight was switched off above, so the alternate image now comes from the On state
  // alone.
  f.button->setState(CellState::On);
  EXPECT_EQ(centre(), bytes(Color::blueColor()));
}

TEST(ControlButton, BorderedButtonDrawsDarkerWhenHighlightedAndBorderlessDrawsNoBezel) {
  ButtonFixture f;
  // (24, 14) is 4 points in from the button's left and bottom edges, on the face of the bezel and
  // clear of its border.
  const auto inside = [&f] { return testing::pixelAtPoint(*f.render(), 24, 14); };
  const Pixel normal = inside();
  EXPECT_EQ(normal, bytes(Color::whiteColor()));
  f.button->highlight(true);
  const Pixel pressed = inside();
  EXPECT_NE(pressed, normal);
  // The normal face is white, with its red channel at 255, so a lower red value means a darker
  // face.
  EXPECT_LT(pressed[0], normal[0]);
  f.button->setBordered(false);
  // The button is still highlighted at this point. Without a border even a pressed button leaves
  // the pixel fully transparent.
  EXPECT_EQ(inside(), kClear);
}

TEST(ControlButton, TitleIsDrawnInTheMiddleAndGreyWhenDisabled) {
  ButtonFixture f;
  f.button->setBordered(false);
  f.button->setTitle("I");
  f.button->setFont(Font::boldSystemFont(16));
  // Finds the strongest ink inside the button as its greatest alpha, because the title is drawn on
  // a transparent background. pixelAt counts rows from the top, but the button has 10 points free
  // above and below in the 40-point window, so rows 10..29 are right either way.
  const auto darkest = [&f] {
    const Ref<Image> shot = f.render();
    int alpha = 0;
    for (int y = 10; y < 30; ++y) {
      for (int x = 20; x < 40; ++x) {
        alpha = std::max(alpha, int(shot->pixelAt(x, y)[3]));
      }
    }
    return alpha;
  };
  EXPECT_GT(darkest(), 200);
  f.button->setEnabled(false);
  EXPECT_LT(darkest(), 120);
}

TEST(ControlButton, DisabledImageIsDimmedUnlessTurnedOff) {
  ButtonFixture f;
  f.button->setBordered(false);
  f.button->setImage(testing::solidImage(8, 8, Color::redColor()));
  f.button->setEnabled(false);
  // Half-transparent red is (128, 0, 0, 128) in premultiplied bytes.
  EXPECT_EQ(testing::pixelAtPoint(*f.render(), 30, 20), bytes(Color::redColor().withAlphaComponent(0.5)));
  f.button->buttonCell().setImageDimsWhenDisabled(false);
  // The setting is changed on the cell and not through the control, so the test marks the button
  // for redrawing itself.
  f.button->setNeedsDisplay(true);
  EXPECT_EQ(testing::pixelAtPoint(*f.render(), 30, 20), bytes(Color::redColor()));
}

// The rectangles are built on demand and kept. The first call to cursorRects runs
// resetCursorRects, the second reuses the list, and invalidation makes the next call build it once
// more. The size stays 1 after that, so a rebuild replaces the old list and does not add to it.
TEST(ControlCursor, RectanglesAreBuiltAgainAfterInvalidation) {
  class Pointing : public Button {
   public:
    using Button::Button;
    void resetCursorRects() override {
      ++resets;
      addCursorRect(bounds(), Cursor::pointingHandCursor());
      addCursorRect({}, Cursor::arrowCursor());  // empty: left out
    }
    int resets = 0;
  };
  Pointing button(Rect{0, 0, 10, 10});
  EXPECT_EQ(button.cursorRects().size(), 1u);
  EXPECT_EQ(button.cursorRects().size(), 1u);
  EXPECT_EQ(button.resets, 1);
  button.invalidateCursorRects();
  EXPECT_EQ(button.cursorRects().size(), 1u);
  EXPECT_EQ(button.resets, 2);
}

// One slider geometry: its frame size, the orientation of its coordinates, the value and the knob
// rectangle that must come out. A frame taller than it is wide makes a vertical slider.
struct KnobCase {
  Size size;
  bool flipped;
  double value;  // of 0..1
  Rect knob;
};

class ControlSliderKnob : public ::testing::TestWithParam<KnobCase> {};

// Checks the mapping in both directions: from the value to the knob, and from the knob's centre
// back to the value. If the two disagreed, the knob would jump when it was grabbed.
TEST_P(ControlSliderKnob, SitsAtTheValueWithTheMaximumAtTheRightOrTop) {
  const KnobCase& c = GetParam();
  Slider slider(Rect{{0, 0}, c.size});
  slider.setDoubleValue(c.value);
  EXPECT_EQ(slider.sliderCell().knobRectFlipped(c.flipped), c.knob);
  // The value under the knob's centre is the value.
  const Rect knob = slider.sliderCell().knobRectFlipped(c.flipped);
  // For value 0.5 in a 100-wide slider the knob starts at 42 and its centre is 50. Taking off half
  // the knob gives (50 - 8) / 84 = 0.5 again.
  EXPECT_DOUBLE_EQ(slider.sliderCell().valueForPoint({knob.midX(), knob.midY()}, c.flipped), c.value);
}

// The knob is 16 points wide, which leaves 100 - 16 = 84 points of travel, and (20 - 16) / 2 = 2
// centres it across the bar. Value 0.5 gives 0.5 * 84 = 42. A vertical slider in flipped
// coordinates counts from the top, so 0.25 gives (1 - 0.25) * 84 = 63.
INSTANTIATE_TEST_SUITE_P(Geometry,
                         ControlSliderKnob,
                         ::testing::Values(KnobCase{{100, 20}, true, 0, {0, 2, 16, 16}},
                                           KnobCase{{100, 20}, true, 1, {84, 2, 16, 16}},
                                           KnobCase{{100, 20}, false, 0.5, {42, 2, 16, 16}},
                                           KnobCase{{20, 100}, false, 1, {2, 84, 16, 16}},
                                           KnobCase{{20, 100}, true, 1, {2, 0, 16, 16}},
                                           KnobCase{{20, 100}, true, 0.25, {2, 63, 16, 16}}));

// Setting a value past either end stores the end itself: 12 becomes 10 and -3 becomes 0, the
// default minimum.
TEST(ControlSlider, ValuesArePinnedToTheRangeAndOrientationCanBeSet) {
  Slider slider(Rect{0, 0, 100, 20});
  EXPECT_TRUE(slider.isContinuous());
  slider.setMaxValue(10);
  slider.setDoubleValue(12);
  EXPECT_EQ(slider.doubleValue(), 10);
  slider.setDoubleValue(-3);
  EXPECT_EQ(slider.doubleValue(), 0);
  slider.setDoubleValue(4);
  // Lowering the maximum pins the value already stored as well, so 4 becomes 2 with no further
  // call to setDoubleValue.
  slider.setMaxValue(2);
  EXPECT_EQ(slider.doubleValue(), 2);
  EXPECT_FALSE(slider.isVertical());
  slider.setVertical(true);
  EXPECT_TRUE(slider.isVertical());
  // The explicit setting wins over the wide frame. The bar is now 4 points wide, centred at (100 -
  // 4) / 2 = 48, and runs the full height of 20.
  EXPECT_EQ(slider.sliderCell().barRectFlipped(true), (Rect{48, 0, 4, 20}));
}

struct PlacementCase {
  ImageScaling scaling;
  ImageAlignment alignment;
  Rect expected;  // for a 10 x 5 image in a 40 x 20 frame, unflipped
};

class ControlImageCell : public ::testing::TestWithParam<PlacementCase> {};

// Asks the cell for the rectangle directly, so neither a window nor any drawing is involved.
TEST_P(ControlImageCell, PlacesTheImageByScalingAndAlignment) {
  ImageCell cell;
  cell.setImage(testing::solidImage(10, 5, Color::redColor()));
  cell.setImageScaling(GetParam().scaling);
  cell.setImageAlignment(GetParam().alignment);
  EXPECT_EQ(cell.imageRectForFrame({0, 0, 40, 20}, false), GetParam().expected);
}

// A 10 x 5 image already fits, so ProportionallyDown keeps its size and centres it at ((40 - 10) /
// 2, (20 - 5) / 2) = (15, 7.5). In unflipped coordinates top means y = 20 - 5 = 15.
// ProportionallyUpOrDown enlarges by min(40 / 10, 20 / 5) = 4 and fills the frame, which leaves
// alignment nothing to move.
INSTANTIATE_TEST_SUITE_P(
    Placement,
    ControlImageCell,
    ::testing::Values(
        PlacementCase{ImageScaling::ProportionallyDown, ImageAlignment::Center, {15, 7.5, 10, 5}},
        PlacementCase{ImageScaling::None, ImageAlignment::TopLeft, {0, 15, 10, 5}},
        PlacementCase{ImageScaling::None, ImageAlignment::BottomRight, {30, 0, 10, 5}},
        PlacementCase{ImageScaling::ProportionallyUpOrDown, ImageAlignment::Center, {0, 0, 40, 20}},
        PlacementCase{ImageScaling::AxesIndependently, ImageAlignment::Left, {0, 0, 40, 20}}));

// Relies on the view's default scaling and alignment. An 80 x 40 image shrinks by half to 40 x 20
// and sits at y 10..30, so y 20 is green while 35 and 5 stay transparent.
TEST(ControlImageView, ShrinksALargeImageToFitAndKeepsItsProportions) {
  auto window = Window::make({40, 40});
  auto view = std::make_shared<ImageView>(Rect{0, 0, 40, 40});
  window->contentView()->addSubview(view);
  view->setImage(testing::solidImage(80, 40, Color::greenColor()));
  window->display();
  const Ref<Image> shot = window->backingImage();
  EXPECT_EQ(testing::pixelAtPoint(*shot, 20, 20), bytes(Color::greenColor()));
  EXPECT_EQ(testing::pixelAtPoint(*shot, 20, 35), kClear);
  EXPECT_EQ(testing::pixelAtPoint(*shot, 20, 5), kClear);
}

TEST(ControlProgress, DeterminateBarFillsToTheValuesFraction) {
  auto window = Window::make({100, 10});
  auto bar = std::make_shared<ProgressIndicator>(Rect{0, 0, 100, 10});
  window->contentView()->addSubview(bar);
  bar->setDoubleValue(40);
  window->display();
  // Indeterminate (the default) shows nothing here.
  EXPECT_EQ(testing::pixelAtPoint(*window->backingImage(), 50, 5), kClear);
  // The value of 40 was set while the bar was indeterminate and must still count. With the default
  // range it fills 40 of the 100 points, so x 30 is in the filled part and x 60 in the empty
  // track.
  bar->setIndeterminate(false);
  window->display();
  const Ref<Image> shot = window->backingImage();
  const Pixel done = testing::pixelAtPoint(*shot, 30, 5);
  const Pixel rest = testing::pixelAtPoint(*shot, 60, 5);
  EXPECT_EQ(done, bytes(Color::deviceRGB(0.0, 0.48, 1.0)));
  EXPECT_EQ(rest, bytes(Color::deviceWhite(0.85)));
}

TEST(ControlTextField, LabelSizesToItsTextAndDrawsItInItsColour) {
  // The label is given no frame: labelWithString has to measure the text and size the field to it.
  const Ref<TextField> label = TextField::labelWithString("Hello");
  EXPECT_GT(label->frame().width(), 20);
  EXPECT_GT(label->frame().height(), 8);
  auto window = Window::make({100, 30});
  window->contentView()->addSubview(label);
  label->setTextColor(Color::redColor());
  window->display();
  const Ref<Image> shot = window->backingImage();
  int red = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) {
      const auto p = shot->pixelAt(x, y);
      // Adds 1 for a pixel that is clearly red and 0 otherwise. The limits leave out the pale edge
      // pixels of the smoothed letters, so the count does not hang on the exact shape of the font.
      red += p[3] > 150 && p[0] > 150 && p[1] < 60;
    }
  }
  EXPECT_GT(red, 10);
  EXPECT_EQ(label->stringValue(), "Hello");
}

}  // namespace
}  // namespace pal
