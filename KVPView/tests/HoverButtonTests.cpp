// The hover button's statuses and what it draws for each: images, backgrounds, borders and title
// attributes, driven by flags and by a scripted mouse path through a tracking-object container.

#include <gtest/gtest.h>

#include <map>

#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using pal::Color;
using pal::Ref;
using pal::testing::bytes;
using pal::testing::kClear;
using pal::testing::Pixel;

// Puts a button into a state, through its flags or through mouse events sent to its window, then
// renders and compares sample pixels with the colour expected for a status number. The numbers are
// 0 disabled, 1 hover, 2 pressed, 3 normal and 4 selected. HoverFixture ties window, container and
// button together and renders anew for each sample, so a sample shows the latest state. Tests that
// only look at stored values use a bare button without a window.
const std::map<long, Color> kBackgrounds = {{0, Color::grayColor()},
                                            {1, Color::greenColor()},
                                            {2, Color::redColor()},
                                            {3, Color::blueColor()},
                                            {4, Color::yellowColor()}};
// No colour here occurs among the backgrounds, so a centre pixel cannot be mistaken for one. The
// fractions fall on whole bytes, 0.2 on 51 and 0.6 on 153, which allows exact comparison.
const std::map<long, Color> kImageColours = {{0, Color::deviceRGB(0.2, 0.2, 0.2)},
                                             {1, Color::deviceRGB(1, 0.6, 0)},
                                             {2, Color::whiteColor()},
                                             {3, Color::blackColor()},
                                             {4, Color::deviceRGB(0.6, 0, 0.6)}};

// A 60 x 40 window whose container holds a 20 x 20 hover button at (20, 10).
struct HoverFixture {
  HoverFixture() {
    window->setContentView(container);
    container->addSubview(button);
    window->makeKeyWindow();
    // The handler keeps the fixture's address, so a fixture must not be copied or moved once
    // built.
    button->setActionHandler([this](pal::Control&) { ++actions; });
  }
  // display() also clears the button's needsDisplay flag, which the redraw test relies on.
  Ref<pal::Image> render() {
    window->display();
    return window->backingImage();
  }
  // Inside the button near its bottom-left corner (background only) and at its centre (the image).
  Pixel background() { return pal::testing::pixelAtPoint(*render(), 21, 11); }
  // An 8 x 8 image centred in the button covers x 26 to 34 and y 16 to 24, so this point hits it
  // and (21, 11) misses it.
  Pixel centre() { return pal::testing::pixelAtPoint(*render(), 30, 20); }
  void mouse(pal::EventType type, pal::Point at) {
    // Each event gets a later time than the one before, as in a real event stream.
    time += 0.01;
    window->sendEvent(pal::Event::mouseEvent(type, at, 0, time));
  }
  void setAllBackgrounds() {
    for (const auto& [status, colour] : kBackgrounds) {
      button->setBackgroundColor(colour, status);
    }
  }
  void setImages(std::initializer_list<long> statuses) {
    for (long status : statuses) {
      // at() throws for a status that is not in the colour table, so a wrong number in a test
      // fails loudly.
      button->setImage(pal::testing::solidImage(8, 8, kImageColours.at(status)), status);
    }
  }

  Ref<pal::Window> window = pal::Window::make({60, 40});
  Ref<MZRTrackingObjectContainer> container =
      std::make_shared<MZRTrackingObjectContainer>(pal::Rect{0, 0, 60, 40});
  // The button covers x 20 to 40 and y 10 to 30, leaving container on all sides for the mouse to
  // be inside the window but off the button.
  Ref<MZRHoverButton> button = std::make_shared<MZRHoverButton>(pal::Rect{20, 10, 20, 20});
  int actions = 0;
  double time = 1;
};

// The four flags are set independently; status is the one that must win when several are on.
struct StatusCase {
  bool enabled, highlighted, hovered, selected;
  long status;
};

class HoverButtonStatusTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HoverButtonStatusTable, DrawsTheBackgroundAndImageOfTheWinningStatus) {
  const StatusCase& c = GetParam();
  HoverFixture f;
  f.setAllBackgrounds();
  f.setImages({0, 1, 2, 3, 4});
  // Dimming would draw the disabled image at half opacity, and its pixel would no longer equal the
  // table's colour.
  f.button->buttonCell().setImageDimsWhenDisabled(false);
  f.button->setEnabled(c.enabled);
  f.button->highlight(c.highlighted);
  f.button->setHovered(c.hovered);
  f.button->setSelected(c.selected);
  // The computed status is checked apart from the pixels, so a failure shows whether the choice or
  // the drawing went wrong.
  EXPECT_EQ(f.button->hoverCell().currentStatus(), c.status);
  EXPECT_EQ(f.background(), bytes(kBackgrounds.at(c.status)));
  EXPECT_EQ(f.centre(), bytes(kImageColours.at(c.status)));
}

