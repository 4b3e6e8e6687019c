#pragma once
// Building blocks of the preference pages made in code: titled check boxes and radio buttons whose action
// goes to a page controller (held weakly), the radio group's exclusive state, and the stored values.

#include <functional>
#include <string>
#include <vector>

#include "pal/ui/Button.h"
#include "pal/ui/View.h"

namespace KVPreferencePageControls {

// A button of the type at frame in parent, titled with the localized key, whose action calls action with
// the button while the owner lives.
pal::Ref<pal::Button> addButton(pal::View& parent,
                                pal::ButtonType type,
                                pal::Rect frame,
                                const std::string& titleKey,
                                const pal::Ref<pal::Object>& owner,
                                std::function<void(pal::Object& owner, pal::Button& sender)> action);
// Turns on the button of the group whose tag equals value and every other off (none on for no match).
void selectRadioWithTag(const std::vector<pal::Ref<pal::Button>>& group, std::int64_t value);
// The report action name and parent name of a control or view.
void setReportNames(const pal::Ref<pal::Object>& object, const std::string& name, const std::string& parent);

// The global preference space: an absent integer reads 0, an absent boolean NO.
std::int64_t integerPreference(const std::string& key);
bool booleanPreference(const std::string& key);
void setIntegerPreference(const std::string& key, std::int64_t value);
void setBooleanPreference(const std::string& key, bool value);

}  // namespace KVPreferencePageControls
