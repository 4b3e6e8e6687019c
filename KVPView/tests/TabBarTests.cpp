// Tab bar: single-line, backward and multi-line layouts as tables of tab frames; highlight, selection and
// mouse-over along scripted mouse paths through a window; removal keeping the indexes on the same tabs; a
// delegate refusal leaving every tab view as it was; the programming-error exceptions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KVPView/Tabbar/MZRTabbar.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Window.h"

namespace {

using pal::Event;
using pal::EventType;
using pal::Rect;
using pal::Ref;

// Widths per tab index, and the layout flags a test asks for.
class TableSource : public MZRTabbarDataSource {
 public:
  // The bar learns from this which optional questions it may ask. Widths count as provided once
  // the vector is filled, so an empty vector selects the equal-width layout, and the multiline
  // flag switches both the wrapping and its line height.
  bool respondsTo(Operation op) const override {
    switch (op) {
      case Operation::WidthOfTabbarItem:
        return !widths.empty();
      case Operation::LayoutBackward:
        return backward;
      case Operation::MultilineLayout:
      case Operation::LineHeight:
        return multiline;
    }
    return false;
  }
  // Records the room offered before looking up the width, so the request is kept even if the
  // lookup fails. widths needs an entry for each index the bar asks about, with fixed items
  // counted after the normal ones; at() throws std::out_of_range otherwise.
  double widthOfTabbarItem(MZRTabbar& bar, MZRTabbarItem& item, double remained) override {
    remainders.push_back(remained);
    return widths.at(bar.indexOfTabbarItem(&item));
  }
  // The answer can be a constant because the backward flag acts through respondsTo; the same holds
  // for multilineLayout.
  bool layoutBackward(MZRTabbar&) override { return true; }
  bool multilineLayout(MZRTabbar&) override { return true; }
  double lineHeight(MZRTabbar&) override { return line; }

  std::vector<double> widths;
  bool backward = false;
  bool multiline = false;
  double line = 0;
  // Grows with each width request and is not reset by the source, so a test clears it before the
  // layout it wants to examine.
  std::vector<double> remainders;
};

class RecordingTabbarDelegate : public MZRTabbarDelegate {
 public:
  // Logs the question before answering, so a refused selection still leaves a "should:" entry,
  // with no "select:" entry after it. A null item stands for clearing the selection and is logged
  // as "nil".
  bool shouldSelectItem(MZRTabbar&, MZRTabbarItem* item) override {
    log.push_back("should:" + (item ? item->title() : std::string("nil")));
    return allowSelection;
  }
  void didSelectItem(MZRTabbar&, MZRTabbarItem& item) override { log.push_back("select:" + item.title()); }
  void didMouseoverOnItem(MZRTabbar&, MZRTabbarItem& item) override { log.push_back("over:" + item.title()); }
  void didEndMouseoverOnItem(MZRTabbar&, MZRTabbarItem& item) override {
    log.push_back("end:" + item.title());
  }
  // The index goes into the log with the title, so "removed:A@0" also checks which position the
  // bar reported.
  void didRemoveItem(MZRTabbar&, MZRTabbarItem& item, std::size_t index) override {
    log.push_back("removed:" + item.title() + "@" + std::to_string(index));
  }