// The order is disabled, pressed, hover, selected, normal: with all other flags on, a disabled
// button gives 0, and one both hovered and selected gives 1, not 4.
INSTANTIATE_TEST_SUITE_P(Flags,
                         HoverButtonStatusTable,
                         ::testing::Values(StatusCase{true, false, false, false, 3},
                                           StatusCase{true, false, true, false, 1},
                                           StatusCase{true, true, true, false, 2},
                                           StatusCase{true, true, false, true, 2},
                                           StatusCase{true, false, false, true, 4},
                                           StatusCase{true, false, true, true, 1},
                                           StatusCase{false, true, true, true, 0}));

// With an entry for status 3 only, the hover, pressed and selected statuses fall back to that
// image.
TEST(HoverButton, NormalImageAloneShowsInEveryEnabledStateAndDimmedWhenDisabled) {
  HoverFixture f;
  f.setImages({3});
  const Pixel black = bytes(kImageColours.at(3));
  EXPECT_EQ(f.centre(), black);
  f.button->setHovered(true);
  EXPECT_EQ(f.centre(), black);
  f.button->highlight(true);
  EXPECT_EQ(f.centre(), black);
  f.button->setSelected(true);
  // Taking away the press and the hover leaves selected as the only flag, so status 4 gets its own
  // check.
  f.button->highlight(false);
  f.button->setHovered(false);
  EXPECT_EQ(f.centre(), black);
  // Disabled: the image the button passes in (its own, the normal one), drawn at half opacity.
  f.button->setEnabled(false);
  EXPECT_EQ(f.centre(), bytes(Color::blackColor().withAlphaComponent(0.5)));
}

// A status without an image borrows the normal one, while a status without a background gets none,
// even though the normal background is set.
TEST(HoverButton, ImagesHaveNoFallBackButBackgroundsFollowTheStatusStrictly) {
  HoverFixture f;
  f.setImages({3, 2});
  f.button->setBackgroundColor(Color::blueColor(), 3);
  // Hovered with no hover image: the normal image; the hover background is missing, so nothing shows.
  f.button->setHovered(true);
  EXPECT_EQ(f.centre(), bytes(kImageColours.at(3)));
  EXPECT_EQ(f.background(), kClear);
  // Pressed while hovered: the pressed image; the pressed status has no background either.
  f.button->highlight(true);
  EXPECT_EQ(f.centre(), bytes(kImageColours.at(2)));
  EXPECT_EQ(f.background(), kClear);
  f.button->highlight(false);
  f.button->setHovered(false);
  EXPECT_EQ(f.background(), bytes(Color::blueColor()));
}

// Once the table has an entry, it decides alone: setImage without a status does not fill in for
// the missing normal image. Hover still finds its own entry.
TEST(HoverButton, AnImageTableWithoutTheNormalImageDrawsNoImage) {
  HoverFixture f;
  // The button's own image is not in the table; only a hover image is.
  f.button->setImage(pal::testing::solidImage(8, 8, Color::redColor()));
  f.setImages({1});
  EXPECT_EQ(f.centre(), kClear);
  f.button->setHovered(true);
  EXPECT_EQ(f.centre(), bytes(kImageColours.at(1)));
}

// With no status images set, the button's plain image is drawn, also while hovered.
TEST(HoverButton, WithoutAnImageTableThePlatformImageIsDrawn) {
  HoverFixture f;
  f.button->setImage(pal::testing::solidImage(8, 8, Color::redColor()));
  f.button->setHovered(true);
  EXPECT_EQ(f.centre(), bytes(Color::redColor()));
}

// Pixels of the button's area that are clearly red.
int redPixels(const pal::Image& shot) {
  int count = 0;
  // The button lies midway in the 40-high window, so its rows are 10 to 29 whether counted from
  // the top or from the bottom.
  for (int y = 10; y < 30; ++y) {
    for (int x = 20; x < 40; ++x) {
      const auto p = shot.pixelAt(x, y);
      // Adds 1 for a pixel that passes all four tests. The limits leave out the faint, blended
      // pixels at the edges of a letter.
      count += p[3] > 150 && p[0] > 150 && p[1] < 90 && p[2] < 90;
    }
  }
  return count;
}

