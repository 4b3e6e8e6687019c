#include "KVPPlatform/DataReport/KVPDataReportHooks.h"

#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPPlatform/DataReport/KVPDataReportUserAction.h"
#include "KVPPlatform/DataReport/KVPPlayerDataReportMonitor.h"
#include "KVPPlatform/GUIs/Menu/KVPMenuIdentifiers.h"
#include "pal/foundation/StringUtils.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/runtime/ClassRegistry.h"
#include "pal/ui/Application.h"
#include "pal/ui/Control.h"

namespace KVPDataReportHooks {

namespace {

namespace Responder = MZRDataReportResponder;

bool installed = false;  // main thread only

constexpr char kRulesClassName[] = "KVPDataReportResponderRules";
constexpr char kButtonTypeKey[] = "kvpButtonType";

template <class T>
pal::Ref<T> refOf(T& object) {
  return std::static_pointer_cast<T>(object.weak_from_this().lock());
}

std::optional<std::string> usable(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> tableName(const std::string& identifier) {
  if (identifier.empty()) {
    return std::nullopt;
  }
  return usable(KVPDataReportUserAction::defaultUserAction()->actionName(identifier));
}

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
  return Responder::clickRouteWithReponder(object.shared_from_this());
}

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
  if (!Responder::isDataReportResponder(self)) {
    return;
  }
  auto route = Responder::dataReportClickResponderRoute(self);
  Responder::sendExposureActionWithCmd(self, Responder::exposureCommandForRoute(route.value_or(Route{})));
}

void registerRules() {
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
  if (!held) {
    return;
  }
  if (dynamic_cast<pal::MenuItem*>(sender) || dynamic_cast<pal::Control*>(sender)) {
    Responder::sendClickAction(held);
  }
}

}  // namespace

void install() {
  installed = true;
  registerRules();
  pal::Application::shared()->setActionHook(&actionSent);
  pal::Menu::setWillOpenHook([](pal::Menu& menu) {
    if (auto held = refOf(menu)) {
      Responder::sendExposureAction(held);
    }
  });
  pal::ViewController::setLifecycleHook(
      [](pal::ViewController& controller, pal::ViewController::Lifecycle event) {
        if (event == pal::ViewController::Lifecycle::ViewDidLoad) {
          viewControllerDidLoad(controller);
        } else {
          viewControllerDidAppear(controller);
        }
      });
}

void uninstall() {
  installed = false;
  pal::Application::shared()->setActionHook(nullptr);
  pal::Menu::setWillOpenHook(nullptr);
  pal::ViewController::setLifecycleHook(nullptr);
}

void applicationWillFinishLaunching() {
  if (!installed) {
    return;
  }
  auto cmd = std::make_shared<KVPDataReportActiveCmd>();
  cmd->data()->setType(1);
  Responder::sendDataReportWithCmd(nullptr, cmd);
}

// ---- Menu items ----

std::string menuItemTitle(pal::MenuItem& item) {
  pal::Menu* menu = item.menu();
  auto parent = menu ? menu->parentItem() : nullptr;
  if (parent && parent->identifier() == MenuIdentifierFileRecent) {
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
  const auto self = refOf(item);
  Route own;
  if (self) {
    if (auto parentName = usable(Responder::dataReportActionParentName(self))) {
      own.push_back(*parentName);
    }
  }
  auto actionName = self ? usable(Responder::dataReportActionName(self)) : std::nullopt;
  own.push_back(actionName ? *actionName : menuItemTitle(item));

  pal::Menu* menu = item.menu();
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
  if (!self || !route || route->empty()) {
    return;
  }
  Responder::sendClickActionWithCmd(self, Responder::clickCommandForRoute(*route));
}

// ---- Menus ----

std::optional<Route> menuRoute(pal::Menu& menu) {
  const auto self = refOf(menu);
  std::optional<std::string> ownName = self ? usable(Responder::dataReportActionName(self)) : std::nullopt;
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
  if (pal::Menu* supermenu = menu.supermenu()) {
    next = menuRoute(*supermenu);
  } else if (self) {
    if (auto parent = Responder::linkedParentDataReportResponder(self)) {
      next = Responder::dataReportClickResponderRoute(parent);
    }
  }
  if (next && !next->empty()) {
    return concatenated(next, own);
  }
  return own;
}

void sendMenuExposureAction(pal::Menu& menu) {
  const auto self = refOf(menu);
  if (!self) {
    return;
  }
  auto route = menuRoute(menu);
  Responder::sendExposureActionWithCmd(self, Responder::exposureCommandForRoute(route.value_or(Route{})));
}

// ---- Views ----

pal::Ref<pal::Object> viewParentResponder(pal::View& view) {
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
  if (!self || !Responder::isDataReportResponder(self)) {
    return std::nullopt;
  }
  std::vector<pal::Ref<pal::Object>> chain{self};
  for (auto parent = viewParentResponder(view); parent;) {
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
  if (!usable(Responder::dataReportActionName(self)) && !button.title().empty()) {
    Responder::setDataReportActionName(self, button.title());
  }
  auto route = viewRoute(button);
  if (!route || route->size() < 2) {
    return;
  }
  if (kvpButtonType(button) == kCheckBoxButtonType) {
    const std::string& name = route->back();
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
  return value.isNull() ? 0 : static_cast<unsigned long>(value.intValue());
}

// ---- View controllers ----

void viewControllerDidLoad(pal::ViewController& controller) {
  // The main window's content is known by its class name and asked for its player manager by key, so the
  // reports stay below the windows that use them.
  if (controller.className() != kMainWindowContentClassName) {
    return;
  }
  auto manager = controller.valueForKey(kPlayerManagerKey).asObject<ZNPPlayerManager>();
  if (manager && refOf(controller)) {
    auto monitor = KVPPlayerDataReportMonitor::monitorWithPlayerManager(manager);
    pal::runtime::setAssociatedObject(controller, kPlayerDataReportMonitorKey, pal::Value(monitor));
  }
}

void viewControllerDidAppear(pal::ViewController& controller) {
  if (controller.isViewLoaded()) {
    Responder::sendExposureAction(controller.view());
  }
}

}  // namespace KVPDataReportHooks