  bool allowSelection = true;
  std::vector<std::string> log;
};

// A view that is not a tab view. It names itself so that the error test can look for that name in
// the exception text.
class NotATab : public pal::View {
 public:
  std::string className() const override { return "NotATab"; }
};

// Makes one item per character, so "ABC" gives three tabs titled A, B and C, and an empty string
// gives no items.
std::vector<Ref<MZRTabbarItem>> makeItems(const std::string& titles) {
  std::vector<Ref<MZRTabbarItem>> items;
  for (char c : titles) {
    items.push_back(MZRTabbarItem::make(std::string(1, c)));
  }
  return items;
}

// Collects the frames in index order, normal items first and fixed ones after them, which is the
// order of the expected lists.
std::vector<Rect> framesOf(const MZRTabbar& bar) {
  std::vector<Rect> frames;
  for (std::size_t i = 0; i < bar.count(); ++i) {
    frames.push_back(bar.tabbarItemViewAtIndex(i)->frame());
  }
  return frames;
}

// A row sets normal and fixed titles, spacing, widths and direction on a 300 x 30 bar and lists
// the resulting frames by index.
struct LayoutCase {
  std::string name;
  std::string normal;
  std::string fixed;
  double spacing;
  std::vector<double> widths;  // empty: the data source gives no widths
  bool backward;
  std::vector<Rect> expected;  // an empty rect: the tab kept the frame it had (none yet)
};

// Equal widths share what the gaps leave: (300 - 3 * 10) / 4 = 67.5, so tabs start 77.5 apart.
// Forward with widths of 120 and gaps of 10, the third tab starts at 260 and is cut to 40, and the
// fourth is not placed. Without gaps the third is cut to 60 and the fourth is placed at 300 with
// width 0.
TEST(TabBarLayout, SingleLineLayoutsAsTables) {
  // Backward layout starts at the right end: D takes 180 to 300, C 50 to 170, B is cut to the 40
  // points left, and A finds no room. In the row with both lists, A first lands at 50 while A and
  // B are alone; adding F and G pushes B to the left edge and leaves A unplaced at its old frame.
  const std::vector<LayoutCase> cases = {
      {"equal widths",
       "ABCD",
       "",
       10,
       {},
       false,
       {{0, 0, 67.5, 30}, {77.5, 0, 67.5, 30}, {155, 0, 67.5, 30}, {232.5, 0, 67.5, 30}}},
      {"fixed items follow the normal ones",
       "ABC",
       "F",
       10,
       {},
       false,
       {{0, 0, 67.5, 30}, {77.5, 0, 67.5, 30}, {155, 0, 67.5, 30}, {232.5, 0, 67.5, 30}}},
      {"forward runs out of room",
       "ABCD",
       "",
       10,
       {120, 120, 120, 120},
       false,
       {{0, 0, 120, 30}, {130, 0, 120, 30}, {260, 0, 40, 30}, {}}},
      {"forward without spacing ends with an empty tab",
       "ABCD",
       "",
       0,
       {120, 120, 120, 120},
       false,
       {{0, 0, 120, 30}, {120, 0, 120, 30}, {240, 0, 60, 30}, {300, 0, 0, 30}}},
      {"backward",
       "ABCD",
       "",
       10,
       {120, 120, 120, 120},
       true,
       {{}, {0, 0, 40, 30}, {50, 0, 120, 30}, {180, 0, 120, 30}}},
      // A was placed when only the normal items were set, and keeps that frame.
      {"backward over both lists",
       "AB",
       "FG",
       10,
       {120, 120, 120, 120},
       true,
       {{50, 0, 120, 30}, {0, 0, 40, 30}, {50, 0, 120, 30}, {180, 0, 120, 30}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bar for each row, because a tab that finds no room keeps its former frame and would
    // carry a result from one row to the next.
    auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 30});
    auto source = std::make_shared<TableSource>();
    source->widths = c.widths;
    source->backward = c.backward;
    bar->setDataSource(source);
    bar->setItemSpacing(c.spacing);
    // Normal items go in before the fixed ones, so the bar lays out twice. The last row's expected
    // frame for A depends on this order.
    bar->setTabbarItems(makeItems(c.normal));
    bar->setFixedTabbarItems(makeItems(c.fixed));
    EXPECT_EQ(framesOf(*bar), c.expected);
  }
}

TEST(TabBarLayout, ForwardWidthsAreAskedWithTheRoomLeft) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 30});
  auto source = std::make_shared<TableSource>();
  source->widths = {120, 120, 120, 120};
  bar->setDataSource(source);
  bar->setItemSpacing(10);
  // Drops anything recorded during setup, so the list holds just the requests made by
  // setTabbarItems.
  source->remainders.clear();
  bar->setTabbarItems(makeItems("ABCD"));
  // Each request offers what the earlier tab and its gap left: 300, then 300 - 130 = 170, then 40.
  // C uses up the last 40, so D is not asked about at all.
  EXPECT_EQ(source->remainders, (std::vector<double>{300, 170, 40}));
}

