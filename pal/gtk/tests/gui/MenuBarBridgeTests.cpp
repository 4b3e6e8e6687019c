// The menu bar bridge on a plain GTK window: the GMenu model follows the pal menus (titles, sections,
// rebuilt submenus, accelerators), its actions follow validation (enabled, ticks) and choosing one
// performs the pal item through the application's dispatch.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/MainLoopSource.h"
#include "pal/gtk/MenuBarBridge.h"
#include "pal/ui/Application.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

// Performs "open:" and "tick:" and disables "locked:"; keeps the rebuilt "Tracks" menu at `tracks` rows.
class Performer : public Object, public ActionResponder, public MenuDelegate {
 public:
  // "locked:" is claimed too, so the tests find it disabled because validateMenuItem says no and
  // not because nothing responds to it.
  bool respondsToAction(std::string_view action) const override {
    return action == "open:" || action == "tick:" || action == "locked:";
  }
  // Records the action name and nothing else, so a test can tell from the list both what was
  // performed and how often.
  void performAction(std::string_view action, Object*) override { performed.emplace_back(action); }
  // Gives a definite answer for each item, true for all but "locked:". The tick is set in the same
  // call, so the state follows `ticked` as it stands at the time of validation.
  std::optional<bool> validateMenuItem(MenuItem& item) override {
    if (item.actionName() == "tick:") {
      item.setState(ticked ? ControlState::On : ControlState::Off);
    }
    return item.actionName() != "locked:";
  }
  // Empties the menu before filling it, so repeated calls do not pile up rows. With tracks at 2 it
  // leaves "Track 1" and "Track 2" and answers 2; a test that changes `tracks` sees the new count
  // only after the bridge asks again.
  std::optional<std::size_t> numberOfItemsInMenu(Menu& menu) override {
    menu.removeAllItems();
    for (int i = 0; i < tracks; ++i) {
      auto row = MenuItem::make("Track " + std::to_string(i + 1));
      row->setActionName("open:");
      menu.addItem(row);
    }
    return menu.numberOfItems();
  }
  std::vector<std::string> performed;
  bool ticked = true;
  int tracks = 2;
};

// Fixture with one menu tree and one Performer, which is both the application's delegate and the
// delegate of the Tracks menu. The tree is bar > "File_1" > Open, Tick, separator, Locked, Tracks,
// and the rows of Tracks come from the Performer. The tests address items by position, so a change
// to the order here changes the indexes they use.
class MenuBarBridgeTest : public testsupport::GtkDisplayTest {
 protected:
  MenuBarBridgeTest() {
    auto file = Menu::make("File");
    open->setActionName("open:");
    // The modifier and the last field are what the model's accelerator is expected to show, as
    // "<Control>o".
    open->setKeyEquivalent({31, EventModifierFlagControl, "o"});
    tick->setActionName("tick:");
    locked->setActionName("locked:");
    // Only this menu gets the Performer as its menu delegate; File keeps the items added here.
    tracksMenu->setDelegate(performer);
    auto tracksItem = MenuItem::make("Tracks");
    tracksItem->setSubmenu(tracksMenu);
    for (const auto& item : {open, tick}) {
      file->addItem(item);
    }
    file->addItem(MenuItem::separatorItem());
    file->addItem(locked);
    file->addItem(tracksItem);
    // The title has an underscore on purpose, so that a test can check how the bridge escapes it.
    auto fileItem = MenuItem::make("File_1");
    fileItem->setSubmenu(file);
    bar->addItem(fileItem);
    Application::shared()->setDelegate(performer);
  }
  // Application::shared() lives on after the fixture, so the delegate is taken back before the
  // next test.
  ~MenuBarBridgeTest() override { Application::shared()->setDelegate(nullptr); }

  // The "s" format hands over a newly allocated copy, which g_free releases. An item without a
  // label leaves the pointer null and gives an empty string.
  static std::string label(GMenuModel* model, int index) {
    gchar* text = nullptr;
    g_menu_model_get_item_attribute(model, index, G_MENU_ATTRIBUTE_LABEL, "s", &text);
    std::string label = text ? text : "";
    g_free(text);
    return label;
  }
  // As label(), for an attribute chosen by name; a missing attribute and an empty one both read as
  // "".
  static std::string attribute(GMenuModel* model, int index, const char* name) {
    gchar* text = nullptr;
    g_menu_model_get_item_attribute(model, index, name, "s", &text);
    std::string value = text ? text : "";
    g_free(text);
    return value;
  }
  // Gives null when the item has no such link. The caller must unref a result that is not null,
  // which is why the tests release their models at the end.
  static GMenuModel* link(GMenuModel* model, int index, const char* name) {
    return g_menu_model_get_item_link(model, index, name);  // a new reference
  }
  // "menu.i3" -> "i3"
  static std::string actionOf(GMenuModel* model, int index) {
    std::string detailed = attribute(model, index, G_MENU_ATTRIBUTE_ACTION);
    // The action group knows its actions without the prefix that the model carries. Without a dot,
    // find gives npos, npos + 1 wraps to 0 and the whole text is kept.
    return detailed.substr(detailed.find('.') + 1);
  }

