#pragma once
// KVPDataReportHooks: how the user interface reports its use. Installed once at start-up, before the
// application launches, it adds to the report services' responder rules the routes of menu items, menus,
// views and buttons, and watches pal's hook points: every action sent (menu items and controls report a
// click), menus opening (an exposure), view controllers' views loading (the player report monitor of the
// main window's content, the report names of the effects panel's and the playlist's screens) and appearing
// (an exposure of a named view), and the effects panel's lists changing their selection (a click of the
// selected row). A menu reports its opening when its delegate is one that reports (KVPMenuDataReport, the
// application controller's main menu, the player's context menu and its rows, the playlist grid); the rows of
// the player's context menu take their report names by class as they appear. The launch sends an activity
// report. Reports go to the report centre, which sends nothing unless the collect address and key are set.
// Main thread only.

#include <optional>
#include <string>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "pal/ui/Button.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/View.h"
#include "pal/ui/ViewController.h"

class KVPPlayerMenuItem;
class MZRNavigationSelectionListViewController;

namespace KVPDataReportHooks {

using Route = MZRDataReportResponder::Route;

// The button type of a check box.
inline constexpr unsigned long kCheckBoxButtonType = 3;
// The key under which the content controller keeps its player report monitor.
inline constexpr char kPlayerDataReportMonitorKey[] = "playerDataReportMonitor";
// The class name of the main window's content controller, and the key under which it gives its player
// manager (key-value coding): the view controller whose loading starts the player report monitor.
inline constexpr char kMainWindowContentClassName[] = "KVPMainWindowContentViewController";
inline constexpr char kPlayerManagerKey[] = "playerManager";
inline constexpr char kMainMenuClassName[] = "KVPMainMenu";

// Installs the rules and the hooks (again after uninstall; twice is once).
void install();
// Takes the hooks off pal's hook points again (the rules stay, they answer only when asked).
void uninstall();

// Launch: an activity report of type 1 (nothing while the hooks are not installed).
void applicationWillFinishLaunching();

// Menu items.
std::string menuItemTitle(pal::MenuItem& item);
std::optional<Route> menuItemRoute(pal::MenuItem& item);
void sendMenuItemClickAction(pal::MenuItem& item);
// Menus.
std::optional<Route> menuRoute(pal::Menu& menu);
void sendMenuExposureAction(pal::Menu& menu);
// Views.
pal::Ref<pal::Object> viewParentResponder(pal::View& view);
std::optional<Route> viewRoute(pal::View& view);
// Buttons.
void sendButtonClickAction(pal::Button& button);
void setKvpButtonType(pal::Button& button, unsigned long type);
unsigned long kvpButtonType(const pal::Button& button);

// What the hooks do when a view controller's view loaded or appeared.
void viewControllerDidLoad(pal::ViewController& controller);
void viewControllerDidAppear(pal::ViewController& controller);

// What the hooks do when a menu is about to open (see above).
void menuWillOpen(pal::Menu& menu);
// The report names a row of the player's context menu gives by its class as it appears.
void playerMenuItemWillAppear(KVPPlayerMenuItem& item);
// After the selection of one of the effects panel's lists changed: the selected row's click report.
void selectionDidChange(MZRNavigationSelectionListViewController& controller);

}  // namespace KVPDataReportHooks