TEST(HoverButton, TitleAttributesApplyOnlyToTheirOwnStatus) {
  HoverFixture f;
  // A wide, bold letter gives well over ten solid pixels, so the counts do not hang on how the
  // edges are smoothed.
  f.button->setTitle("W");
  f.button->setFont(pal::Font::boldSystemFont(14));
  pal::AttributeDictionary hover;
  hover.foregroundColor = Color::redColor();
  f.button->setTitleAttributes(hover, MZRHoverButtonStatusHover);
  EXPECT_EQ(redPixels(*f.render()), 0);
  f.button->setHovered(true);
  EXPECT_GT(redPixels(*f.render()), 10);
  // Pressed (and still hovered): the pressed status has no attributes, so the plain title is drawn.
  f.button->highlight(true);
  const Ref<pal::Image> pressed = f.render();
  EXPECT_EQ(redPixels(*pressed), 0);
  // Finding no red could also mean that no title was drawn; counting dark pixels shows that it
  // was, in its plain colour.
  int dark = 0;
  for (int y = 10; y < 30; ++y) {
    for (int x = 20; x < 40; ++x) {
      const auto p = pressed->pixelAt(x, y);
      dark += p[3] > 150 && p[0] < 90;
    }
  }
  EXPECT_GT(dark, 10);
}

TEST(HoverButton, BorderNeedsAPositiveWidthAndAnEmptyBackgroundTableFillsClear) {
  HoverFixture f;
  f.button->setBorderColor(Color::redColor(), MZRHoverButtonStatusNormal);
  f.button->hoverCell().statusBackgrounds();  // exists, empty
  const auto edge = [&f] { return pal::testing::pixelAtPoint(*f.render(), 20, 20); };
  // The border colour is already set, but the width starts at 0, so nothing is stroked yet.
  EXPECT_EQ(edge(), kClear);
  EXPECT_EQ(f.background(), kClear);
  f.button->setBorderWidth(2);
  // The stroke is centred on the frame's edge: its inner half lies on the button's first column.
  EXPECT_EQ(edge(), bytes(Color::redColor()));
  EXPECT_EQ(f.centre(), kClear);
  // A status without a border colour strokes with the clear colour.
  f.button->setHovered(true);
  EXPECT_EQ(edge(), kClear);
}

TEST(HoverButton, FourStatusImagesGoToNormalHoverPressedDisabled) {
  MZRHoverButton button({0, 0, 20, 20});
  // A list's position picks the status through this order: the third element goes to status 2 and
  // the fourth to status 0. Selected has no place in it and must be set separately.
  EXPECT_EQ(MZRHoverButton::fourStatus(), (std::vector<long>{3, 1, 2, 0}));
  const auto a = pal::testing::solidImage(2, 2, Color::redColor());
  const auto b = pal::testing::solidImage(2, 2, Color::greenColor());
  const auto c = pal::testing::solidImage(2, 2, Color::blueColor());
  const auto d = pal::testing::solidImage(2, 2, Color::blackColor());
  const auto e = pal::testing::solidImage(2, 2, Color::whiteColor());
  button.setFourStatusImages({a, b, c, d, e});
  EXPECT_EQ(button.imageForStatus(3), a);
  EXPECT_EQ(button.imageForStatus(1), b);
  EXPECT_EQ(button.imageForStatus(2), c);
  EXPECT_EQ(button.imageForStatus(0), d);
  EXPECT_EQ(button.imageForStatus(4), nullptr);  // the fifth element is ignored
  // The normal and pressed images also become the button's own image and alternate image.
  EXPECT_EQ(button.image(), a);
  EXPECT_EQ(button.alternateImage(), c);
}

TEST(HoverButton, ShorterFourStatusListsSetOnlyTheFirstStatuses) {
  MZRHoverButton button({0, 0, 20, 20});
  // The list stops after normal and hover, so pressed and disabled are left untouched rather than
  // cleared.
  button.setFourStatusBackgroundColor({Color::redColor(), Color::greenColor()});
  EXPECT_EQ(button.backgroundColorForStatus(3), Color::redColor());
  EXPECT_EQ(button.backgroundColorForStatus(1), Color::greenColor());
  EXPECT_FALSE(button.backgroundColorForStatus(2));
  EXPECT_FALSE(button.backgroundColorForStatus(0));
  // Nothing in a list removes that status's entry.
  button.setFourStatusBackgroundColor({std::nullopt});
  EXPECT_FALSE(button.backgroundColorForStatus(3));
  EXPECT_EQ(button.backgroundColorForStatus(1), Color::greenColor());
}

TEST(HoverButton, IsBorderlessAndHasNoTablesUntilTheyAreRead) {
  MZRHoverButton button({0, 0, 20, 20});
  EXPECT_FALSE(button.isBordered());
  EXPECT_FALSE(button.isHovered());
  EXPECT_FALSE(button.isSelected());
  EXPECT_EQ(button.cornerRadius(), 0);
  EXPECT_EQ(button.borderWidth(), 0);
  // Asking for the table yields an empty one, not null.
  EXPECT_TRUE(button.hoverCell().statusImages().empty());
  // A plain button cell is refused, since hoverCell() needs the button's own kind of cell.
  EXPECT_THROW(button.setCell(std::make_shared<pal::ButtonCell>()), pal::InvalidArgumentException);
}

