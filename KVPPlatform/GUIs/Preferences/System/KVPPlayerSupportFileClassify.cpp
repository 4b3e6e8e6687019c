/*
 * Merges a bundled table of file categories with the user's stored choices, and keeps the result
 * for the whole process. The first call to defaultSupportFile reads both, overlays the stored
 * items on the table's, caches the list and writes it back. Callers receive shared pointers to the
 * cached items, so a change made through one of them is seen by syncPreferencs, which saves the
 * whole list. After resetSupportFile the next call builds new objects, and pointers from the
 * earlier list no longer feed what is saved.
 */
#include "KVPPlatform/GUIs/Preferences/System/KVPPlayerSupportFileClassify.h"

#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/PropertyList.h"

namespace {

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// An engaged optional means the list was built, even if it is empty, so an empty result is not
// built again.
std::optional<KVPPlayerSupportFileClassify::Classifies>& cache() {
  static std::optional<KVPPlayerSupportFileClassify::Classifies> classifies;
  return classifies;
}

pal::Array readTable() {
  const auto path = KVPPlayerSupportFileClassify::supportFileTablePath();
  if (!path) {
    MZR_LOG_ERROR("KVPSupportFile.plist is missing");
    return {};
  }
  pal::Ref<pal::Error> error;
  const auto table = pal::PropertyList::readFile(*path, &error);
  if (!table || !table->isArray()) {
    MZR_LOG_ERROR("KVPSupportFile.plist is not a list of categories");
    return {};
  }
  return *table->asArray();
}

}  // namespace

pal::Ref<KVPPlayerSupportFileClassify> KVPPlayerSupportFileClassify::initWithConfigData(
    const pal::Value& config) {
  auto classify = std::make_shared<KVPPlayerSupportFileClassify>();
  classify->classifyName_ =
      pal::Bundle::mainBundle()->localizedString(config["classifyName"].stringValue(), "", "");
  // Items that are missing or not an array give a category with a title and no extensions; entries
  // that are not dictionaries are skipped.
  if (const pal::Array* items = config["items"].asArray()) {
    for (const pal::Value& item : *items) {
      if (item.isDictionary()) {
        classify->fileTypeItems_.push_back(KVPPlayerSupportFileType::initWithPreferenceItem(item));
      }
    }
  }
  return classify;
}

pal::Ref<KVPPlayerSupportFileType> KVPPlayerSupportFileClassify::fileTypeItemForName(
    const std::string& name) const {
  for (const auto& item : fileTypeItems_) {
    if (item->name() == name) {
      return item;
    }
  }
  return nullptr;
}

std::optional<std::string> KVPPlayerSupportFileClassify::supportFileTablePath() {
  const auto path = pal::Bundle::mainBundle()->pathForResource("KVPSupportFile", "plist");
  return path ? std::optional<std::string>(path->string()) : std::nullopt;
}

KVPPlayerSupportFileClassify::Classifies KVPPlayerSupportFileClassify::defaultSupportFile() {
  {
    // The lock covers just the cache access and is released before the list is built, as building
    // reads files and storage and may register extensions.
    std::lock_guard lock(cacheMutex());
    if (cache()) {
      return *cache();
    }
  }
  const auto overlay = supportFileFromPreference();
  Classifies classifies;
  for (const pal::Value& config : readTable()) {
    if (!config.isDictionary()) {
      continue;
    }
    auto classify = initWithConfigData(config);
    if (overlay && !overlay->empty()) {
      for (const auto& item : classify->fileTypeItems()) {
        // Stored items missing from the table are not added, and the write-back below drops them
        // from storage.
        if (auto stored = overlay->find(item->name()); stored != overlay->end()) {
          item->synchronization(*stored->second);
        }
      }
    }
    classifies.push_back(std::move(classify));
  }
  {
    std::lock_guard lock(cacheMutex());
    cache() = classifies;
  }
  syncPreferencsWithFileClassifys(classifies);
  return classifies;
}

std::optional<KVPPlayerSupportFileClassify::FileTypes>
KVPPlayerSupportFileClassify::supportFileFromPreference() {
  const pal::Value stored =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceFileAssociationSupportFiles);
  const pal::Dictionary* dictionary = stored.asDictionary();
  if (!dictionary) {
    return std::nullopt;
  }
  FileTypes fileTypes;
  for (const auto& [key, value] : *dictionary) {
    // The item's own name becomes the map key; the dictionary's key is not used. Registration
    // happens before the merge, so the resulting valid flag is carried into the cached list.
    auto fileType = KVPPlayerSupportFileType::initWithPreferenceItem(value);
    fileType->initializationFileAssociation();
    fileTypes[fileType->name()] = fileType;
  }
  return fileTypes;
}

void KVPPlayerSupportFileClassify::resetSupportFile() {
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(), KVPPreferenceFileAssociationSupportFiles);
  std::lock_guard lock(cacheMutex());
  cache().reset();
}

void KVPPlayerSupportFileClassify::syncPreferencs() {
  syncPreferencsWithFileClassifys(defaultSupportFile());
}

void KVPPlayerSupportFileClassify::syncPreferencsWithFileClassifys(const Classifies& classifies) {
  pal::Dictionary stored;
  for (const auto& classify : classifies) {
    for (const auto& item : classify->fileTypeItems()) {
      // The saved form is flat, keyed by extension, without categories. An extension listed in two
      // categories is saved once, with the later category's state.
      stored.insert_or_assign(item->name(), pal::Value(item->preferenceData()));
    }
  }
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(std::move(stored)),
                                                   KVPPreferenceFileAssociationSupportFiles);
}