  MainLoopSource loopSource;
  Ref<Performer> performer = std::make_shared<Performer>();
  Ref<Menu> bar = Menu::make("bar");
  Ref<Menu> tracksMenu = Menu::make("Tracks");
  Ref<MenuItem> open = MenuItem::make("Open");
  Ref<MenuItem> tick = MenuItem::make("Tick");
  Ref<MenuItem> locked = MenuItem::make("Locked");
};

TEST_F(MenuBarBridgeTest, ModelFollowsTheMenusAndActionsFollowValidation) {
  MenuBarBridge bridge(bar);
  // The root model and the action group are borrowed from the bridge, so the test does not unref
  // them as it does the models from link().
  GMenuModel* root = bridge.menuModel();
  ASSERT_EQ(g_menu_model_get_n_items(root), 1);
  EXPECT_EQ(label(root, 0), "File__1");  // the underscore is shown, not a mnemonic
  GMenuModel* file = link(root, 0, G_MENU_LINK_SUBMENU);
  ASSERT_NE(file, nullptr);
  // Two sections, split at the separator.
  ASSERT_EQ(g_menu_model_get_n_items(file), 2);
  GMenuModel* first = link(file, 0, G_MENU_LINK_SECTION);
  GMenuModel* second = link(file, 1, G_MENU_LINK_SECTION);
  // Open and Tick stand before the separator, Locked and Tracks after it; the separator itself
  // takes up no row in either section.
  ASSERT_EQ(g_menu_model_get_n_items(first), 2);
  EXPECT_EQ(label(first, 0), "Open");
  EXPECT_EQ(attribute(first, 0, "accel"), "<Control>o");
  ASSERT_EQ(g_menu_model_get_n_items(second), 2);
  GActionGroup* group = bridge.actionGroup();
  EXPECT_TRUE(g_action_group_get_action_enabled(group, actionOf(first, 0).c_str()));
  EXPECT_FALSE(g_action_group_get_action_enabled(group, actionOf(second, 0).c_str()));  // validated off
  // The state comes back as a reference of the caller's own, hence the unref. A null state would
  // mean that the action has no tick at all, so that is ruled out before the boolean is read.
  GVariant* state = g_action_group_get_action_state(group, actionOf(first, 1).c_str());
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(g_variant_get_boolean(state));
  g_variant_unref(state);
  // The rebuilt submenu holds the delegate's rows.
  GMenuModel* tracks = link(second, 1, G_MENU_LINK_SUBMENU);
  ASSERT_NE(tracks, nullptr);
  // Rows sit inside a section even when the menu has no separator, so the submenu must be followed
  // one link further before its rows can be counted.
  GMenuModel* trackRows = link(tracks, 0, G_MENU_LINK_SECTION);
  ASSERT_NE(trackRows, nullptr);
  EXPECT_EQ(g_menu_model_get_n_items(trackRows), 2);

  // Choosing performs through the application; a disabled action cannot be activated.
  g_action_group_activate_action(group, actionOf(first, 0).c_str(), nullptr);
  EXPECT_EQ(performer->performed, std::vector<std::string>{"open:"});

  // Changes in the program reach the model at the next synchronisation.
  performer->ticked = false;
  performer->tracks = 3;
  open->setTitle("Open File");
  // The `file` and `tracks` models fetched earlier are read again after this call, so the bridge
  // has to update those same objects. Only the sections are fetched anew.
  bridge.synchronize();
  GMenuModel* firstAgain = link(file, 0, G_MENU_LINK_SECTION);
  EXPECT_EQ(label(firstAgain, 0), "Open File");
  EXPECT_EQ(g_action_group_get_action_state(group, actionOf(firstAgain, 1).c_str()), nullptr)
      << "an item without a tick has a plain action";
  GMenuModel* trackRowsAgain = link(tracks, 0, G_MENU_LINK_SECTION);
  // Three rows show that the delegate was asked again and that the two old rows were replaced, not
  // added to.
  EXPECT_EQ(g_menu_model_get_n_items(trackRowsAgain), 3);

  // Opening a submenu (GTK sets its item's submenu action to true) rebuilds that submenu first.
  performer->tracks = 1;
  // GTK's "submenu-action" attribute names a boolean action that is set to true while the submenu
  // is open. Tracks is the second item of its section, hence index 1.
  const std::string holder = attribute(second, 1, "submenu-action");
  ASSERT_FALSE(holder.empty());
  // No synchronize() comes between setting `tracks` to 1 and this call, so the single row counted
  // below can only come from the opening. The new variant is floating and the call takes it over.
  g_action_group_change_action_state(group, holder.substr(holder.find('.') + 1).c_str(),
                                     g_variant_new_boolean(TRUE));
  GMenuModel* trackRowsOpened = link(tracks, 0, G_MENU_LINK_SECTION);
  EXPECT_EQ(g_menu_model_get_n_items(trackRowsOpened), 1);
  // Releases the references that link() returned; the list has to grow with each further model the
  // test fetches.
  for (GMenuModel* model :
       {file, first, second, tracks, trackRows, firstAgain, trackRowsAgain, trackRowsOpened}) {
    g_object_unref(model);
  }
}

