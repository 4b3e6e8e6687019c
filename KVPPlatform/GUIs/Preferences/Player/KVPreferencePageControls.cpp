/*
 * Makes buttons that report to a page without owning it, and wraps the shared storage manager in
 * typed reads and writes. Pages call addButton while building their view, set tags, then let
 * selectRadioWithTag show a stored or clicked value. The setters write straight through to the
 * manager, so no page keeps a copy of its own.
 */
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePageControls.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "pal/foundation/Bundle.h"

namespace KVPreferencePageControls {

pal::Ref<pal::Button> addButton(pal::View& parent,
                                pal::ButtonType type,
                                pal::Rect frame,
                                const std::string& titleKey,
                                const pal::Ref<pal::Object>& owner,
                                std::function<void(pal::Object& owner, pal::Button& sender)> action) {
  auto button = std::make_shared<pal::Button>(frame);
  button->setButtonType(type);
  button->setBordered(false);
  button->setTitle(pal::Bundle::mainBundle()->localizedString(titleKey, "", ""));
  button->setActionHandler(
      [weakOwner = pal::Weak<pal::Object>(owner), action = std::move(action)](pal::Control& sender) {
        if (auto page = weakOwner.lock()) {
          action(*page, static_cast<pal::Button&>(sender));
        }
      });
  parent.addSubview(button);
  return button;
}

void selectRadioWithTag(const std::vector<pal::Ref<pal::Button>>& group, std::int64_t value) {
  for (const auto& button : group) {
    // Page getters lock weak references and may yield null, so empty entries are skipped.
    if (button) {
      button->setState(button->tag() == value ? pal::CellState::On : pal::CellState::Off);
    }
  }
}

void setReportNames(const pal::Ref<pal::Object>& object, const std::string& name, const std::string& parent) {
  MZRDataReportResponder::setDataReportActionName(object, name);
  MZRDataReportResponder::setDataReportActionParentName(object, parent);
}

std::int64_t integerPreference(const std::string& key) {
  // The default for an absent key comes from the conversion: intValue gives 0, the same as a
  // stored 0.
  return KVPPStorageManager::shared()->preferenceValueForKey(key).intValue();
}

bool booleanPreference(const std::string& key) {
  return KVPPStorageManager::shared()->preferenceValueForKey(key).boolValue();
}

void setIntegerPreference(const std::string& key, std::int64_t value) {
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(value), key);
}

void setBooleanPreference(const std::string& key, bool value) {
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(value), key);
}

}  // namespace KVPreferencePageControls
