/*
 * Keeps one table of report names for the whole process and answers look-ups by identifier. The
 * first request reads the property list under the mutex and keeps the result, even an empty one,
 * so a missing resource is not searched for again. Replacing the table takes the same lock, and a
 * null table makes the next request read the resource anew.
 */
#include "KVPPlatform/DataReport/KVPDataReportUserAction.h"

#include <mutex>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"

namespace {

std::mutex& tableMutex() {
  static std::mutex mutex;
  return mutex;
}

pal::Ref<KVPDataReportUserAction>& sharedTable() {
  static pal::Ref<KVPDataReportUserAction> table;
  return table;
}

pal::Dictionary readTable() {
  const auto path = pal::Bundle::mainBundle()->pathForResource(KVPDataReportUserAction::kResourceName,
                                                               KVPDataReportUserAction::kResourceType);
  if (!path) {
    return {};
  }
  auto value = pal::PropertyList::readFile(*path);
  const pal::Dictionary* dictionary = value ? value->asDictionary() : nullptr;
  return dictionary ? *dictionary : pal::Dictionary{};
}

}  // namespace

pal::Ref<KVPDataReportUserAction> KVPDataReportUserAction::defaultUserAction() {
  std::lock_guard lock(tableMutex());
  if (!sharedTable()) {
    sharedTable() = std::make_shared<KVPDataReportUserAction>(readTable());
  }
  // The reference is copied while the lock is held, so a caller keeps a valid table even if the
  // shared one is replaced afterwards.
  return sharedTable();
}

void KVPDataReportUserAction::setDefaultUserAction(pal::Ref<KVPDataReportUserAction> table) {
  std::lock_guard lock(tableMutex());
  sharedTable() = std::move(table);
}

std::optional<std::string> KVPDataReportUserAction::actionName(std::string_view identifier) const {
  auto found = userAction_.find(identifier);
  if (found == userAction_.end() || !found->second.isString()) {
    return std::nullopt;
  }
  return found->second.stringValue();
}