TEST_F(MenuBarBridgeTest, BarInAWindowReachesTheActionsThroughItsGroup) {
  MenuBarBridge bridge(bar);
  GtkWidget* window = gtk_window_new();
  GtkWidget* menuBar = bridge.makeMenuBar();
  gtk_window_set_child(GTK_WINDOW(window), menuBar);
  gtk_window_present(GTK_WINDOW(window));
  // Each turn handles at most what is ready and does not block, so the loop ends after 20 turns
  // even if the bar never maps.
  for (int i = 0; i < 20 && !gtk_widget_get_mapped(menuBar); ++i) {
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_EQ(gtk_popover_menu_bar_get_menu_model(GTK_POPOVER_MENU_BAR(menuBar)), bridge.menuModel());
  // A widget looks actions up by their full name, the group's prefix, a dot and the action's name,
  // while calls on the group itself leave the prefix out.
  const std::string name = std::string(MenuBarBridge::kActionPrefix) + "." + bridge.actionNameForItem(*open);
  // Starts at the bar itself, so success shows that the action group can be reached from that
  // widget without the test inserting it.
  EXPECT_TRUE(gtk_widget_activate_action(menuBar, name.c_str(), nullptr));
  EXPECT_EQ(performer->performed, std::vector<std::string>{"open:"});
  // The locked item is disabled in the group, so the bar cannot choose it.
  const std::string lockedName =
      std::string(MenuBarBridge::kActionPrefix) + "." + bridge.actionNameForItem(*locked);
  gtk_widget_activate_action(menuBar, lockedName.c_str(), nullptr);
  // The count is still the one from Open, which shows that activating the disabled action
  // performed nothing.
  EXPECT_EQ(performer->performed.size(), 1u);
  // GTK keeps its own reference to a toplevel window, so it must be destroyed explicitly. This
  // happens while the bridge is still alive.
  gtk_window_destroy(GTK_WINDOW(window));
}

// Needs no display and so no fixture. The cases fix the order of the modifiers, Control before
// Shift, the name Alt for the Option flag, a bare key name when no modifier is set, and an empty
// text for an empty key equivalent.
TEST(MenuBarBridgeText, AcceleratorsNameControlShiftAndAlt) {
  EXPECT_EQ(MenuBarBridge::acceleratorText({}), "");
  EXPECT_EQ(MenuBarBridge::acceleratorText({43, EventModifierFlagControl, "comma"}), "<Control>comma");
  EXPECT_EQ(MenuBarBridge::acceleratorText({124, EventModifierFlagOption, "Right"}), "<Alt>Right");
  EXPECT_EQ(MenuBarBridge::acceleratorText({31, EventModifierFlagControl | EventModifierFlagShift, "o"}),
            "<Control><Shift>o");
  EXPECT_EQ(MenuBarBridge::acceleratorText({49, 0, "space"}), "space");
}

}  // namespace
}  // namespace pal::gtk

