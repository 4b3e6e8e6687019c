#include "KVPPlatform/GUIs/Preferences/KVPAppPreferenceRouter.h"

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Preferences/KVPPicturePreferenceItem.h"
#include "KVPPlatform/GUIs/Preferences/KVPPlayerPreferenceItem.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesDefaults.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesIdentifiers.h"
#include "KVPPlatform/GUIs/Preferences/KVPSystemPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Error.h"
#include "pal/system/StandardFolders.h"

namespace {

// The page item classes register with the preferences framework when the program loads. The registrar
// lives here, beside the router that every program with a preferences window links: a registrar in an
// item's own source would be left out of a static link that never names that source.
const bool itemClassesRegistered = (KVPSystemPreferenceItem::load(),
                                    KVPPlayerPreferenceItem::load(),
                                    KVPPicturePreferenceItem::load(),
                                    true);

}  // namespace

KVPAppPreferenceRouter::KVPAppPreferenceRouter() {
  loadPreference();
  initializationPreferance();
}

void KVPAppPreferenceRouter::loadPreference() {
  auto windowController = std::make_shared<MZRPreferencesWindowController>(
      pal::Bundle::mainBundle()->localizedString("", "", ""));
  auto defaults = MZRPreferenceDefaults::make<KVPPreferencesDefaults>(windowController,
                                                                      KVPPreferencesDefaultManagerIdentifier);
  MZRPreferenceRouter::defaultRouter()->addPreferenceDefaults(defaults);
}

void KVPAppPreferenceRouter::initializationPreferance() {
  initializationPreferenceItem(KVPPreferenceMinimizeStopPlay, pal::Value(false));
  initializationPreferenceItem(KVPPreferenceFileAssociation, pal::Value(false));
  initializationPreferenceItem(KVPPreferencePlayerWindowMode, pal::Value(std::int64_t{0}));
  initializationPreferenceItem(KVPPreferencePlayerDragFileClearList, pal::Value(false));
  initializationPreferenceItem(KVPPreferencePlayerRecordEndDuration, pal::Value(true));
  initializationPreferenceItem(KVPPreferencePlayerSliderShowPreview, pal::Value(true));

  // Only the path is stored: the folder is made by the first screenshot saved, so a user who takes none
  // gets no empty folder in Pictures.
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(screenShotFolderPath()),
                                                   KVPPreferenceScreenShotPicturePath);

  initializationPreferenceItem(KVPPreferenceScreenShotPictureSaveMethod, pal::Value(std::int64_t{1}));
}

void KVPAppPreferenceRouter::initializationPreferenceItem(const std::string& key, const pal::Value& value) {
  const pal::Ref<KVPPStorageManager> storage = KVPPStorageManager::shared();
  if (storage->preferenceValueForKey(key).isNull()) {
    storage->setPreferenceValue(value, key);
  }
}

std::string KVPAppPreferenceRouter::screenShotFolderPath() {
  return pal::StandardFolders::picturesDirectory() + "/" + kScreenShotFolderName;
}
