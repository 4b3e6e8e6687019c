// A context menu opened by a right press takes that press: the window's later pointer motion is plain
// movement again (it brings a hidden pointer back and is no drag of the button the menu took). Its rows
// show the ticks the program's hook gives, and a tick that moves as a submenu opens leaves the rows shown.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/HostWindow.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/TrackingArea.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

class MenuView : public View {
 public:
  MenuView(Rect frame, Ref<Menu> menu) : View(frame), menu_(std::move(menu)) {}
  void rightMouseDown(const Event& event) override { Menu::popUpContextMenu(menu_, event, this); }
  void rightMouseDragged(const Event&) override { ++drags; }
  void mouseMoved(const Event&) override { ++moves; }
  int drags = 0;
  int moves = 0;

 private:
  Ref<Menu> menu_;
};

class ContextMenuPress : public testsupport::GtkDisplayTest {
 protected:
  ~ContextMenuPress() override {
    ContextMenuPopup::uninstall();
    Cursor::setHiddenUntilMouseMoves(false);
  }

  MainLoopSource loopSource;
};

constexpr auto kNoModifiers = static_cast<GdkModifierType>(0);

TEST_F(ContextMenuPress, MotionAfterTheMenuTookTheRightPressIsMovementAgain) {
  auto menu = Menu::make("context");
  menu->addItem(MenuItem::make("one", [](MenuItem&) {}));
  auto window = Window::make({300, 200});
  auto view = std::make_shared<MenuView>(Rect(0, 0, 300, 200), menu);
  window->setContentView(view);
  view->addTrackingArea(
      TrackingArea::make({}, TrackingMouseMoved | TrackingActiveAlways | TrackingInVisibleRect, view));
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));
  ContextMenuPopup::install({});

  host.buttonPressed(GDK_BUTTON_SECONDARY, 40, 50, kNoModifiers, 1.0);
  ASSERT_NE(ContextMenuPopup::current(), nullptr);
  // The popover holds the pointer, so the release never reaches the window; the menu closes.
  ContextMenuPopup::closeCurrent();
  Cursor::setHiddenUntilMouseMoves(true);
  host.pointerMoved(60, 70, kNoModifiers, 2.0);
  EXPECT_EQ(view->drags, 0);
  EXPECT_EQ(view->moves, 1) << "the view's tracking area hears the move, as no drag is under way";
  EXPECT_FALSE(Cursor::isHiddenUntilMouseMoves()) << "a move, which shows the pointer again";

  // A later right press and drag is a drag again.
  ContextMenuPopup::uninstall();
  host.buttonPressed(GDK_BUTTON_SECONDARY, 40, 50, kNoModifiers, 3.0);
  host.pointerMoved(45, 55, GDK_BUTTON3_MASK, 3.1);
  EXPECT_EQ(view->drags, 1);
  host.buttonReleased(GDK_BUTTON_SECONDARY, 45, 55, GDK_BUTTON3_MASK, 3.2);
}

bool actionState(GActionGroup* group, const std::string& name) {
  GVariant* state = g_action_group_get_action_state(group, name.c_str());
  const bool on =
      state && g_variant_is_of_type(state, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(state);
  if (state) {
    g_variant_unref(state);
  }
  return on;
}

TEST_F(ContextMenuPress, RowsShowTheHooksTicksAndATickMovingAsASubmenuOpensKeepsItsRows) {
  auto window = Window::make({300, 200});
  auto view = std::make_shared<View>(Rect(0, 0, 300, 200));
  window->setContentView(view);
  HostWindow host(window);
  host.show();
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(host.drawingArea()); }));

  auto menu = Menu::make("context");
  auto modes = Menu::make("modes");
  auto first = MenuItem::make("first", [](MenuItem&) {});
  auto second = MenuItem::make("second", [](MenuItem&) {});
  auto mixed = MenuItem::make("mixed", [](MenuItem&) {});
  mixed->setState(ControlState::Mixed);
  modes->addItem(first);
  modes->addItem(second);
  modes->addItem(mixed);
  auto holder = MenuItem::make("Modes");
  holder->setSubmenu(modes);
  menu->addItem(holder);
  // The rows' own views hold the tick: the hook reads it, as the program's does; the submenu's delegate
  // moves it when the submenu opens.
  std::string ticked = "first";
  ContextMenuPopup::Hooks hooks;
  hooks.willOpen = [&](Menu& opening) {
    if (&opening == modes.get()) {
      ticked = "second";
    }
  };
  hooks.stateFor = [&](const MenuItem& item) {
    return item.title() == ticked ? ControlState::On : item.state();
  };
  ContextMenuPopup::install(hooks);
  Menu::popUpContextMenu(menu, Event::mouseEvent(EventType::RightMouseDown, {40, 150}, 0, 1.0), view.get());
  ContextMenuPopup* popup = ContextMenuPopup::current();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(popup->popover())); }));

  GActionGroup* actions = popup->bridge().actionGroup();
  const std::string firstName = popup->bridge().actionNameForItem(*first);
  const std::string secondName = popup->bridge().actionNameForItem(*second);
  EXPECT_TRUE(actionState(actions, firstName));
  EXPECT_FALSE(actionState(actions, secondName));
  EXPECT_TRUE(actionState(actions, popup->bridge().actionNameForItem(*mixed)))
      << "a mixed state shows a tick";
  // Every row has a tick place (a boolean state) before it is ticked.
  const GVariantType* type = g_action_group_get_action_state_type(actions, secondName.c_str());
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN));

  GMenuModel* submenu = g_menu_model_get_item_link(popup->bridge().menuModel(), 0, G_MENU_LINK_SUBMENU);
  ASSERT_NE(submenu, nullptr);
  int changes = 0;
  g_signal_connect(submenu, "items-changed", G_CALLBACK(+[](GMenuModel*, int, int, int, gpointer counter) {
                     ++*static_cast<int*>(counter);
                   }),
                   &changes);
  GAction* secondAction = g_action_map_lookup_action(G_ACTION_MAP(actions), secondName.c_str());
  g_action_group_change_action_state(actions, popup->bridge().actionNameForItem(*holder).c_str(),
                                     g_variant_new_boolean(TRUE));
  EXPECT_FALSE(actionState(actions, firstName));
  EXPECT_TRUE(actionState(actions, secondName)) << "the tick moved";
  EXPECT_EQ(g_action_map_lookup_action(G_ACTION_MAP(actions), secondName.c_str()), secondAction)
      << "the row's action stays: the row shown keeps it";
  EXPECT_EQ(changes, 0) << "the submenu's rows were not rebuilt";
  g_signal_handlers_disconnect_by_data(submenu, &changes);
  g_object_unref(submenu);
  ContextMenuPopup::closeCurrent();
}

}  // namespace
}  // namespace pal::gtk
