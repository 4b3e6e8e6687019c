/*
 * Fills the preferences window with its pages and recognises its Command-comma shortcut. For each
 * row of a fixed table, loadDefaults builds an item set with its toolbar button, has the item
 * classes matched to it and then hands it to the manager.
 */
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesDefaults.h"

#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesIdentifiers.h"
#include "MZRPreferences/MZRLocalEventMonitor.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"
#include "pal/foundation/Bundle.h"

namespace {

struct Page {
  const char* identifier;
  const char* labelKey;
  const char* imageName;
};

// Pages are added in this order. Each identifier must equal the kPageIdentifier of its item class,
// which returns no item for any other.
constexpr Page kPages[] = {
    {KVPPreferenceAppDefaultsKeySystem, "Preferences System", "ico_Preference_setting_system_normal"},
    {KVPPreferenceAppDefaultsKeyPlayer, "Preferences Play", "ico_Preference_setting_play_normal"},
    {KVPPreferenceAppDefaultsKeyPicture, "Preferences Picture", "ico_Preference_setting_photo_normal"},
};

}  // namespace

void KVPPreferencesDefaults::loadDefaults() {
  const pal::Ref<MZRPreferenceManager>& manager = preferenceManager();
  // With no valid classes the list is empty, yet every page is still added with its label and
  // image.
  const std::vector<pal::Class*> classes =
      validFilterPreferenceClasses().value_or(std::vector<pal::Class*>{});
  for (const Page& page : kPages) {
    auto setItem = std::make_shared<MZRPreferenceItemSet>(page.identifier);
    const pal::Ref<pal::ToolbarItem>& toolbarItem = setItem->toolbarItem();
    toolbarItem->setLabel(pal::Bundle::mainBundle()->localizedString(page.labelKey, "", ""));
    toolbarItem->setImage(KVPBundleImage::imageNamed(page.imageName));
    confirmPreferenceWithClasses(classes, setItem);
    manager->addPreferenceSetItem(setItem);
  }
}

// Only the Command bit is tested, so further modifiers held with it are accepted too.
bool KVPPreferencesDefaults::canAcceptEvent(const pal::Event& event) {
  return (event.modifierFlags() & kMZRCommandModifierFlag) != 0 && event.keyCode() == kCommaKeyCode;
}