// B would end at 240 on the 200-point bar, so it wraps to y 30; C still fits beside it, ending at
// 170. The longest line is thus 170 wide and two lines of 30 make 60, which is the fitted size.
TEST(TabBarLayout, MultiLineWrapsAndSizesToFit) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 200, 30});
  auto source = std::make_shared<TableSource>();
  source->widths = {120, 120, 50};
  source->multiline = true;
  source->line = 30;
  bar->setDataSource(source);
  bar->setTabbarItems(makeItems("ABC"));
  EXPECT_EQ(framesOf(*bar), (std::vector<Rect>{{0, 0, 120, 30}, {0, 30, 120, 30}, {120, 30, 50, 30}}));

  // The call returns the fitted size and also resizes the bar to it. At width 170 the second line
  // is exactly full, 120 + 50, and that must still count as fitting or C would wrap again.
  EXPECT_EQ(bar->sizeFitsWidth(200), (pal::Size{170, 60}));
  EXPECT_EQ(bar->frame().size, (pal::Size{170, 60}));
  // At the fitted width the tabs wrap the same way: the fit is stable.
  EXPECT_EQ(framesOf(*bar), (std::vector<Rect>{{0, 0, 120, 30}, {0, 30, 120, 30}, {120, 30, 50, 30}}));
}

TEST(TabBarLayout, SizeFitsWidthOnOneLineKeepsTheHeight) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 24});
  auto source = std::make_shared<TableSource>();
  source->widths = {50, 70};
  bar->setDataSource(source);
  bar->setItemSpacing(5);
  bar->setTabbarItems(makeItems("AB"));
  // The tabs and their gap need 50 + 5 + 70 = 125, so the result is that width and not the 400
  // offered.
  EXPECT_EQ(bar->sizeFitsWidth(400), (pal::Size{125, 24}));
}

TEST(TabBarLayout, EmptyBoundsOrNoItemsLayNothingOut) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 0, 30});
  bar->setTabbarItems(makeItems("AB"));
  EXPECT_EQ(framesOf(*bar), (std::vector<Rect>{{}, {}}));
  // The resize alone must trigger the layout that the zero width prevented; the items are not set
  // again. Two tabs without spacing then take 100 points each.
  bar->setFrameSize({200, 30});
  EXPECT_EQ(framesOf(*bar), (std::vector<Rect>{{0, 0, 100, 30}, {100, 0, 100, 30}}));
}

TEST(TabBarSettings, SpacingFirstAndLastViews) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 30});
  // Negative spacing is stored as 0.
  bar->setItemSpacing(-5);
  EXPECT_EQ(bar->itemSpacing(), 0);
  bar->setTabbarItems(makeItems("ABC"));
  // With normal items alone there is no last view, although C is the final tab. Once F and G are
  // set, the final fixed tab at index 4 takes that role.
  EXPECT_EQ(bar->lastItemView(), nullptr);
  for (std::size_t i = 0; i < bar->count(); ++i) {
    EXPECT_FALSE(bar->tabbarItemViewAtIndex(i)->isLastItemView());
    EXPECT_EQ(bar->tabbarItemViewAtIndex(i)->isFirstItemView(), i == 0);
    EXPECT_EQ(bar->tabbarItemViewAtIndex(i)->index(), i);
  }
  bar->setFixedTabbarItems(makeItems("FG"));
  EXPECT_TRUE(bar->tabbarItemViewAtIndex(4)->isLastItemView());
  EXPECT_TRUE(bar->tabbarItemAtIndex(3)->isFixed());
  EXPECT_FALSE(bar->tabbarItemAtIndex(2)->isFixed());
  // Indexes past the end, kNotFound included, give a null item rather than an exception, so
  // callers can pass an unset index straight through.
  EXPECT_EQ(bar->tabbarItemAtIndex(5), nullptr);
  EXPECT_EQ(bar->tabbarItemAtIndex(MZRTabbar::kNotFound), nullptr);
}

TEST(TabBarItem, TitleIsMeasuredOnceAndEmptyTitleIsZero) {
  auto item = MZRTabbarItem::make("Movies");
  const pal::Size size = item->contentSize();
  EXPECT_GT(size.width, 0);
  EXPECT_GT(size.height, 0);
  // An assigned size is returned as it is; reading it does not measure the title again.
  item->setContentSize({5, 5});
  EXPECT_EQ(item->contentSize(), (pal::Size{5, 5}));
  EXPECT_EQ(MZRTabbarItem::make("")->contentSize(), (pal::Size{0, 0}));
}

