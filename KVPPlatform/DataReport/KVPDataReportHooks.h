#pragma once
// KVPDataReportHooks: how the user interface reports its use. Installed once at start-up, before the
// application launches, it adds to the report services' responder rules the routes of menu items, menus,
// views and buttons, and watches pal's hook points: every action sent (menu items and controls report a
// click), menus opening (an exposure), view controllers' views loading (the player report monitor of the
// main window's content) and appearing (an exposure of a named view). The launch sends an activity report.
// Reports go to the report centre, which sends nothing unless the collect address and key are set.
// Main thread only.

#include <optional>
#include <string>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "pal/ui/Button.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/View.h"
#include "pal/ui/ViewController.h"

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

}  // namespace KVPDataReportHooks
