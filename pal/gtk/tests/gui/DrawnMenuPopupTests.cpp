// A right-click menu whose rows are the program's views: the rows are laid out as the views are sized and
// drawn by them, the pointer and the arrow keys move the highlight through the program's hook (skipping
// separators and disabled rows), a submenu opens beside its row and closes again, and a click or Return
// gives the row view its press and release, which performs the row; Escape at any level closes the menu.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

// A row that fills itself with its colour and performs its item on a release, as the program's rows do.
class RowView : public View {
 public:
  RowView(Rect frame, Color colour) : View(frame), colour_(colour) {}
  void drawRect(Rect) override {
    GraphicsContext* context = GraphicsContext::current();
    cairo_t* cr = context->cairo();
    cairo_set_source_rgb(cr, colour_.red, colour_.green, colour_.blue);
    cairo_rectangle(cr, 0, 0, bounds().size.width, bounds().size.height);
    cairo_fill(cr);
  }
  void mouseUp(const Event&) override {
    if (auto item = item_.lock(); item && item->isEnabled() && !item->hasSubmenu()) {
      ContextMenuPopup::closeCurrent();
      item->performAction();
    }
  }
  Weak<MenuItem> item_;

 private:
  Color colour_;
};

class DrawnMenu : public testsupport::GtkDisplayTest {
 protected:
  ~DrawnMenu() override { ContextMenuPopup::uninstall(); }

  Ref<MenuItem> add(const Ref<Menu>& menu, const std::string& title, double height, Color colour) {
    auto item = MenuItem::make(title, [this, title](MenuItem&) { performed.push_back(title); });
    auto view = std::make_shared<RowView>(Rect(0, 0, title == "wide" ? 180 : 120, height), colour);
    view->item_ = item;
    views[item.get()] = view;
    menu->addItem(item);
    return item;
  }

  void SetUp() override {
    add(menu, "first", 30, Color::deviceRGB(1, 0, 0));
    menu->addItem(MenuItem::separatorItem());
    auto more = add(menu, "more", 35, Color::deviceRGB(0, 1, 0));
    auto disabled = add(menu, "wide", 35, Color::deviceRGB(0, 0, 1));
    disabled->setEnabled(false);
    auto hidden = add(menu, "hidden", 35, Color::deviceRGB(0, 0, 0));
    hidden->setHidden(true);
    add(menu, "last", 30, Color::deviceRGB(1, 1, 0));
    add(submenu, "inner one", 35, Color::deviceRGB(0, 1, 1));
    add(submenu, "inner two", 35, Color::deviceRGB(1, 0, 1));
    more->setSubmenu(submenu);

    ContextMenuPopup::Hooks hooks;
    hooks.willOpen = [this](Menu& opened) { opens.push_back(opened.title()); };
    hooks.didClose = [this](Menu&) { ++closes; };
    hooks.drawn.rowViewFor = [this](const MenuItem& item) -> Ref<View> {
      auto found = views.find(&item);
      return found == views.end() ? nullptr : found->second;
    };
    hooks.drawn.willHighlight = [this](Menu& in, const Ref<MenuItem>& item) {
      highlights.push_back(in.title() + ":" + (item ? item->title() : "-"));
    };
    hooks.drawn.toolTipFor = [](const MenuItem& item) -> std::optional<std::string> {
      return item.title() == "last" ? std::optional<std::string>("the last row in full") : std::nullopt;
    };
    ContextMenuPopup::install(hooks);
    window->setContentView(content);
    host.show();
    ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));
  }

  DrawnMenuPopup* open() {
    Menu::popUpContextMenu(menu, Event::mouseEvent(EventType::RightMouseDown, {40, 150}, 0, 1.0),
                           content.get());
    ContextMenuPopup* popup = ContextMenuPopup::current();
    if (!popup || !popup->drawn()) {
      return nullptr;
    }
    // Asked afresh on every turn: a popup that closes while it maps is gone with its area.
    auto mapped = [] {
      ContextMenuPopup* shown = ContextMenuPopup::current();
      return shown && shown->drawn() && gtk_widget_get_mapped(shown->drawn()->area());
    };
    if (!iterateUntil(mapped)) {
      return nullptr;
    }
    return ContextMenuPopup::current()->drawn();
  }

  Ref<Menu> menu = Menu::make("top");
  Ref<Menu> submenu = Menu::make("sub");
  std::map<const MenuItem*, Ref<RowView>> views;
  std::vector<std::string> performed;
  std::vector<std::string> opens;
  std::vector<std::string> highlights;
  int closes = 0;
  Ref<Window> window = Window::make({300, 200});
  Ref<View> content = std::make_shared<View>(Rect(0, 0, 300, 200));
  HostWindow host{window};
  MainLoopSource loopSource;
};

