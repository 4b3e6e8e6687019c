#pragma once
// KVPDataReportUserAction: the table that names user-interface items for the usage reports: menu and
// menu-item identifiers to report names, read once from the resource "userAction.plist".

#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPDataReportUserAction : public pal::Object {
 public:
  static constexpr const char* kResourceName = "userAction";
  static constexpr const char* kResourceType = "plist";

  // The table of the main bundle's resource, read on first use (empty when missing or unreadable).
  static pal::Ref<KVPDataReportUserAction> defaultUserAction();
  // Replaces the shared table (a test's own, or none to read the resource again).
  static void setDefaultUserAction(pal::Ref<KVPDataReportUserAction> table);

  explicit KVPDataReportUserAction(pal::Dictionary userAction) : userAction_(std::move(userAction)) {}

  const pal::Dictionary& userAction() const { return userAction_; }
  // The report name for the identifier, or nothing when the entry is missing or not a text.
  std::optional<std::string> actionName(std::string_view identifier) const;

  std::string className() const override { return "KVPDataReportUserAction"; }

 private:
  pal::Dictionary userAction_;
};
