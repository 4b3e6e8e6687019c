// List items, list cells and row views of the navigation lists.

#include <gtest/gtest.h>

#include "KVPView/Navigation/MZRNavigationCascadeItemView.h"
#include "KVPView/Navigation/MZRNavigationCheckItemRowView.h"
#include "KVPView/Navigation/MZRNavigationCheckableListItem.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemView.h"
#include "KVPView/Navigation/MZRNavigationListItemRowView.h"
#include "pal/ui/Window.h"

namespace {

using pal::EventType;
using pal::Point;
using pal::Rect;

// Tests the cells and row views of the navigation lists, partly by sending mouse events to a
// window and checking what changed. A press goes from the window to the view it hits; ClickTarget,
// which fills that window, counts the presses that the view under test did not keep. For the
// expandable cells, Owner supplies the brothers to collapse and Recorder writes the delegate calls
// into one ordered log. The drawing tests render a view into an image and read single pixels.
struct ClickTarget : pal::View {
  using pal::View::View;
  int downs = 0;
  // Counts without calling the base class, so a press ends here and goes no further up the
  // responder chain.
  void mouseDown(const pal::Event&) override { ++downs; }
};

// A window whose content view holds the views under test; clicks are in window coordinates.
struct Stage {
  pal::Ref<pal::Window> window = pal::Window::make({400, 300});
  // Same size as the window, so a point has the same numbers in the content view as in the window.
  pal::Ref<ClickTarget> content = std::make_shared<ClickTarget>(Rect(0, 0, 400, 300));
  Stage() { window->setContentView(content); }
  void press(Point at) { window->sendEvent(pal::Event::mouseEvent(EventType::LeftMouseDown, at, 0, 1)); }
  void release(Point at) { window->sendEvent(pal::Event::mouseEvent(EventType::LeftMouseUp, at, 0, 1.1)); }
  // Press and release at one point. A test that needs the release somewhere else calls the two
  // halves itself.
  void click(Point at) {
    press(at);
    release(at);
  }
};

struct Owner : MZRNavigationExpandableItemViewOwner {
  // Filled by the test and returned to whichever cell asks, since the argument is ignored.
  std::vector<pal::Ref<MZRNavigationExpandableItemView>> brothers;
  std::vector<pal::Ref<MZRNavigationExpandableItemView>> brotherExpandableItemViewsForItemView(
      MZRNavigationExpandableItemView&) override {
    return brothers;
  }
};

// One recorder can be the delegate of several cells. Their calls then land in a single log, and
// the identifier after the colon tells the cells apart, so the order across cells can be checked.
struct Recorder : MZRNavigationExpandableItemViewDelegate {
  std::vector<std::string> log;
  void viewWillExpand(MZRNavigationExpandableItemView& v) override {
    log.push_back("willExpand:" + v.identifier());
  }
  void viewDidExpand(MZRNavigationExpandableItemView& v) override {
    log.push_back("didExpand:" + v.identifier());
  }
  void viewWillCollapse(MZRNavigationExpandableItemView& v) override {
    log.push_back("willCollapse:" + v.identifier());
  }
  void viewDidCollapse(MZRNavigationExpandableItemView& v) override {
    log.push_back("didCollapse:" + v.identifier());
  }
};

// Builds an opaque image of one colour, four bytes to a pixel with alpha last and no padding
// between rows. A 16 x 12 image has rows of 64 bytes and 768 bytes in all.
pal::Ref<pal::Image> solidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  return pal::Image::makeWithPixels(w, h, static_cast<std::size_t>(w * 4), px.data(), px.size());
}