TEST_F(DrawnMenu, RowsAreTheViewsStackedAtTheirHeightsAndDrawnByThem) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(opens, std::vector<std::string>{"top"});
  const auto items = popup->shownItems();
  ASSERT_EQ(items.size(), 5u) << "first, separator, more, wide, last (hidden left out)";
  EXPECT_TRUE(items[1]->isSeparatorItem());
  EXPECT_EQ(items[4]->title(), "last");
  // As wide as the widest row; each row as high as its view, the separator in between.
  EXPECT_EQ(popup->window().contentSize(), Size(180, 30 + DrawnMenuPopup::kSeparatorHeight + 35 + 35 + 30));
  const GdkRectangle more = popup->rowRect(2);
  EXPECT_EQ(more.y, 39);
  EXPECT_EQ(more.height, 35);
  EXPECT_EQ(more.width, 180);
  EXPECT_EQ(views[items[4].get()]->frame().size.width, 180) << "every row is as wide as the popup";

  // The popup's pixels are the views' own: the first row red at its top, the last yellow at its bottom.
  popup->window().display();
  Ref<Image> picture = popup->window().backingImage();
  const auto red = picture->pixelAt(5, 5);
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 50);
  const auto yellow = picture->pixelAt(5, picture->height() - 5);
  EXPECT_GT(yellow[0], 200);
  EXPECT_GT(yellow[1], 200);
}

TEST_F(DrawnMenu, PointerHighlightsEnabledRowsOpensTheSubmenuBesideItsRowAndAClickPerforms) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  popup->pointerMoved(20, 10);
  EXPECT_EQ(popup->highlightedRow(), 0u);
  popup->pointerMoved(20, 33);  // the separator
  EXPECT_FALSE(popup->highlightedRow());
  popup->pointerMoved(20, 39 + 35 + 10);  // the disabled row
  EXPECT_FALSE(popup->highlightedRow());
  EXPECT_EQ(highlights, (std::vector<std::string>{"top:first", "top:-"}));

  // A tool tip for the row that has one, none for the others.
  popup->pointerMoved(20, popup->rowRect(4).y + 5);
  const char* tip = gtk_widget_get_tooltip_text(popup->area());
  ASSERT_NE(tip, nullptr);
  EXPECT_STREQ(tip, "the last row in full");
  popup->pointerMoved(20, 10);
  EXPECT_EQ(gtk_widget_get_tooltip_text(popup->area()), nullptr);

  // Resting on the submenu's row opens it beside the row, told to its delegate first.
  popup->pointerMoved(20, 50);
  DrawnMenuPopup* inner = popup->openSubmenu();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(opens, (std::vector<std::string>{"top", "sub"}));
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(inner->popover())), popup->area());
  EXPECT_EQ(gtk_popover_get_position(inner->popover()), GTK_POS_RIGHT);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(inner->area()); }));
  // Leaving the row for the submenu keeps the row highlighted; a click on a plain row there performs it.
  popup->pointerLeft();
  EXPECT_EQ(popup->highlightedRow(), 2u);
  inner->pointerMoved(10, 40);
  inner->pressed(10, 40);
  inner->released(10, 40);
  EXPECT_EQ(performed, std::vector<std::string>{"inner two"});
  EXPECT_EQ(closes, 1);
  ASSERT_TRUE(iterateUntil([] { return ContextMenuPopup::current() == nullptr; }));
  EXPECT_EQ(closes, 1) << "the close is reported once";
}

