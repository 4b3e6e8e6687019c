#pragma once
// MZRDataReportResponder: lets any object take part in click and exposure reports. An object gets a
// report dictionary (its action name and its parent action name) and a weak link to a parent responder;
// the names from the root down to the object form its click route, which becomes a click or exposure
// report. The objects must be held by a pal::Ref. A class may supply its own "parentDataReportResponder",
// "dataReportClickResponderRoute", "sendClickAction" or "sendExposureAction" by adding that entry to its
// pal::runtime class (signatures: see the k...Signature types); otherwise the defaults here run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCmd.h"
#include "KVPEngine/DataReport/KVPDataReportClickActionCmd.h"
#include "pal/foundation/Object.h"

inline constexpr char kDataReportActionName[] = "kDataReportActionName";
inline constexpr char kDataReportActionParentName[] = "kDataReportActionParentName";
inline constexpr char kDataReprotActionExtraParameter[] = "kDataReprotActionExtraParameter";

namespace MZRDataReportResponder {

using Route = std::vector<std::string>;
// Signatures of the entries a class may add to override the defaults.
using ParentSignature = pal::Ref<pal::Object>(pal::Object&);
using RouteSignature = std::optional<Route>(pal::Object&);
using ActionSignature = void(pal::Object&);

// A null value removes the key.
void setDataReprotUserInfo(const pal::Ref<pal::Object>& object,
                           std::string_view key,
                           const pal::Value& value);
pal::Value dataReportUserInfoValueForKey(const pal::Ref<pal::Object>& object, std::string_view key);
// The report dictionary, attached empty on first access.
pal::Dictionary dataReportUserInfo(const pal::Ref<pal::Object>& object);
bool isDataReportResponder(const pal::Ref<pal::Object>& object);

void setDataReportActionName(const pal::Ref<pal::Object>& object, const std::optional<std::string>& name);
std::optional<std::string> dataReportActionName(const pal::Ref<pal::Object>& object);
void setDataReportActionParentName(const pal::Ref<pal::Object>& object,
                                   const std::optional<std::string>& name);
std::optional<std::string> dataReportActionParentName(const pal::Ref<pal::Object>& object);

// Nothing clears the link; the parent is never kept alive by it.
void setParentDataReportResponder(const pal::Ref<pal::Object>& object, const pal::Ref<pal::Object>& parent);
// Overridable. The linked parent, or nothing when none or gone.
pal::Ref<pal::Object> parentDataReportResponder(const pal::Ref<pal::Object>& object);
// The default: the parent linked with setParentDataReportResponder (what an override falls back to).
pal::Ref<pal::Object> linkedParentDataReportResponder(const pal::Ref<pal::Object>& object);

// Overridable. clickRouteWithReponder(object).
std::optional<Route> dataReportClickResponderRoute(const pal::Ref<pal::Object>& object);
// The parent's route (through the parent chain, not the parent's override) followed by the responder's own
// (parent action name, action name), each only when a non-empty text; nothing when empty.
std::optional<Route> clickRouteWithReponder(const pal::Ref<pal::Object>& responder);
// For each object in order its parent action name, then its action name, when non-empty texts.
Route dataReportClickResponderRouteWithResponders(const std::vector<pal::Ref<pal::Object>>& responders);

void sendDataReportWithCmd(const pal::Ref<pal::Object>& object, const pal::Ref<MZRDataReportCmd>& cmd);
void sendClickActionWithCmd(const pal::Ref<pal::Object>& object,
                            const pal::Ref<KVPDataReportClickActionCmd>& cmd);
void sendExposureActionWithCmd(const pal::Ref<pal::Object>& object,
                               const pal::Ref<KVPDataReportClickActionCmd>& cmd);
// Overridable. A click report from the route when it has two names or more.
void sendClickAction(const pal::Ref<pal::Object>& object);
// Overridable. An exposure report, for a responder only.
void sendExposureAction(const pal::Ref<pal::Object>& object);

// The click report a route makes: first, second and third from the start, fourth the last name.
pal::Ref<KVPDataReportClickActionCmd> clickCommandForRoute(const Route& route);
// The exposure report a route makes: first, second and third from the start, fourth the fifth name.
pal::Ref<KVPDataReportClickActionCmd> exposureCommandForRoute(const Route& route);

}  // namespace MZRDataReportResponder
