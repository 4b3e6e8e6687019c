/*
 * Keeps the user's choice for an extension apart from whether the application really holds the
 * viewer role, and moves the second towards the first. The role changes in
 * fileAssociationOpereation, which setSelected, initializationFileAssociation and appBindFile
 * reach under different conditions. Saving is left to the caller.
 */
#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileType.h"

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/System/MZRLaunchServicesWrapper.h"

pal::Ref<KVPPlayerSupportFileType> KVPPlayerSupportFileType::initWithPreferenceItem(const pal::Value& item) {
  return initWithName(item[kNameKey].stringValue(), item[kTypeKey].intValue(), item[kSelectedKey].boolValue(),
                      item[kValidKey].boolValue());
}

pal::Ref<KVPPlayerSupportFileType> KVPPlayerSupportFileType::initWithName(std::string name,
                                                                          std::int64_t type,
                                                                          bool selected,
                                                                          bool valid) {
  auto fileType = std::make_shared<KVPPlayerSupportFileType>();
  fileType->name_ = std::move(name);
  fileType->type_ = type;
  // The fields are set directly, not through setSelected, so loading an item registers nothing.
  fileType->selected_ = selected;
  fileType->valid_ = valid;
  return fileType;
}

pal::Dictionary KVPPlayerSupportFileType::preferenceData() const {
  return {{kNameKey, pal::Value(name_)},
          {kTypeKey, pal::Value(type_)},
          {kSelectedKey, pal::Value(selected_)},
          {kValidKey, pal::Value(valid_)}};
}

bool KVPPlayerSupportFileType::fileAssociationEnabled() {
  return KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceFileAssociation).boolValue();
}

void KVPPlayerSupportFileType::setSelected(bool selected) {
  selected_ = selected;
  // With the switch off just the choice changes; valid keeps its value until appBindFile brings
  // the two together.
  if (fileAssociationEnabled()) {
    fileAssociationOpereation(selected);
  }
}

void KVPPlayerSupportFileType::synchronization(const KVPPlayerSupportFileType& other) {
  name_ = other.name_;
  selected_ = other.selected_;
  valid_ = other.valid_;
  type_ = other.type_;
}

void KVPPlayerSupportFileType::initializationFileAssociation() {
  if (fileAssociationEnabled() && selected_ && !valid_) {
    fileAssociationOpereation(true);
  }
}

void KVPPlayerSupportFileType::fileAssociationOpereation(bool associate) {
  if (valid_ == associate) {
    return;
  }
  if (associate) {
    valid_ = MZRLaunchServicesWrapper::setMyselfAsDefaultApplicationForFileExtension(name_);
  } else {
    valid_ = !MZRLaunchServicesWrapper::unsetMyselfAsDefaultApplicationForFileExtension(name_);
  }
}

// The switch comes in as an argument and is not read from storage, so the caller may store it
// afterwards. With bind true, an unchosen extension still ends up as associate false and gives
// back a role it holds.
void KVPPlayerSupportFileType::appBindFile(bool bind) {
  fileAssociationOpereation(selected_ && bind);
}