TEST_F(DrawnMenu, ClickOnADisabledRowOrOnTheSubmenuRowPerformsNothingAndLeavesTheMenuOpen) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  popup->pressed(20, 39 + 35 + 10);
  popup->released(20, 39 + 35 + 10);
  popup->pressed(20, 50);
  popup->released(20, 50);
  EXPECT_TRUE(performed.empty());
  EXPECT_EQ(closes, 0);
  EXPECT_NE(popup->openSubmenu(), nullptr) << "a click on the submenu's row opens it";
  EXPECT_EQ(ContextMenuPopup::current()->drawn(), popup);
}

TEST_F(DrawnMenu, ArrowKeysSkipSeparatorsAndDisabledRowsRightAndLeftWalkTheSubmenuReturnPerforms) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->keyPressed(GDK_KEY_Down));
  EXPECT_EQ(popup->highlightedRow(), 0u);
  popup->keyPressed(GDK_KEY_Down);
  EXPECT_EQ(popup->highlightedRow(), 2u) << "past the separator";
  popup->keyPressed(GDK_KEY_Down);
  EXPECT_EQ(popup->highlightedRow(), 4u) << "past the disabled row";
  popup->keyPressed(GDK_KEY_Down);
  EXPECT_EQ(popup->highlightedRow(), 0u) << "round to the top";
  popup->keyPressed(GDK_KEY_Up);
  EXPECT_EQ(popup->highlightedRow(), 4u);
  popup->keyPressed(GDK_KEY_Up);

  EXPECT_TRUE(popup->keyPressed(GDK_KEY_Right));
  DrawnMenuPopup* inner = popup->openSubmenu();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->highlightedRow(), 0u) << "the submenu opened from the keyboard has its first row";
  inner->keyPressed(GDK_KEY_Left);
  EXPECT_EQ(popup->openSubmenu(), nullptr);
  EXPECT_EQ(popup->highlightedRow(), 2u);

  popup->keyPressed(GDK_KEY_Return);
  inner = popup->openSubmenu();
  ASSERT_NE(inner, nullptr) << "Return on the submenu's row opens it";
  inner->keyPressed(GDK_KEY_Left);
  EXPECT_EQ(popup->openSubmenu(), nullptr);

  popup->keyPressed(GDK_KEY_Up);
  EXPECT_EQ(popup->highlightedRow(), 0u);
  popup->keyPressed(GDK_KEY_Return);
  EXPECT_EQ(performed, std::vector<std::string>{"first"});
  EXPECT_EQ(closes, 1);
}

TEST_F(DrawnMenu, EscapeInASubmenuClosesTheWholeMenu) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  popup->pointerMoved(20, 50);
  DrawnMenuPopup* inner = popup->openSubmenu();
  ASSERT_NE(inner, nullptr);
  inner->keyPressed(GDK_KEY_Down);
  EXPECT_TRUE(inner->keyPressed(GDK_KEY_Escape));
  EXPECT_EQ(closes, 1);
  ASSERT_TRUE(iterateUntil([] { return ContextMenuPopup::current() == nullptr; }));
  EXPECT_TRUE(performed.empty());
}

TEST_F(DrawnMenu, EscapeAtTheTopClosesTheMenuAndTheRowsLeaveItsWindow) {
  DrawnMenuPopup* popup = open();
  ASSERT_NE(popup, nullptr);
  const auto firstView = views[menu->items()[0].get()];
  EXPECT_NE(firstView->window(), nullptr);
  popup->keyPressed(GDK_KEY_Escape);
  EXPECT_EQ(closes, 1);
  ASSERT_TRUE(iterateUntil([] { return ContextMenuPopup::current() == nullptr; }));
  for (const auto& [item, view] : views) {
    EXPECT_EQ(view->window(), nullptr) << item->title();
  }
  EXPECT_TRUE(performed.empty());
}

}  // namespace
}  // namespace pal::gtk