TEST(TabBarErrors, ProgrammingErrorsRaiseWithTheirTexts) {
  auto bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 30});
  auto plain = MZRTabbarItem::make("P");
  plain->setViewClass([] { return std::make_shared<NotATab>(); });
  try {
    bar->setTabbarItems({plain});
    // Reached if no exception was thrown. FAIL reports the error and returns from the test, so the
    // later checks do not run on a bar in an unexpected state.
    FAIL() << "a plain view was accepted as a tab view";
  } catch (const pal::InvalidArgumentException& e) {
    EXPECT_NE(std::string(e.what()).find("can not handler invalid TabbarItemView class 'NotATab'."),
              std::string::npos);
  }

  EXPECT_THROW(bar->addSubview(std::make_shared<pal::View>()), pal::InvalidArgumentException);

  auto items = makeItems("AB");
  bar->setTabbarItems(items);
  auto foreign = MZRTabbarItem::make("X");
  try {
    bar->itemViewForTabbarItem(foreign);
    FAIL() << "a foreign item had a view";
  } catch (const pal::InternalInconsistencyException& e) {
    EXPECT_NE(std::string(e.what()).find("can not find item view for"), std::string::npos);
  }
  // A null item is answered with a null view, while a real item that the bar does not hold raises.
  EXPECT_EQ(bar->itemViewForTabbarItem(nullptr), nullptr);

  try {
    items[0]->setBackgroundColor(pal::Color::redColor());
    FAIL() << "a bound item changed its colour";
  } catch (const pal::InternalInconsistencyException& e) {
    EXPECT_NE(std::string(e.what()).find("can not invoke 'setBackgroundColor' because of tabbar"),
              std::string::npos);
  }
  // A bound item refuses a new view class as it refuses a new colour. Both setters are closed
  // while the item belongs to a bar.
  EXPECT_THROW(items[1]->setViewClass(nullptr), pal::InternalInconsistencyException);
  // An unbound item takes both.
  EXPECT_NO_THROW(foreign->setBackgroundColor(pal::Color::redColor()));
}

// A bar in a window, three 100-point tabs (A, B, C) at the bottom of a 300 x 100 window.
class TabBarMouseTest : public ::testing::Test {
 protected:
  // The delegate is attached before the items, yet the tests expect logs without setup entries, so
  // setting the items must not report a selection or a mouse-over. The bar covers y 0 to 30 of the
  // window, and x 50, 150 and 250 are the middles of A, B and C.
  TabBarMouseTest() {
    window = pal::Window::make({300, 100});
    bar = std::make_shared<MZRTabbar>(Rect{0, 0, 300, 30});
    bar->setAllowMouseoverDetection(true);
    delegate = std::make_shared<RecordingTabbarDelegate>();
    bar->setDelegate(delegate);
    items = makeItems("ABC");
    bar->setTabbarItems(items);
    window->contentView()->addSubview(bar);
  }

  // The default y of 15 is halfway up the bar, and a test passes y 80 to leave it. The time rises
  // with each event.
  void send(EventType type, double x, double y = 15) {
    window->sendEvent(Event::mouseEvent(type, {x, y}, 0, time += 0.1));
  }
  void click(double x) {
    send(EventType::LeftMouseDown, x);
    send(EventType::LeftMouseUp, x);
  }
  // Reads one yes-or-no state from each tab view in index order, with the state chosen by a member
  // function pointer. The result has as many entries as the bar has tabs, so it shrinks after a
  // removal.
  std::vector<bool> states(bool (MZRTabbarItemView::*state)() const) const {
    std::vector<bool> out;
    for (std::size_t i = 0; i < bar->count(); ++i) {
      out.push_back((bar->tabbarItemViewAtIndex(i).get()->*state)());
    }
    return out;
  }

  Ref<pal::Window> window;
  Ref<MZRTabbar> bar;
  std::shared_ptr<RecordingTabbarDelegate> delegate;
  // Kept by the fixture so that tests can compare items by identity and still inspect them after
  // they have left the bar.
  std::vector<Ref<MZRTabbarItem>> items;
  double time = 0;
};

