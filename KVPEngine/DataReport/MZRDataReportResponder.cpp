/*
 * Attaches report names and a parent link to arbitrary objects and turns them into click and
 * exposure reports. A send first looks for an override in the object's class; otherwise it
 * collects the names along the parent chain into a route, maps the route to the four levels of a
 * command, sets the operation and hands the command to the default report center. The names and
 * the link live as associated objects, so they must be set before an action is sent.
 */
#include "KVPEngine/DataReport/MZRDataReportResponder.h"

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"
#include "KVPEngine/DataReport/MZRDataReportResponderAdapter.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/runtime/Runtime.h"

namespace MZRDataReportResponder {

namespace {

constexpr char kUserInfoAssociationKey[] = "MZRDataReportResponder.userInfo";
constexpr char kParentAssociationKey[] = "MZRDataReportResponder.parent";

// The class entry that overrides a default, when the object's class has one.
const pal::Class* overridingClass(const pal::Object& object, std::string_view selector) {
  const pal::Class* cls = pal::runtime::dispatchClass(object, typeid(pal::Object));
  return cls && cls->respondsToSelector(selector) ? cls : nullptr;
}

// Filters what enters a route: a value that is not a text, or is an empty one, is skipped, so it
// takes up no level.
std::optional<std::string> nonEmptyText(const pal::Value& value) {
  if (value.isString() && !value.stringValue().empty()) {
    return value.stringValue();
  }
  return std::nullopt;
}

// The parent name goes in before the object's own name, keeping the route ordered from outer to
// inner. An object that has both adds two levels.
void appendOwnPart(Route& route, const pal::Ref<pal::Object>& object) {
  if (auto parentName = nonEmptyText(dataReportUserInfoValueForKey(object, kDataReportActionParentName))) {
    route.push_back(*parentName);
  }
  if (auto name = nonEmptyText(dataReportUserInfoValueForKey(object, kDataReportActionName))) {
    route.push_back(*name);
  }
}

}  // namespace

// The result is a copy, so changing it does not change the object; write through
// setDataReprotUserInfo().
pal::Dictionary dataReportUserInfo(const pal::Ref<pal::Object>& object) {
  pal::Value stored = pal::runtime::associatedObject(*object, kUserInfoAssociationKey);
  if (const pal::Dictionary* dictionary = stored.asDictionary()) {
    return *dictionary;
  }
  pal::runtime::setAssociatedObject(*object, kUserInfoAssociationKey, pal::Dictionary{});
  return {};
}

// Changes a copy and attaches it again. Removing the last key leaves an empty dictionary, and the
// object then no longer counts as a responder.
void setDataReprotUserInfo(const pal::Ref<pal::Object>& object,
                           std::string_view key,
                           const pal::Value& value) {
  pal::Dictionary info = dataReportUserInfo(object);
  if (value.isNull()) {
    info.erase(std::string(key));
  } else {
    info[std::string(key)] = value;
  }
  pal::runtime::setAssociatedObject(*object, kUserInfoAssociationKey, std::move(info));
}

// Reads the association directly, so a lookup does not attach an empty dictionary as
// dataReportUserInfo() would.
pal::Value dataReportUserInfoValueForKey(const pal::Ref<pal::Object>& object, std::string_view key) {
  pal::Value stored = pal::runtime::associatedObject(*object, kUserInfoAssociationKey);
  return stored[key];
}

// Any key in the dictionary counts, not just the two names, so a responder may still have an empty
// route.
bool isDataReportResponder(const pal::Ref<pal::Object>& object) {
  return !dataReportUserInfo(object).empty();
}

void setDataReportActionName(const pal::Ref<pal::Object>& object, const std::optional<std::string>& name) {
  setDataReprotUserInfo(object, kDataReportActionName, name ? pal::Value(*name) : pal::Value());
}

std::optional<std::string> dataReportActionName(const pal::Ref<pal::Object>& object) {
  pal::Value value = dataReportUserInfoValueForKey(object, kDataReportActionName);
  return value.isString() ? std::optional(value.stringValue()) : std::nullopt;
}

void setDataReportActionParentName(const pal::Ref<pal::Object>& object,
                                   const std::optional<std::string>& name) {
  setDataReprotUserInfo(object, kDataReportActionParentName, name ? pal::Value(*name) : pal::Value());
}

std::optional<std::string> dataReportActionParentName(const pal::Ref<pal::Object>& object) {
  pal::Value value = dataReportUserInfoValueForKey(object, kDataReportActionParentName);
  return value.isString() ? std::optional(value.stringValue()) : std::nullopt;
}

// The association holds an adapter instead of the parent itself; a parent that owns its child
// therefore forms no ownership cycle with it. Setting a new parent replaces the old link.
void setParentDataReportResponder(const pal::Ref<pal::Object>& object, const pal::Ref<pal::Object>& parent) {
  pal::runtime::setAssociatedObject(*object, kParentAssociationKey,
                                    pal::Value(MZRDataReportResponderAdapter::adapterWithResponder(parent)));
}

// An override that wants the default must call linkedParentDataReportResponder(), since calling
// this function again would lead back to the override.
pal::Ref<pal::Object> parentDataReportResponder(const pal::Ref<pal::Object>& object) {
  if (const auto* cls = overridingClass(*object, "parentDataReportResponder")) {
    return pal::runtime::invoke<ParentSignature>(cls, "parentDataReportResponder", *object);
  }
  return linkedParentDataReportResponder(object);
}

pal::Ref<pal::Object> linkedParentDataReportResponder(const pal::Ref<pal::Object>& object) {
  auto adapter =
      pal::runtime::associatedObjectAs<MZRDataReportResponderAdapter>(*object, kParentAssociationKey);
  return adapter ? adapter->responder() : nullptr;
}

// An override that wants to extend the default route should start from clickRouteWithReponder(),
// which does not dispatch to the route override of the same object.
std::optional<Route> dataReportClickResponderRoute(const pal::Ref<pal::Object>& object) {
  if (const auto* cls = overridingClass(*object, "dataReportClickResponderRoute")) {
    return pal::runtime::invoke<RouteSignature>(cls, "dataReportClickResponderRoute", *object);
  }
  return clickRouteWithReponder(object);
}

// Recurses to the topmost parent first, so its names lead. With a root named "main" and a child
// with parent name "menu" and name "open", the child's route is main, menu, open. The recursion
// ends at a responder without a parent, so the links must not form a loop.
std::optional<Route> clickRouteWithReponder(const pal::Ref<pal::Object>& responder) {
  if (!responder) {
    return std::nullopt;
  }
  Route route;
  // The parent lookup honours an override of the link, while the recursive call below passes over
  // the parent's own route override.
  if (auto parent = parentDataReportResponder(responder)) {
    if (auto parentRoute = clickRouteWithReponder(parent)) {
      route = std::move(*parentRoute);
    }
  }
  appendOwnPart(route, responder);
  return route.empty() ? std::nullopt : std::optional(std::move(route));
}

// Uses the given order and ignores parent links; null entries are skipped. With no names the
// result is an empty route, not an absent one.
Route dataReportClickResponderRouteWithResponders(const std::vector<pal::Ref<pal::Object>>& responders) {
  Route route;
  for (const auto& responder : responders) {
    if (responder) {
      appendOwnPart(route, responder);
    }
  }
  return route;
}

void sendDataReportWithCmd(const pal::Ref<pal::Object>&, const pal::Ref<MZRDataReportCmd>& cmd) {
  MZRDataReportCenter::defaultCenter()->sendDataReportCmd(cmd);
}

// Click and exposure share one command type and differ in the operation, which is set here just
// before sending and replaces an earlier value. The command must not be null.
void sendClickActionWithCmd(const pal::Ref<pal::Object>& object,
                            const pal::Ref<KVPDataReportClickActionCmd>& cmd) {
  cmd->data()->setOperation("click");
  sendDataReportWithCmd(object, cmd);
}

void sendExposureActionWithCmd(const pal::Ref<pal::Object>& object,
                               const pal::Ref<KVPDataReportClickActionCmd>& cmd) {
  cmd->data()->setOperation("exposure");
  sendDataReportWithCmd(object, cmd);
}

// A route a, b, c, d, e gives first a, second b, third c and fourth e. Short routes repeat a name:
// a, b gives fourth b as well as second b, and a lone a fills both first and fourth.
pal::Ref<KVPDataReportClickActionCmd> clickCommandForRoute(const Route& route) {
  auto cmd = std::make_shared<KVPDataReportClickActionCmd>();
  const auto& data = cmd->data();
  // back() and route[0] need at least one element; an empty route returns the command with its
  // levels unset.
  if (route.empty()) {
    return cmd;
  }
  data->setFourth(route.back());
  data->setFirst(route[0]);
  if (route.size() >= 2) {
    data->setSecond(route[1]);
  }
  if (route.size() >= 3) {
    data->setThird(route[2]);
  }
  return cmd;
}

// Unlike a click, the fourth level is taken by position: a, b, c, d, e gives fourth e, while a, b,
// c, d leaves it unset, so the form shows it as "".
pal::Ref<KVPDataReportClickActionCmd> exposureCommandForRoute(const Route& route) {
  auto cmd = std::make_shared<KVPDataReportClickActionCmd>();
  const auto& data = cmd->data();
  if (!route.empty()) {
    data->setFirst(route[0]);
  }
  if (route.size() >= 2) {
    data->setSecond(route[1]);
  }
  if (route.size() >= 3) {
    data->setThird(route[2]);
  }
  if (route.size() >= 5) {
    data->setFourth(route[4]);
  }
  return cmd;
}

// The override is looked up first and replaces the whole default, including the length check
// below.
void sendClickAction(const pal::Ref<pal::Object>& object) {
  if (const auto* cls = overridingClass(*object, "sendClickAction")) {
    pal::runtime::invoke<ActionSignature>(cls, "sendClickAction", *object);
    return;
  }
  auto route = dataReportClickResponderRoute(object);
  // A single name is not enough for a click: an object whose route is just its own name sends
  // nothing.
  if (!route || route->size() < 2) {
    return;
  }
  sendClickActionWithCmd(object, clickCommandForRoute(*route));
}

// The override runs before the responder test, so it is also called for an object without report
// data.
void sendExposureAction(const pal::Ref<pal::Object>& object) {
  if (const auto* cls = overridingClass(*object, "sendExposureAction")) {
    pal::runtime::invoke<ActionSignature>(cls, "sendExposureAction", *object);
    return;
  }
  if (!isDataReportResponder(object)) {
    return;
  }
  auto route = dataReportClickResponderRoute(object);
  // There is no minimum length here: a responder without a route still sends an exposure, with all
  // four levels unset.
  sendExposureActionWithCmd(object, exposureCommandForRoute(route.value_or(Route{})));
}

}  // namespace MZRDataReportResponder