TEST(HoverButton, RedrawsOnlyWhenAFlagChangesButAlwaysOnHighlight) {
  HoverFixture f;
  // A new button is waiting to be drawn; rendering first clears that, so the flag afterwards
  // reflects only the calls below.
  f.render();
  EXPECT_FALSE(f.button->needsDisplay());
  f.button->setHovered(true);
  EXPECT_TRUE(f.button->needsDisplay());
  f.render();
  f.button->setHovered(true);
  EXPECT_FALSE(f.button->needsDisplay());
  // The button was not selected, so this changes nothing and asks for no redraw.
  f.button->setSelected(false);
  EXPECT_FALSE(f.button->needsDisplay());
  // Highlight is already off here, yet the call still marks the button, unlike the two setters
  // above.
  f.button->highlight(false);
  EXPECT_TRUE(f.button->needsDisplay());
  f.render();
  // Hover has no image to remove, but setting a status image asks for a redraw all the same.
  f.button->setImage(nullptr, MZRHoverButtonStatusHover);
  EXPECT_TRUE(f.button->needsDisplay());
}

TEST(HoverButton, FollowsAScriptedMousePathThroughTheContainer) {
  HoverFixture f;
  f.setAllBackgrounds();
  const Pixel normal = bytes(kBackgrounds.at(3));
  const Pixel hover = bytes(kBackgrounds.at(1));
  const Pixel pressed = bytes(kBackgrounds.at(2));

  f.mouse(pal::EventType::MouseMoved, {5, 5});  // enters the container, not the button
  EXPECT_FALSE(f.button->isHovered());
  EXPECT_EQ(f.background(), normal);
  f.mouse(pal::EventType::MouseMoved, {30, 20});
  EXPECT_TRUE(f.button->isHovered());
  EXPECT_EQ(f.background(), hover);

  f.mouse(pal::EventType::LeftMouseDown, {30, 20});
  EXPECT_EQ(f.background(), pressed);
  // Dragged off the button: no longer pressed; released there: no action.
  f.mouse(pal::EventType::LeftMouseDragged, {50, 20});
  // At x = 50 the pointer is past the button's right edge at 40, yet the hover look remains:
  // dragging off ends the press but not the hover.
  EXPECT_EQ(f.background(), hover);
  f.mouse(pal::EventType::LeftMouseUp, {50, 20});
  EXPECT_EQ(f.actions, 0);

  f.mouse(pal::EventType::MouseMoved, {30, 20});
  f.mouse(pal::EventType::LeftMouseDown, {30, 20});
  f.mouse(pal::EventType::LeftMouseUp, {30, 20});
  // The count is still 1 after two presses, because only the release inside the button fires the
  // action.
  EXPECT_EQ(f.actions, 1);
  EXPECT_EQ(f.background(), hover);

  f.mouse(pal::EventType::MouseMoved, {55, 35});
  EXPECT_FALSE(f.button->isHovered());
  f.mouse(pal::EventType::MouseMoved, {30, 20});
  EXPECT_TRUE(f.button->isHovered());
  // Leaving the window unhovers every tracking object.
  f.mouse(pal::EventType::MouseExited, {70, 20});
  EXPECT_FALSE(f.button->isHovered());
  EXPECT_EQ(f.background(), normal);
}

TEST(HoverButton, DisabledButtonIgnoresPressesAndDrawsTheDisabledStatus) {
  HoverFixture f;
  f.setAllBackgrounds();
  f.button->setEnabled(false);
  f.mouse(pal::EventType::MouseMoved, {30, 20});
  f.mouse(pal::EventType::LeftMouseDown, {30, 20});
  f.mouse(pal::EventType::LeftMouseUp, {30, 20});
  EXPECT_EQ(f.actions, 0);
  // Disabled outranks hover and press, so the pointer resting on the button does not change its
  // look.
  EXPECT_EQ(f.background(), bytes(kBackgrounds.at(0)));
}

TEST(HoverButton, HoverCursorCoversTheBoundsOnlyWhenSet) {
  MZRHoverButton button({5, 5, 30, 12});
  EXPECT_TRUE(button.cursorRects().empty());
  button.setHoverCursor(pal::Cursor::pointingHandCursor());
  ASSERT_EQ(button.cursorRects().size(), 1u);
  // The rectangle is in the button's own coordinates, so it starts at (0, 0) although the frame
  // starts at (5, 5).
  EXPECT_EQ(button.cursorRects()[0].rect, (pal::Rect{0, 0, 30, 12}));
  EXPECT_EQ(button.cursorRects()[0].cursor, pal::Cursor::pointingHandCursor());
  button.setHoverCursor(nullptr);
  EXPECT_TRUE(button.cursorRects().empty());
}

}  // namespace