TEST_F(TabBarMouseTest, ScriptedPathHighlightsSelectsAndReportsMouseover) {
  send(EventType::MouseMoved, 50);
  EXPECT_EQ(bar->mouseoverIndex(), 0u);
  send(EventType::MouseMoved, 150);
  EXPECT_EQ(bar->mouseoverItem(), items[1]);
  EXPECT_EQ(states(&MZRTabbarItemView::isMouseovered), (std::vector<bool>{false, true, false}));

  send(EventType::LeftMouseDown, 150);
  EXPECT_EQ(bar->highlightedIndex(), 1u);
  EXPECT_EQ(states(&MZRTabbarItemView::isHighlighted), (std::vector<bool>{false, true, false}));
  // Released over another tab: the pressed one is selected.
  send(EventType::LeftMouseDragged, 250);
  send(EventType::LeftMouseUp, 250);
  EXPECT_EQ(bar->highlightedIndex(), MZRTabbar::kNotFound);
  EXPECT_EQ(bar->mouseDownIndex(), MZRTabbar::kNotFound);
  EXPECT_EQ(bar->selectedItem(), items[1]);
  EXPECT_EQ(states(&MZRTabbarItemView::isHighlighted), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(states(&MZRTabbarItemView::isSelected), (std::vector<bool>{false, true, false}));

  // During the drag the mouse-over stayed on B, so this first move afterwards is what ends it and
  // enters C. That is why "end:B" and "over:C" come after "select:B" in the log.
  send(EventType::MouseMoved, 250);
  send(EventType::MouseMoved, 150, 80);  // above the bar
  EXPECT_TRUE(bar->isMouseExited());
  EXPECT_EQ(bar->mouseoverIndex(), MZRTabbar::kNotFound);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"over:A", "end:A", "over:B", "should:B", "select:B",
                                                     "end:B", "over:C", "end:C"}));
}

TEST_F(TabBarMouseTest, WithoutMouseoverDetectionNoMovesAreReported) {
  bar->setAllowMouseoverDetection(false);
  // Detection was switched off after the bar had joined the window, so the window is asked to
  // update its tracking before the moves are sent.
  window->setNeedsTrackingUpdate();
  send(EventType::MouseMoved, 50);
  send(EventType::MouseMoved, 150);
  EXPECT_EQ(bar->mouseoverIndex(), MZRTabbar::kNotFound);
  EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TabBarMouseTest, DragOutOfTheBarStillSelectsThePressedTab) {
  send(EventType::MouseMoved, 50);
  send(EventType::LeftMouseDown, 50);
  // Tracking areas are quiet during a drag, so leaving the bar does not cancel the press.
  send(EventType::LeftMouseDragged, 50, 80);
  // The pointer is already above the bar here, but the mouse-over is still on A, because the drag
  // is not tracked.
  EXPECT_EQ(bar->mouseoverIndex(), 0u);
  send(EventType::LeftMouseUp, 50, 80);
  EXPECT_EQ(bar->selectedIndex(), 0u);
  EXPECT_EQ(bar->highlightedIndex(), MZRTabbar::kNotFound);
  // The release outside is tracked afterwards: the mouse has left.
  EXPECT_TRUE(bar->isMouseExited());
  EXPECT_EQ(bar->mouseoverIndex(), MZRTabbar::kNotFound);
}

TEST_F(TabBarMouseTest, PressOutsideEveryTabClearsOnlyWithEmptySelectionAllowed) {
  auto source = std::make_shared<TableSource>();
  source->widths = {50, 50, 50};  // tabs end at x 150
  // Setting the source must lay the existing tabs out again. Under the old 100-point widths, x 250
  // would still lie on C, and the clicks below would select it.
  bar->setDataSource(source);
  click(25);
  ASSERT_EQ(bar->selectedIndex(), 0u);

  // The click is inside the bar but beyond the last tab. While an empty selection is not allowed,
  // it leaves A selected.
  click(250);
  EXPECT_EQ(bar->selectedIndex(), 0u);
  EXPECT_TRUE(bar->tabbarItemViewAtIndex(0)->isSelected());

  bar->setAllowsEmptySelection(true);
  click(250);
  EXPECT_EQ(bar->selectedIndex(), MZRTabbar::kNotFound);
  EXPECT_FALSE(bar->tabbarItemViewAtIndex(0)->isSelected());
  // Clearing the selection asks the delegate too, with a null item. As this is the last entry, no
  // further report follows the cleared selection.
  EXPECT_EQ(delegate->log.back(), "should:nil");
}