TEST(NavigationListItem, DefaultsAndDerivedStrings) {
  MZRNavigationListItem plain;
  EXPECT_TRUE(plain.isEnabled());
  // ASSERT and not EXPECT, because the next line dereferences the optional and must not run when
  // it is empty.
  ASSERT_TRUE(plain.title());
  EXPECT_EQ(*plain.title(), "");
  EXPECT_EQ(plain.titleAttributes().font, pal::Font::systemFont(13));
  EXPECT_EQ(plain.titleAttributes().foregroundColor, pal::Color::deviceWhite(0.6, 1));
  EXPECT_EQ(plain.valueAttributes().font, pal::Font::systemFont(12));
  EXPECT_EQ(plain.valueAttributes().foregroundColor, pal::Color::deviceWhite(234.0 / 255.0, 1));
  EXPECT_FALSE(plain.attributedValue());

  // An absent title is not the same as the empty one above: there is no string to attach
  // attributes to, so attributedTitle() returns nothing.
  MZRNavigationListItem untitled(std::nullopt);
  EXPECT_FALSE(untitled.attributedTitle());
  // Set after construction, so the attributed strings have to follow the current title and value.
  untitled.setTitle("Speed");
  untitled.setValueString("1.5x");
  ASSERT_TRUE(untitled.attributedTitle());
  EXPECT_EQ(untitled.attributedTitle()->string(), "Speed");
  EXPECT_EQ(untitled.attributedTitle()->attributes().font, pal::Font::systemFont(13));
  EXPECT_EQ(untitled.attributedValue()->attributes().font, pal::Font::systemFont(12));

  MZRNavigationCheckableListItem checkable("Track 1");
  EXPECT_FALSE(checkable.checked());
}

TEST(NavigationListItem, CascadeCellShowsTheItemAndHidesTheButtonWithoutAPage) {
  auto cell = std::make_shared<MZRNavigationCascadeItemView>(Rect(0, 0, 200, 45));
  auto text = std::make_shared<pal::TextField>(Rect(5, 5, 80, 20));
  auto tips = std::make_shared<pal::TextField>(Rect(90, 5, 60, 20));
  auto button = std::make_shared<pal::Button>(Rect(170, 15, 14, 14));
  for (const pal::Ref<pal::View>& v : std::vector<pal::Ref<pal::View>>{text, tips, button}) {
    cell->addSubview(v);
  }
  cell->setTextField(text);
  cell->setTipsField(tips);
  cell->setCascadeButton(button);

  // The view controller is the item's page, and having one is what shows the cascade button.
  auto item = std::make_shared<MZRNavigationListItem>("Audio", std::make_shared<pal::ViewController>());
  item->setValueString("Stereo");
  cell->setItem(item);
  EXPECT_EQ(text->stringValue(), "Audio");
  EXPECT_EQ(tips->stringValue(), "Stereo");
  EXPECT_EQ(cell->tipsToolTip(), "Stereo");
  EXPECT_FALSE(button->isHidden());

  // The same cell gets a second item with no title, value or page. Whatever it lacks must be
  // cleared, not left over from "Audio".
  cell->setItem(std::make_shared<MZRNavigationListItem>(std::nullopt));
  EXPECT_EQ(text->stringValue(), "");
  EXPECT_EQ(tips->stringValue(), "");
  EXPECT_TRUE(button->isHidden());
}

TEST(NavigationListItem, CascadeClickWorksTheButtonOnlyWhenReleasedInside) {
  Stage stage;
  auto cell = std::make_shared<MZRNavigationCascadeItemView>(Rect(0, 100, 200, 45));
  auto button = std::make_shared<pal::Button>(Rect(180, 15, 14, 14));
  int actions = 0;
  button->setActionHandler([&](pal::Control&) { ++actions; });
  cell->addSubview(button);
  cell->setCascadeButton(button);
  stage.content->addSubview(cell);

  // The cell covers y 100 to 145 and its button starts at x 180, so this point is in the cell but
  // beside the button. The action counted comes from the cell working the button on the click's
  // behalf.
  stage.click({50, 120});
  EXPECT_EQ(actions, 1);
  stage.press({50, 120});
  stage.release({50, 250});  // outside the cell
  EXPECT_EQ(actions, 1);
  // Neither press reached the content view: while the button can be worked, the cell keeps the
  // press to itself.
  EXPECT_EQ(stage.content->downs, 0);

  button->setHidden(true);  // the press now goes on to the base class, up the responder chain
  stage.click({50, 120});
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(stage.content->downs, 1);
}

