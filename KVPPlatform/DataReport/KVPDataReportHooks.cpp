/*
 * Turns what the user does in menus, buttons, lists and screens into click and exposure reports,
 * each carrying a route: a list of names from the outermost place to the item itself. install
 * binds one set of rules to pal::Object and sets the hooks; a hook hands its object to the report
 * service, whose rules come back here and choose by the object's dynamic type. Menu routes are
 * built by climbing from item to menu to parent item, view routes by climbing the superviews.
 * Names are put on screens as they load and on player menu rows as their menu opens, ahead of the
 * reports that use them.
 */
#include "KVPPlatform/DataReport/KVPDataReportHooks.h"

#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPPlatform/DataReport/KVPDataReportUserAction.h"
#include "KVPPlatform/DataReport/KVPMenuDataReport.h"
#include "KVPPlatform/DataReport/KVPPlayerDataReportMonitor.h"
#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerAudioTrackMenuItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlaybackMenuItems.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerSubtitleMenuItems.h"
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioTrackSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectionViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectorCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRateSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRotateSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/StringUtils.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/Application.h"
#include "pal/ui/Control.h"

namespace KVPDataReportHooks {

namespace {

namespace Responder = MZRDataReportResponder;

// Read only by the launch report; the other reports stop because uninstall takes their hooks away.
bool installed = false;                // main thread only
pal::ObservationToken selectionToken;  // main thread only

constexpr char kRulesClassName[] = "KVPDataReportResponderRules";
constexpr char kButtonTypeKey[] = "kvpButtonType";

// Gives a shared reference to an object known only by address, or null when no shared pointer owns
// it, where shared_from_this would throw. Callers have to test the result.
template <class T>
pal::Ref<T> refOf(T& object) {
  return std::static_pointer_cast<T>(object.weak_from_this().lock());
}

// Treats an empty text as no text, so a caller can fall through to its next source of a name with
// a single test.
std::optional<std::string> usable(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// An empty identifier is not looked up, and an entry with an empty text counts as missing.
std::optional<std::string> tableName(const std::string& identifier) {
  if (identifier.empty()) {
    return std::nullopt;
  }
  return usable(KVPDataReportUserAction::defaultUserAction()->actionName(identifier));
}

// Puts the outer names in front of the inner ones; a missing head counts as empty. For example
// {"A", "B"} and {"C"} give {"A", "B", "C"}.
Route concatenated(std::optional<Route> head, const Route& tail) {
  Route route = head.value_or(Route{});
  route.insert(route.end(), tail.begin(), tail.end());
  return route;
}

// The responder rules of the classes concerned, in front of the services' defaults: one entry per
// operation, bound to every object (pal::Object), choosing by what the object is.
std::optional<Route> routeRule(pal::Object& object) {
  if (auto* item = dynamic_cast<pal::MenuItem*>(&object)) {
    return menuItemRoute(*item);
  }
  if (auto* menu = dynamic_cast<pal::Menu*>(&object)) {
    return menuRoute(*menu);
  }
  if (auto* view = dynamic_cast<pal::View*>(&object)) {
    return viewRoute(*view);
  }
  // The rules are bound to the base class, so objects that are neither menus, menu items nor views
  // end up here too and keep the service's own route.
  return Responder::clickRouteWithReponder(object.shared_from_this());
}

// A view's parent is found among its superviews alone; other objects, menus included, use the
// parent that was linked to them.
pal::Ref<pal::Object> parentRule(pal::Object& object) {
  if (auto* view = dynamic_cast<pal::View*>(&object)) {
    return viewParentResponder(*view);
  }
  return Responder::linkedParentDataReportResponder(object.shared_from_this());
}

void clickRule(pal::Object& object) {
  if (auto* item = dynamic_cast<pal::MenuItem*>(&object)) {
    sendMenuItemClickAction(*item);
    return;
  }
  if (auto* button = dynamic_cast<pal::Button*>(&object)) {
    sendButtonClickAction(*button);
    return;
  }
  // Any other object: the services' rule.
  const auto self = object.shared_from_this();
  auto route = Responder::dataReportClickResponderRoute(self);
  // A click needs at least two names, the object's own and one around it; a shorter route sends
  // nothing.
  if (route && route->size() >= 2) {
    Responder::sendClickActionWithCmd(self, Responder::clickCommandForRoute(*route));
  }
}

void exposureRule(pal::Object& object) {
  if (auto* menu = dynamic_cast<pal::Menu*>(&object)) {
    sendMenuExposureAction(*menu);
    return;
  }
  const auto self = object.shared_from_this();
  // Menus are reported without this test; other objects, such as the view of a screen that was
  // given no name, are dropped here.
  if (!Responder::isDataReportResponder(self)) {
    return;
  }
  auto route = Responder::dataReportClickResponderRoute(self);
  // Unlike a click, an exposure has no minimum length: a missing route is sent as an empty one.
  Responder::sendExposureActionWithCmd(self, Responder::exposureCommandForRoute(route.value_or(Route{})));
}

void registerRules() {
  // The static initialiser runs once per process, so installing again after uninstall does not
  // register the class a second time.
  static const bool registered = [] {
    auto& registry = pal::ClassRegistry::shared();
    pal::Class* rules = registry.registerClass(kRulesClassName, nullptr);
    rules->addMethod<Responder::RouteSignature>("dataReportClickResponderRoute", &routeRule);
    rules->addMethod<Responder::ParentSignature>("parentDataReportResponder", &parentRule);
    rules->addMethod<Responder::ActionSignature>("sendClickAction", &clickRule);
    rules->addMethod<Responder::ActionSignature>("sendExposureAction", &exposureRule);
    registry.bindType(rules, typeid(pal::Object));
    return true;
  }();
  (void)registered;
}

void actionSent(std::string_view, pal::Object*, pal::Object* sender) {
  if (!sender) {
    return;
  }
  // Only senders shared by reference can be asked for their route.
  auto held = sender->weak_from_this().lock();
  // Without an owner there is no reference to pass on, and shared_from_this in the rules would
  // throw.
  if (!held) {
    return;
  }
  // Other senders are ignored. The accepted ones come back through clickRule, which separates menu
  // items and buttons from the remaining controls.
  if (dynamic_cast<pal::MenuItem*>(sender) || dynamic_cast<pal::Control*>(sender)) {
    Responder::sendClickAction(held);
  }
}

}  // namespace

void install() {
  installed = true;
  // The rules go in before the hooks, so the first action or menu that reaches a hook already
  // finds them.
  registerRules();
  pal::Application::shared()->setActionHook(&actionSent);
  pal::Menu::setWillOpenHook(&menuWillOpen);
  selectionToken = pal::NotificationCenter::defaultCenter().addObserver(
      kMZRNavigationSelectionListViewSelectionDidChangeNotification, nullptr,
      [](const pal::Notification& notification) {
        // The observer is not tied to one list, so the list is taken from the notification; an
        // object of another class is ignored.
        if (auto* list = dynamic_cast<MZRNavigationSelectionListViewController*>(notification.object.get())) {
          selectionDidChange(*list);
        }
      });
  pal::ViewController::setLifecycleHook(
      [](pal::ViewController& controller, pal::ViewController::Lifecycle event) {
        // Every event other than ViewDidLoad is treated as an appearance, so a further lifecycle
        // value would also send an exposure.
        if (event == pal::ViewController::Lifecycle::ViewDidLoad) {
          viewControllerDidLoad(controller);
        } else {
          viewControllerDidAppear(controller);
        }
      });
}

// Only the hooks and the observer go. Names already given to objects, and a monitor already kept
// by a content controller, stay where they are.
void uninstall() {
  installed = false;
  pal::Application::shared()->setActionHook(nullptr);
  pal::Menu::setWillOpenHook(nullptr);
  pal::ViewController::setLifecycleHook(nullptr);
  selectionToken.reset();
}

void applicationWillFinishLaunching() {
  if (!installed) {
    return;
  }
  auto cmd = std::make_shared<KVPDataReportActiveCmd>();
  // Type 1 marks the launch; the player monitor sends the same command with type 0 when a play
  // begins.
  cmd->data()->setType(1);
  Responder::sendDataReportWithCmd(nullptr, cmd);
}

// ---- Menu items ----

std::string menuItemTitle(pal::MenuItem& item) {
  // In the menus of recent files, subtitles and audio tracks a fixed text stands in for the row's
  // own title. Elsewhere the name comes from the table by identifier, and failing that from the
  // title.
  pal::Menu* menu = item.menu();
  auto parent = menu ? menu->parentItem() : nullptr;
  if (parent && parent->identifier() == MenuIdentifierFileRecent) {
    // The last row of the recent-files menu is not treated as a file. With four rows, the first
    // three give the fixed text and the fourth goes on to the table and its own title.
    const bool last = !menu->items().empty() && menu->items().back().get() == &item;
    if (!last) {
      return "点文件播放";
    }
  } else if (menu && menu->identifier() == MenuIdentifierPlayCaptionList) {
    return "选择字幕";
  } else if (parent && parent->identifier() == MenuIdentifierPlayAudioChannel) {
    return "选择音轨";
  }
  if (auto name = tableName(item.identifier())) {
    return *name;
  }
  return item.title();
}

std::optional<Route> menuItemRoute(pal::MenuItem& item) {
  // An item that no shared pointer owns cannot be asked for the names set on it, but it still gets
  // a route from its title.
  const auto self = refOf(item);
  Route own;
  if (self) {
    if (auto parentName = usable(Responder::dataReportActionParentName(self))) {
      own.push_back(*parentName);
    }
  }
  auto actionName = self ? usable(Responder::dataReportActionName(self)) : std::nullopt;
  // A name set on the item wins over menuItemTitle. The entry is added even when the title is
  // empty, so an item's route has at least one name, whereas menuRoute leaves out a name it cannot
  // find.
  own.push_back(actionName ? *actionName : menuItemTitle(item));

  pal::Menu* menu = item.menu();
  // In a submenu the parent item speaks for the menu, so the submenu's own name is not added as
  // well. Item "A" in the submenu of "B", in a top menu titled "M", gives {"M", "B", "A"}.
  if (auto parent = menu ? menu->parentItem() : nullptr) {
    return concatenated(menuItemRoute(*parent), own);
  }
  if (menu) {
    return concatenated(menuRoute(*menu), own);
  }
  return own;
}

void sendMenuItemClickAction(pal::MenuItem& item) {
  const auto self = refOf(item);
  auto route = menuItemRoute(item);
  // One name is enough for a menu item, while sendButtonClickAction and the rule for other objects
  // ask for two.
  if (!self || !route || route->empty()) {
    return;
  }
  Responder::sendClickActionWithCmd(self, Responder::clickCommandForRoute(*route));
}

// ---- Menus ----

std::optional<Route> menuRoute(pal::Menu& menu) {
  const auto self = refOf(menu);
  std::optional<std::string> ownName = self ? usable(Responder::dataReportActionName(self)) : std::nullopt;
  // The name set on the menu comes first, then the table's name for its identifier, then its
  // title. A menu with none of these adds no name of its own, and its route is that of its
  // surroundings.
  if (!ownName) {
    ownName = tableName(menu.identifier());
  }
  if (!ownName) {
    ownName = usable(menu.title());
  }
  Route own;
  if (self) {
    if (auto parentName = usable(Responder::dataReportActionParentName(self))) {
      own.push_back(*parentName);
    }
  }
  if (ownName) {
    own.push_back(*ownName);
  }
  std::optional<Route> next;
  // A supermenu takes precedence; the linked parent is asked only for a menu without one. This is
  // how a context menu gets the route of the screen it belongs to.
  if (pal::Menu* supermenu = menu.supermenu()) {
    next = menuRoute(*supermenu);
  } else if (self) {
    if (auto parent = Responder::linkedParentDataReportResponder(self)) {
      next = Responder::dataReportClickResponderRoute(parent);
    }
  }
  // With no route above it the menu starts the route itself; the result may be empty when it has
  // no name either.
  if (next && !next->empty()) {
    return concatenated(next, own);
  }
  return own;
}

void sendMenuExposureAction(pal::Menu& menu) {
  const auto self = refOf(menu);
  // A menu that no shared pointer owns cannot be passed on as the reporting object, so it sends
  // nothing.
  if (!self) {
    return;
  }
  auto route = menuRoute(menu);
  Responder::sendExposureActionWithCmd(self, Responder::exposureCommandForRoute(route.value_or(Route{})));
}

// ---- Views ----

pal::Ref<pal::Object> viewParentResponder(pal::View& view) {
  // Climbs until it meets a superview that takes part in reports, passing over the others. A
  // button in an unnamed box inside a named panel gets the panel; with no such superview the
  // result is null.
  pal::View* superview = view.superview();
  if (!superview) {
    return nullptr;
  }
  auto held = refOf(*superview);
  if (held && Responder::isDataReportResponder(held)) {
    return held;
  }
  return viewParentResponder(*superview);
}

std::optional<Route> viewRoute(pal::View& view) {
  auto self = refOf(view);
  // A view that takes no part in reports has no route at all, so its clicks are dropped, even if
  // views around it are named.
  if (!self || !Responder::isDataReportResponder(self)) {
    return std::nullopt;
  }
  std::vector<pal::Ref<pal::Object>> chain{self};
  for (auto parent = viewParentResponder(view); parent;) {
    // Each parent goes in front of what was found before, so the chain runs from the outermost
    // view to the clicked one, as the route does: a button in a panel in a screen gives screen,
    // panel, button.
    chain.insert(chain.begin(), parent);
    auto* parentView = dynamic_cast<pal::View*>(parent.get());
    parent = parentView ? viewParentResponder(*parentView) : nullptr;
  }
  return Responder::dataReportClickResponderRouteWithResponders(chain);
}

// ---- Buttons ----

void sendButtonClickAction(pal::Button& button) {
  auto self = refOf(button);
  if (!self) {
    return;
  }
  // A button without a name takes its title, and this has to happen before the route is built for
  // the route to carry it. The name stays on the button, so later clicks use it too.
  if (!usable(Responder::dataReportActionName(self)) && !button.title().empty()) {
    Responder::setDataReportActionName(self, button.title());
  }
  auto route = viewRoute(button);
  // The button has to sit below something named; its own name alone sends no report.
  if (!route || route->size() < 2) {
    return;
  }
  if (kvpButtonType(button) == kCheckBoxButtonType) {
    // This refers to the very string that is replaced below. The new text is complete before the
    // assignment, so the old name is still intact while it is read.
    const std::string& name = route->back();
    // The state decides the verb at the time of the report: a box named "X" gives "勾选X" when on
    // and "取消勾选X" otherwise. Only this route is changed, not the name stored on the button, so the
    // prefixes do not pile up from click to click.
    route->back() =
        pal::replaceAll(button.state() == pal::CellState::On ? "勾选%@" : "取消勾选%@", "%@", name);
  }
  Responder::sendClickActionWithCmd(self, Responder::clickCommandForRoute(*route));
}

void setKvpButtonType(pal::Button& button, unsigned long type) {
  pal::runtime::setAssociatedObject(button, kButtonTypeKey, pal::Value(type));
}

unsigned long kvpButtonType(const pal::Button& button) {
  const pal::Value value = pal::runtime::associatedObject(button, kButtonTypeKey);
  // A button whose type was never set gives 0, which is not the check-box type, so its name is
  // reported unchanged.
  return value.isNull() ? 0 : static_cast<unsigned long>(value.intValue());
}

// ---- View controllers ----

namespace {

// Gives the object (when there is one) an action name and, when given, a parent name.
void name(pal::Object* object, const char* action, const char* parent = nullptr) {
  // A null object, or one that no shared pointer owns, is passed over, so nameScreen can hand in
  // its controls without testing them.
  if (!object) {
    return;
  }
  auto held = refOf(*object);
  if (!held) {
    return;
  }
  Responder::setDataReportActionName(held, std::string(action));
  // Without a parent name the one set earlier, if there is one, is left as it is.
  if (parent) {
    Responder::setDataReportActionParentName(held, std::string(parent));
  }
}

// Names the rows a list holds now, each reporting below the list's view; the row's own title when no
// name is given.
void nameListItems(MZRNavigationListViewController& list, const char* action) {
  const auto view = list.view();
  for (const auto& item : list.listItems()) {
    if (!item) {
      continue;
    }
    Responder::setDataReportActionName(item, action ? std::optional<std::string>(action) : item->title());
    // Gives the row its place in the route: parentRule follows this link for objects that are not
    // views.
    Responder::setParentDataReportResponder(item, view);
  }
}

// The report names of the effects panel's and the playlist's screens, set once their views have loaded.
void nameScreen(pal::ViewController& controller) {
  pal::View* view = controller.view().get();
  // The first matching class decides, and a controller of a class not listed here gets no names.
  if (auto* rotate = dynamic_cast<KVPPlayerSettingPlayRotateSettingCellViewController*>(&controller)) {
    // The view carries the outer name as well as its own, so the buttons inside need only their
    // own names: viewRoute picks up the rest on its way through the superviews.
    name(view, "旋转", "画面");
    name(rotate->clockwiseRotateButton(), "顺时针90°");
    name(rotate->anticlockwiseRotateButton(), "逆时针90°");
    name(rotate->verticalFlipButton(), "垂直翻转");
    name(rotate->horizontalFlipButton(), "水平翻转");
  } else if (auto* rate = dynamic_cast<KVPPlayerSettingPlayRateSettingCellViewController*>(&controller)) {
    // Here the slider itself carries both names, and the view around it is left unnamed.
    name(rate->playRateSlider(), "倍速调节", "速度");
  } else if (auto* ratio = dynamic_cast<KVPPlayerSettingVideoRatioSettingViewController*>(&controller)) {
    name(view, "比例", "画面");
    // Null makes each ratio row report its own title; the track and subtitle lists below pass one
    // fixed text for all their rows.
    nameListItems(*ratio, nullptr);
  } else if (auto* colour = dynamic_cast<KVPPlayerSettingVideoColourSettingViewController*>(&controller)) {
    name(view, "色彩", "画面");
    name(colour->brightnessSlider(), "亮度");
    name(colour->saturationSlider(), "饱和度");
    name(colour->constrastSlider(), "对比度");
    name(colour->hueSlider(), "色相");
  } else if (auto* tracks = dynamic_cast<KVPPlayerSettingAudioTrackSelectionViewController*>(&controller)) {
    name(view, "音轨", "声音");
    nameListItems(*tracks, "选择音轨");
  } else if (auto* subtitles = dynamic_cast<KVPPlayerSettingSubtitleSelectionViewController*>(&controller)) {
    name(view, "字幕文件", "字幕");
    nameListItems(*subtitles, "选择字幕");
  } else if (auto* selector =
                 dynamic_cast<KVPPlayerSettingSubtitleSelectorCellViewController*>(&controller)) {
    name(view, "字幕文件", "字幕");
    name(selector->addButton(), "加载字幕");
  } else if (dynamic_cast<KVPPlaylistViewListViewController*>(&controller)) {
    name(view, "播放列表");
  } else if (auto* playlist = dynamic_cast<KVPPlaylistViewController*>(&controller)) {
    name(view, "初始界面");
    name(playlist->addButton().get(), "打开文件", "播放列表");
  }
}

}  // namespace

void viewControllerDidLoad(pal::ViewController& controller) {
  // The main window's content is known by its class name and asked for its player manager by key, so the
  // reports stay below the windows that use them.
  if (controller.className() == kMainWindowContentClassName) {
    auto manager = controller.valueForKey(kPlayerManagerKey).asObject<ZNPPlayerManager>();
    // Without a manager, or when no shared pointer owns the controller, no monitor is made.
    if (manager && refOf(controller)) {
      auto monitor = KVPPlayerDataReportMonitor::monitorWithPlayerManager(manager);
      // The controller keeps the monitor, while the monitor refers to the manager only weakly, so
      // this does not prolong the player's life.
      pal::runtime::setAssociatedObject(controller, kPlayerDataReportMonitorKey, pal::Value(monitor));
    }
    return;
  }
  nameScreen(controller);
}

void viewControllerDidAppear(pal::ViewController& controller) {
  // The view is asked for only once it is loaded. exposureRule then drops views that take no part
  // in reports.
  if (controller.isViewLoaded()) {
    Responder::sendExposureAction(controller.view());
  }
}

// ---- Menus opening ----

void menuWillOpen(pal::Menu& menu) {
  const auto held = refOf(menu);
  if (!held) {
    return;
  }
  const auto owner = menu.delegate();
  // This delegate sends the exposure itself, and the return keeps the same opening from being
  // reported again further down.
  if (auto* reporter = dynamic_cast<KVPMenuDataReport*>(owner.get())) {
    reporter->menuWillOpen(menu);
    return;
  }
  // The application controller's main-menu side, delegate of the menus that change with the player (known
  // by its class name, as the main window's content is).
  if (owner && owner->className() == kMainMenuClassName) {
    Responder::sendExposureAction(held);
    return;
  }
  // The player's context menus are recognised by the delegate that KVPMenuAdditions gives for
  // them, which is asked for separately from the menu's own delegate.
  const auto delegate = KVPMenuAdditions::delegate(menu);
  if (auto* controller = dynamic_cast<KVPPlayerMenuController*>(delegate.get())) {
    for (const auto& row : controller->menuItems()) {
      // The rows are named at each opening, before one can be chosen, so that a click on a row
      // finds its name in menuItemRoute.
      playerMenuItemWillAppear(*row);
    }
    Responder::sendExposureAction(held);
  } else if (auto* parentRow = dynamic_cast<KVPPlayerMenuItem*>(delegate.get())) {
    // For a submenu the delegate is the row that opened it, and the rows named are the ones below
    // that row.
    for (const auto& row : parentRow->subItems()) {
      playerMenuItemWillAppear(*row);
    }
    Responder::sendExposureAction(held);
  } else if (auto* grid = dynamic_cast<KVPPlaylistViewListViewController*>(delegate.get());
             grid && grid->contextMenu().get() == &menu) {
    // The grid's menu reports below the screen that holds the grid, not below the grid itself.
    menu.setTitle("右键菜单");
    // The link has to be set before the exposure, because menuRoute follows it to find the names
    // above the menu's title. Starting from the grid's view, the search considers only the views
    // around it.
    Responder::setParentDataReportResponder(held, viewParentResponder(*grid->view()));
    Responder::sendExposureAction(held);
  }
  // Menus without a reporting delegate report nothing.
}

void playerMenuItemWillAppear(KVPPlayerMenuItem& item) {
  auto nameSubmenuRows = [&item](const char* action) {
    // Only the rows the submenu holds at this moment are named; an item without a submenu is left
    // alone.
    if (const auto submenu = item.menuItem()->submenu()) {
      for (const auto& row : submenu->items()) {
        Responder::setDataReportActionName(row, std::string(action));
      }
    }
  };
  if (dynamic_cast<KVPPlayerPlayCycleListMenuItem*>(&item) ||
      dynamic_cast<KVPPlayerCycleSingleMenuItem*>(&item) ||
      dynamic_cast<KVPPlayerCycleRandMenuItem*>(&item)) {
    // The three play-order rows share one name, so the last name of the route does not tell which
    // of them was chosen; the speed rows below work the same way.
    Responder::setDataReportActionName(item.menuItem(), std::string("播放顺序"));
  } else if (dynamic_cast<KVPPlayerSpeedAddMenuItem*>(&item) ||
             dynamic_cast<KVPPlayerSpeedSubtractMenuItem*>(&item) ||
             dynamic_cast<KVPPlayerSpeedResetMenuItem*>(&item)) {
    Responder::setDataReportActionName(item.menuItem(), std::string("倍速"));
  } else if (dynamic_cast<KVPPlayerSubtitleSwitchMenuItem*>(&item)) {
    // The names go on the rows of the submenu, not on the item that opens it. A name set this way
    // wins over the text menuItemTitle would choose.
    nameSubmenuRows("点击字幕");
  } else if (dynamic_cast<KVPPlayerAudioTrackMenuItem*>(&item)) {
    nameSubmenuRows("选择音轨");
  }
}

// ---- Selection lists ----

void selectionDidChange(MZRNavigationSelectionListViewController& controller) {
  // Only the effects panel's three single-choice lists report their rows.
  if (!dynamic_cast<KVPPlayerSettingVideoRatioSettingViewController*>(&controller) &&
      !dynamic_cast<KVPPlayerSettingAudioTrackSelectionViewController*>(&controller) &&
      !dynamic_cast<KVPPlayerSettingSubtitleSelectionViewController*>(&controller)) {
    return;
  }
  const std::int64_t selected = controller.selectedIndex();
  const auto& items = controller.listItems();
  // The negative test comes first because the cast would turn -1 into a huge index. With three
  // rows, 0 to 2 pass and 3 does not; an empty row is skipped as well.
  if (selected < 0 || static_cast<std::size_t>(selected) >= items.size() || !items[selected]) {
    return;
  }
  // The row's name and its link to the list's view come from nameListItems, which runs when the
  // screen's view loads.
  Responder::sendClickAction(items[selected]);
}

}  // namespace KVPDataReportHooks