TEST_F(TabBarMouseTest, RefusedSelectionLeavesEveryViewAsItWas) {
  bar->selectTabbarItemAtIndex(0);
  delegate->allowSelection = false;
  // Selecting by index also goes through the delegate, so the entries of the first selection are
  // dropped before the refusal is checked.
  delegate->log.clear();

  bar->selectTabbarItemAtIndex(2);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should:C"}));
  EXPECT_EQ(bar->selectedIndex(), 0u);
  EXPECT_EQ(states(&MZRTabbarItemView::isSelected), (std::vector<bool>{true, false, false}));

  click(150);  // by mouse too
  EXPECT_EQ(bar->selectedIndex(), 0u);
  EXPECT_EQ(states(&MZRTabbarItemView::isSelected), (std::vector<bool>{true, false, false}));
  // The refused click must still end the highlight that the press gave B; just the selection stays
  // as it was.
  EXPECT_EQ(states(&MZRTabbarItemView::isHighlighted), (std::vector<bool>{false, false, false}));

  delegate->allowSelection = true;
  bar->selectTabbarItem(items[2]);
  EXPECT_EQ(states(&MZRTabbarItemView::isSelected), (std::vector<bool>{false, false, true}));
}

TEST_F(TabBarMouseTest, RemovingATabKeepsTheIndexesOnTheSameTabs) {
  bar->setFixedTabbarItems(makeItems("F"));
  bar->selectTabbarItemAtIndex(2);   // C
  // Four tabs share 300 points at 75 each, so F covers 225 to 300. After A is removed three tabs
  // take 100 each and x 260 is still over F, so the mouse-over item stays true to the pointer.
  send(EventType::MouseMoved, 260);  // over F (fixed, index 3)
  ASSERT_EQ(bar->mouseoverItem()->title(), "F");
  delegate->log.clear();

  items[0]->removeFromTabbar();
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"removed:A@0"}));
  EXPECT_EQ(items[0]->tabbar(), nullptr);
  EXPECT_EQ(bar->count(), 3u);
  // C moves from index 2 to 1 and F from 3 to 2. The stored selection and mouse-over indexes must
  // follow, without any select or mouse-over report; the log above holds the removal alone.
  EXPECT_EQ(bar->selectedIndex(), 1u);
  EXPECT_EQ(bar->selectedItem(), items[2]);
  EXPECT_EQ(bar->mouseoverIndex(), 2u);
  EXPECT_EQ(bar->mouseoverItem()->title(), "F");
  EXPECT_EQ(bar->subviews().size(), 3u);

  // Removing the selected tab clears the selection; the next selection has no stale tab to clear.
  bar->tabbarItemViewAtIndex(1)->removeFromTabbar();
  EXPECT_EQ(bar->selectedIndex(), MZRTabbar::kNotFound);
  EXPECT_EQ(bar->selectedItem(), nullptr);
  bar->selectTabbarItemAtIndex(0);
  EXPECT_EQ(states(&MZRTabbarItemView::isSelected), (std::vector<bool>{true, false}));
  // B and F remain and share the width again, 150 points each.
  EXPECT_EQ(framesOf(*bar), (std::vector<Rect>{{0, 0, 150, 30}, {150, 0, 150, 30}}));

  // Items the bar does not hold, and nullptr, change nothing.
  delegate->log.clear();
  bar->removeTabbarItem(items[0]);
  bar->removeTabbarItem(nullptr);
  EXPECT_TRUE(delegate->log.empty());
  EXPECT_EQ(bar->count(), 2u);
}

TEST_F(TabBarMouseTest, ReplacedItemsLeaveTheBar) {
  bar->setTabbarItems(makeItems("XY"));
  for (const Ref<MZRTabbarItem>& old : items) {
    // Replacing the list unbinds the old items: they have no bar, accept a colour again, and can
    // be told to leave a second time without touching the new tabs, as the count of 2 below
    // confirms.
    EXPECT_EQ(old->tabbar(), nullptr);
    EXPECT_NO_THROW(old->setBackgroundColor(pal::Color::blueColor()));
    old->removeFromTabbar();
  }
  EXPECT_EQ(bar->count(), 2u);
  bar->removeAllTabbarItems();
  EXPECT_EQ(bar->count(), 0u);
  EXPECT_TRUE(bar->subviews().empty());
}