// The labels cover most of a real row: a click on the title or on the value must open the row as a click
// on its blank part does; the button still works by itself, and without a working button the labels
// keep their own presses.
TEST(NavigationListItem, CascadeClickOnTheTitleOrTheValueWorksTheButton) {
  Stage stage;
  auto cell = std::make_shared<MZRNavigationCascadeItemView>(Rect(0, 100, 230, 45));
  auto title = pal::TextField::labelWithString("Aspect");
  title->setFrame(Rect(15, 12, 95, 20));
  auto tips = pal::TextField::labelWithString("Default");
  tips->setFrame(Rect(110, 12, 85, 20));
  auto button = std::make_shared<pal::Button>(Rect(200, 14, 16, 16));
  int actions = 0;
  button->setActionHandler([&](pal::Control&) { ++actions; });
  for (const pal::Ref<pal::View>& v : std::vector<pal::Ref<pal::View>>{title, tips, button}) {
    cell->addSubview(v);
  }
  cell->setTextField(title);
  cell->setTipsField(tips);
  cell->setCascadeButton(button);
  stage.content->addSubview(cell);

  // Window points, one for each region of the cell. The title spans x 15 to 110, the value 110 to
  // 195 and the button 200 to 216; (5, 105) is (5, 5) in the cell, outside all three.
  const struct {
    const char* where;
    Point at;
  } clicks[] = {{"title", {40, 122}}, {"value", {150, 122}}, {"button", {208, 122}}, {"blank", {5, 105}}};
  int expected = 0;
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.where);
    stage.click(click.at);
    // Exactly one more action per click. A click on the button itself must not count twice, once
    // for the button and once for the cell.
    EXPECT_EQ(actions, ++expected);
  }
  // The hit test gives the cell and not the label, so a press on the title goes to the cell's own
  // mouse handling.
  EXPECT_EQ(stage.window->contentView()->hitTest({40, 122}), cell.get());

  // Without a working button the title's press is still the cell's (a list selects its row with it), and
  // the hidden button is not worked.
  button->setHidden(true);
  EXPECT_EQ(stage.window->contentView()->hitTest({40, 122}), cell.get());
  // Taken just before the click, so that only this one press is measured.
  const int downs = stage.content->downs;
  stage.click({40, 122});
  EXPECT_EQ(actions, expected);
  EXPECT_EQ(stage.content->downs, downs + 1) << "the press goes on to what holds the cell";
}

TEST(NavigationListItem, MonopolizingCellCollapsesOnlyCollapsableBrothers) {
  Stage stage;
  auto cell = std::make_shared<MZRNavigationExpandableItemView>(Rect(0, 0, 200, 32));
  cell->setIdentifier("a");
  cell->setMonopolizeExpand(true);
  auto b = std::make_shared<MZRNavigationExpandableItemView>();
  b->setIdentifier("b");
  auto c = std::make_shared<MZRNavigationExpandableItemView>();
  c->setIdentifier("c");
  c->setCollapsable(false);
  // Both brothers are expanded before the recorder is attached, so these changes leave no entries
  // in the log.
  b->setExpanded(true);
  c->setExpanded(true);
  auto owner = std::make_shared<Owner>();
  owner->brothers = {b, c};
  cell->setOwner(owner);
  auto recorder = std::make_shared<Recorder>();
  for (const auto& v : {cell, b, c}) {
    v->setDelegate(recorder);
  }
  stage.content->addSubview(cell);

  stage.click({10, 10});
  EXPECT_TRUE(cell->isExpanded());
  EXPECT_FALSE(b->isExpanded());
  EXPECT_TRUE(c->isExpanded());
  // The clicked cell finishes expanding before its brother starts to collapse. Nothing is logged
  // for c, so a brother that cannot collapse is not told of an attempt either.
  EXPECT_EQ(recorder->log,
            (std::vector<std::string>{"willExpand:a", "didExpand:a", "willCollapse:b", "didCollapse:b"}));
  EXPECT_EQ(stage.content->downs, 0);  // the base class is not called

  c->collapse();  // not collapsable: only a direct change collapses it
  EXPECT_TRUE(c->isExpanded());
  c->setExpanded(false);
  EXPECT_FALSE(c->isExpanded());
}

TEST(NavigationListItem, ClickOnAnExpandedCellFollowsToggleCollapsable) {
  // With the flag on, a click on an expanded cell collapses it; with it off, the cell stays open.
  // Each pass builds a new stage and cell, so no state carries over.
  for (const bool toggle : {true, false}) {
    Stage stage;
    auto cell = std::make_shared<MZRNavigationExpandableItemView>(Rect(0, 0, 200, 32));
    cell->setToggleCollapsable(toggle);
    cell->setExpanded(true);
    stage.content->addSubview(cell);
    // The cell ends at y 32, so the release at y 100 is outside it. This step comes first because
    // the full click below may collapse the cell.
    stage.press({10, 10});
    stage.release({10, 100});  // released outside: nothing
    EXPECT_TRUE(cell->isExpanded());
    stage.click({10, 10});
    EXPECT_EQ(cell->isExpanded(), !toggle) << "toggleCollapsable " << toggle;
  }
}