namespace pal::gtk {
namespace {

// A right-click menu whose submenu rows are kept by the program's own delegate, which only refreshes them
// when it hears that their menu opens (as the player's menu does): opening the submenu must tell it,
// before the rows are carried into the model GTK shows.
TEST_F(MenuBarBridgeTest, OpeningAContextSubmenuTellsItsDelegateBeforeTheRowsAreShown) {
  auto top = Menu::make("context");
  auto speeds = Menu::make("Speed");
  const std::vector<std::string> rates{"0.5x", "1.0x", "2.0x"};
  for (const auto& rate : rates) {
    auto row = MenuItem::make(rate);
    row->setActionName("open:");
    speeds->addItem(row);
  }
  auto speedItem = MenuItem::make("Speed");
  speedItem->setSubmenu(speeds);
  top->addItem(speedItem);

  // The rate the player runs at, and the rows' titles as the program's delegate last left them: the
  // chosen rate carries a mark.
  std::string current = "1.0x";
  std::vector<const Menu*> opened;
  // Records each menu it is told about before it filters, so an unexpected call for the top menu
  // would show up in `opened`.
  auto refresh = [&](Menu& menu) {
    opened.push_back(&menu);
    if (&menu != speeds.get()) {
      return;
    }
    for (const auto& row : menu.items()) {
      // Takes the text after the last space, so running it again does not stack marks: "* 1.0x"
      // gives "1.0x". A plain "1.0x" has no space, so npos + 1 wraps to 0 and the whole title is
      // used.
      const std::string rate = row->title().substr(row->title().rfind(' ') + 1);
      row->setTitle((rate == current ? "* " : "- ") + rate);
    }
  };
  // The callback holds references to `speeds`, `current` and `opened`, which are declared earlier
  // and so outlive the popup.
  ContextMenuPopup popup(top, {nullptr, refresh, nullptr, nullptr, {}});
  GMenuModel* root = popup.bridge().menuModel();
  GActionGroup* group = popup.bridge().actionGroup();

  // Walks from the root on each call, so it sees the rows as they are now even if the section was
  // replaced, and drops both references before it returns.
  auto shownTitles = [&] {
    GMenuModel* submenu = link(root, 0, G_MENU_LINK_SUBMENU);
    GMenuModel* rows = link(submenu, 0, G_MENU_LINK_SECTION);
    std::vector<std::string> titles;
    for (int i = 0; i < g_menu_model_get_n_items(rows); ++i) {
      titles.push_back(label(rows, i));
    }
    g_object_unref(rows);
    g_object_unref(submenu);
    return titles;
  };
  const std::string holder = attribute(root, 0, "submenu-action");
  ASSERT_FALSE(holder.empty());
  const std::string holderAction = holder.substr(holder.find('.') + 1);

  // Neither rate is the initial "1.0x", so titles left from before the opening cannot match. In
  // the first round the rows must read "- 0.5x", "- 1.0x", "* 2.0x"; the second round shows that
  // the mark moves.
  for (const std::string rate : {"2.0x", "0.5x"}) {
    SCOPED_TRACE(rate);
    current = rate;
    opened.clear();
    g_action_group_change_action_state(group, holderAction.c_str(), g_variant_new_boolean(TRUE));
    EXPECT_EQ(opened, std::vector<const Menu*>{speeds.get()});
    std::vector<std::string> expected;
    for (const auto& each : rates) {
      expected.push_back((each == rate ? "* " : "- ") + each);
    }
    EXPECT_EQ(shownTitles(), expected);
    // Also puts the action back to false, so the next round is again a change from closed to open.
    g_action_group_change_action_state(group, holderAction.c_str(), g_variant_new_boolean(FALSE));
    EXPECT_EQ(opened.size(), 1u) << "closing the submenu tells nothing";
  }
}

TEST_F(MenuBarBridgeTest, AHiddenItemHasNoRowUntilItIsShownAgain) {
  MenuBarBridge bridge(bar);
  GMenuModel* file = link(bridge.menuModel(), 0, G_MENU_LINK_SUBMENU);
  ASSERT_NE(file, nullptr);
  // A missing section gives an empty list instead of a failure inside the helper, so the
  // comparison reports what was shown.
  const auto firstSection = [&] {
    GMenuModel* first = link(file, 0, G_MENU_LINK_SECTION);
    std::vector<std::string> titles;
    for (int i = 0; first && i < g_menu_model_get_n_items(first); ++i) {
      titles.push_back(label(first, i));
    }
    if (first) {
      g_object_unref(first);
    }
    return titles;
  };
  EXPECT_EQ(firstSection(), (std::vector<std::string>{"Open", "Tick"}));
  // The item stays in the pal menu while hidden; only its row leaves the model, and it must come
  // back in its old place before Tick.
  open->setHidden(true);
  bridge.synchronize();
  EXPECT_EQ(firstSection(), std::vector<std::string>{"Tick"});
  open->setHidden(false);
  bridge.synchronize();
  EXPECT_EQ(firstSection(), (std::vector<std::string>{"Open", "Tick"}));
  g_object_unref(file);
}

}  // namespace
}  // namespace pal::gtk