TEST_F(TabBarMouseTest, TabsDrawTheirBackgroundAndTheBarItsLayerColour) {
  auto red = MZRTabbarItem::make("");
  red->setBackgroundColor(pal::Color::redColor());
  // Empty titles draw no ink that could disturb the samples. The second tab has no background, so
  // the bar's layer colour must show through it.
  bar->setTabbarItems({red, MZRTabbarItem::make("")});
  bar->setWantsLayer(true);
  bar->setBackgroundColor(pal::Color::blueColor());
  window->display();
  const Ref<pal::Image> image = window->backingImage();
  // Converts a y measured from the window's bottom to an image row counted from the top, so the
  // checks can use window coordinates.
  const auto pixel = [&](int x, int y) { return image->pixelAt(x, image->height() - 1 - y); };
  EXPECT_EQ(pixel(75, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(225, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(150, 60)[3], 0);  // above the bar
}

// A tab view class that draws its selected state in green and counts its content updates.
class StateDrawingTab : public MZRTabbarItemView {
 public:
  void updateContents(MZRTabbarItem* item) override {
    // The base class runs first, and the title is recorded afterwards. A null item is logged as
    // "nil", which keeps it distinct from an item with an empty title.
    MZRTabbarItemView::updateContents(item);
    updates.push_back(item ? item->title() : "nil");
  }
  void drawRect(Rect dirtyRect) override {
    // The base drawing comes first so that the selection stripe lies on top of the background and
    // title.
    MZRTabbarItemView::drawRect(dirtyRect);
    if (isSelected()) {
      auto* context = pal::GraphicsContext::current();
      context->setFillColor(pal::Color::greenColor());
      context->fillRect({0, 0, bounds().width(), 4});
    }
  }
  std::vector<std::string> updates;
};

TEST_F(TabBarMouseTest, ItemViewClassesDrawTheStatesAndTheBaseDrawsTheTitle) {
  std::vector<std::shared_ptr<StateDrawingTab>> made;
  auto custom = MZRTabbarItem::make("");
  // Captures the local vector by reference, so the vector must outlive any call the bar makes to
  // this factory. Keeping each view made lets the test confirm that the bar uses that same object
  // and asks for it once.
  custom->setViewClass([&made] {
    made.push_back(std::make_shared<StateDrawingTab>());
    return made.back();
  });
  pal::TextAttributes attributes;
  attributes.font = pal::Font::systemFont(14);
  auto titled = MZRTabbarItem::make("WWW", attributes);
  bar->setTabbarItems({custom, titled});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(bar->tabbarItemViewAtIndex(0), made[0]);
  EXPECT_EQ(made[0]->updates, (std::vector<std::string>{""}));

  // x 75 is the middle of the first of two 150-point tabs. The click selects it, which turns on
  // its green stripe.
  click(75);
  window->display();
  const Ref<pal::Image> image = window->backingImage();
  // Tab views are not flipped (only the bar is): the stripe is along the tab's bottom edge.
  const auto pixel = [&](int x, int y) { return image->pixelAt(x, image->height() - 1 - y); };
  EXPECT_EQ(pixel(75, 2), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  // The stripe is 4 points high, so y 10 lies above it and must stay transparent.
  EXPECT_EQ(pixel(75, 10)[3], 0);
  EXPECT_EQ(pixel(225, 2)[3], 0);  // the other tab is not selected

  // The title is centred in its tab: ink near the middle, none at the tab's edges.
  int inkInMiddle = 0;
  for (int x = 200; x < 250; ++x) {
    for (int y = 5; y < 25; ++y) {
      inkInMiddle += pixel(x, y)[3] > 128 ? 1 : 0;
    }
  }
  EXPECT_GT(inkInMiddle, 20);
  // Columns 152 and 297 lie just inside the second tab, which runs from 150 to 300. Any ink there
  // would mean that the title is not centred.
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(pixel(152, y)[3], 0);
    EXPECT_EQ(pixel(297, y)[3], 0);
  }
}

}  // namespace