TEST(NavigationListItem, ExpandedIsObservable) {
  auto cell = std::make_shared<MZRNavigationExpandableItemView>();
  std::vector<bool> seen;
  // The observer asks for the new value, which is why it can read it from the change.
  auto token = cell->addObserver("expanded", pal::KeyValueObservingOptionNew,
                                 [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
                                   seen.push_back(change.newValue.boolValue());
                                 });
  cell->expand();
  cell->expand();  // no change, no notice
  cell->collapse();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(NavigationListItem, RowWithoutHoverColourInstallsNoTrackingAreaAndNeverHighlights) {
  Stage stage;
  auto plain = std::make_shared<MZRNavigationListItemRowView>(Rect(0, 0, 100, 40));
  // Covers y 50 to 90, while the plain row ends at y 40, so no mouse position belongs to both
  // rows.
  auto hover = std::make_shared<MZRNavigationListItemRowView>(Rect(0, 50, 100, 40));
  hover->setHoverBackgroundColor(pal::Color::redColor());
  stage.content->addSubview(plain);
  stage.content->addSubview(hover);
  stage.window->makeKeyWindow();

  stage.window->sendEvent(pal::Event::mouseEvent(EventType::MouseMoved, {10, 10}, 0, 1));
  EXPECT_TRUE(plain->trackingAreas().empty());
  EXPECT_FALSE(plain->isHovered());
  ASSERT_EQ(hover->trackingAreas().size(), 1u);
  EXPECT_EQ(hover->trackingAreas()[0]->options(), 0x23u);

  stage.window->sendEvent(pal::Event::mouseEvent(EventType::MouseMoved, {10, 60}, 0, 2));
  EXPECT_TRUE(hover->isHovered());
  // Pixel rows count from the top and view coordinates from the bottom. In this picture of height
  // 100, pixel row 30 is about y 70, in the hover row, and pixel row 80 is about y 20, in the
  // plain one.
  auto image = stage.content->cacheDisplayInRect(Rect(0, 0, 100, 100));
  EXPECT_EQ(image->pixelAt(50, 30)[0], 255);  // hover row (y 50..90 from the bottom) is red
  EXPECT_EQ(image->pixelAt(50, 80)[3], 0);    // the plain row stays clear

  stage.window->sendEvent(pal::Event::mouseEvent(EventType::MouseMoved, {10, 200}, 0, 3));
  EXPECT_FALSE(hover->isHovered());
  // The pointer has left the row by now, so the state is forced on and only the removal can clear
  // it.
  hover->setHovered(true);
  hover->removeFromSuperview();  // leaving the window ends the hover
  EXPECT_FALSE(hover->isHovered());
}

TEST(NavigationListItem, CheckImageIsPlacedRightOfCentreAndDrawnOnlyWhenSelected) {
  auto row = std::make_shared<MZRNavigationCheckItemRowView>(Rect(0, 0, 300, 45));
  // Without an image there is nothing to place, so the rectangle is empty.
  EXPECT_EQ(row->rectForCheckImage(), Rect());
  row->setCheckImage(solidImage(16, 12, 0, 0, 255));
  // The image ends 20 short of the right edge and is centred vertically: 300 - 20 - 16 = 264 and
  // (45 - 12) / 2 = 16.5.
  EXPECT_EQ(row->rectForCheckImage(), Rect(264, 16.5, 16, 12));

  auto unselected = row->cacheDisplayInRect(row->bounds());
  // This point lies inside the image's rectangle, x 264 to 280 and y 16.5 to 28.5. The image is
  // already set, so the lack of blue is due to the row not being selected.
  EXPECT_EQ(unselected->pixelAt(270, 22)[2], 0);
  row->setSelected(true);
  EXPECT_TRUE(row->needsDisplay());
  auto selected = row->cacheDisplayInRect(row->bounds());
  EXPECT_EQ(selected->pixelAt(270, 22)[2], 255);
  EXPECT_EQ(selected->pixelAt(270, 22)[3], 255);
  // Blue is compared with red and not with a fixed value, so the check does not depend on which
  // grey the selected row paints.
  EXPECT_EQ(selected->pixelAt(250, 22)[2], selected->pixelAt(250, 22)[0]);  // left of the image: no blue
}

}  // namespace
