/*
 * Finds or makes the space for a descriptor and answers the questions the spaces ask back: their
 * file, their defaults and their manager. Each lookup goes through getStorageSpaceWithDescriptor,
 * which tries the cache, then the file in the base folder, then makes an empty space. The calls
 * that take a space name work on the persistent space of that name. mutex_ guards the cache;
 * synchronize and waitForPendingSaves work on a copy of its entries, so that file writes do not
 * hold it.
 */
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UUID.h"
#include "pal/foundation/UserDefaults.h"
#include "pal/system/StandardFolders.h"

namespace fs = std::filesystem;

namespace {

// Refuses an empty name and any name with a slash or two dots in a row, so "a..b" is refused as
// well.
bool isSafeFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

pal::Ref<KVPPStorageManager> KVPPStorageManager::shared() {
  static const pal::Ref<KVPPStorageManager> manager = managerWithBaseFolder(installationBaseFolder());
  return manager;
}

pal::Ref<KVPPStorageManager> KVPPStorageManager::managerWithBaseFolder(
    std::optional<std::string> baseFolderPath) {
  KVPFileStorageSpace::registerCodingClasses();
  auto manager = std::make_shared<KVPPStorageManager>(PrivateTag{}, std::move(baseFolderPath));
  // Not done in the constructor: start() makes spaces that get a shared reference to this manager,
  // and that needs a shared pointer that already owns it.
  manager->start();
  return manager;
}

KVPPStorageManager::KVPPStorageManager(PrivateTag, std::optional<std::string> baseFolderPath)
    : baseFolderPath_(std::move(baseFolderPath)) {}

std::optional<std::string> KVPPStorageManager::installationBaseFolder() {
  auto& defaults = pal::UserDefaults::standardUserDefaults();
  auto name = defaults.stringForKey(kStorageBaseFolderNameDefaultsKey);
  if (name && !pal::UUID::isValidString(*name)) {
    // The name becomes a path component; anything but a UUID could lead outside the config folder.
    MZR_LOG_ERROR("Ignoring the stored storage folder name '" + *name + "': it is not a UUID.");
    name.reset();
  }
  if (!name) {
    name = pal::UUID().string();
  }
  // Each try uses the same name. It is stored only once the folder exists, so a new UUID whose
  // folder could not be made is not kept for the next run. After five failures the answer is
  // nothing, and the manager then works without files.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string path = pal::StandardFolders::programConfigDirectory() + "/" + *name;
    if (createFolder(path)) {
      defaults.setString(*name, kStorageBaseFolderNameDefaultsKey);
      defaults.synchronize();
      return path;
    }
  }
  return std::nullopt;
}

bool KVPPStorageManager::createFolder(const std::string& path) {
  // An existing path counts only if it is a directory; a plain file of that name makes the call
  // fail.
  if (pal::FileUtils::fileExists(path)) {
    return pal::FileUtils::isDirectory(path);
  }
  pal::Ref<pal::Error> error;
  if (!pal::FileUtils::createDirectories(path, &error)) {
    MZR_LOG_ERROR(pal::format("%s create folder:%s with error:%s", __func__, path.c_str(),
                              error ? error->description().c_str() : "(null)"));
    return false;
  }
  return true;
}

// Each synchronize waits for its write, so with a usable base folder both spaces have been through
// a save before the manager is handed out.
void KVPPStorageManager::start() {
  getGlobalStorageSpace()->synchronize();
  getDefaultsStorage()->synchronize();
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::getGlobalStorageSpace() {
  return getPersistentStorageSpace(GlobalStorageSpaceName);
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::getPersistentStorageSpace(const std::string& name) {
  return getStorageSpaceWithDescriptor(
      KVPPStorageDescriptor::descriptorWithSpaceName(name, KVPPStorageDescriptor::kPersistentLevel));
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::getMemoryStorageSpace(const std::string& name) {
  return getStorageSpaceWithDescriptor(
      KVPPStorageDescriptor::descriptorWithSpaceName(name, KVPPStorageDescriptor::kMemoryLevel));
}

// The set flag is part of the cache key: this space ends in "_00_1", while
// getPersistentStorageSpace with the same name would give another one ending in "_00_0".
pal::Ref<KVPPStorageSpace> KVPPStorageManager::getDefaultsStorage() {
  return getStorageSpaceWithDescriptor(KVPPStorageDescriptor::descriptorWithSpaceName(
      DefulatsValueSpace, KVPPStorageDescriptor::kPersistentLevel, true));
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::getStorageSpaceWithDescriptor(
    const pal::Ref<KVPPStorageDescriptor>& descriptor) {
  // Held from the lookup to the insertion, so two threads asking for the same description get one
  // space, not two that save over each other's file. The functions called below may lock again, as
  // the mutex is recursive.
  std::lock_guard lock(mutex_);
  const std::string key = descriptor->description();
  if (auto it = spaceDictionary_.find(key); it != spaceDictionary_.end()) {
    return it->second;
  }
  auto path = spaceFilePathWithStorageDescriptor(*descriptor);
  if (path && pal::FileUtils::fileExists(*path)) {
    return loadStorageSpace(descriptor, *path);
  }
  // Also the normal course for a space's first use, and for a name that gets no file, where the
  // path is logged as "(null)".
  MZR_LOG_WARN(pal::format("%s filePath(%s) not exist, so cannot loadStorageSpace:%s", __func__,
                           path ? path->c_str() : "(null)", key.c_str()));
  return createStorageSpaceWithDescriptor(descriptor);
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::loadStorageSpace(
    const pal::Ref<KVPPStorageDescriptor>& descriptor,
    const fs::path& path) {
  pal::Ref<pal::Error> error;
  auto root = pal::KeyedUnarchiver::unarchivedObjectOfClassesFromFile(
      {"KVPFileStorageSpace", "KVPPStorageDescriptor"}, path, &error);
  // The archive may hold either of the two classes, so a file whose root is only a descriptor
  // decodes but is still no space, and is treated like an unreadable one.
  auto space = root ? root->asObject<KVPPStorageSpace>() : nullptr;
  if (!space) {
    MZR_LOG_ERROR(
        pal::format("%s unarchivedObject no conformsToProtocol @protocol(KVPPStorageSpace)", __func__));
    moveAside(path);
    return createStorageSpaceWithDescriptor(descriptor);
  }
  // The file's name decides which space it is.
  space->setStorageDescriptor(descriptor->copy());
  // The archive holds no delegate. Without this the loaded space would have neither defaults nor a
  // path to save to.
  space->setDelegate(sharedFrom<KVPPStorageManager>());
  spaceDictionary_.insert_or_assign(descriptor->description(), space);
  return space;
}

void KVPPStorageManager::moveAside(const fs::path& path) {
  pal::Ref<pal::Error> error;
  if (auto kept = pal::FileUtils::keepDamagedFile(path, &error)) {
    MZR_LOG_ERROR("The unreadable space file " + path.string() + " is kept as " + kept->string() +
                  "; a new empty space replaces it");
  } else {
    MZR_LOG_ERROR("Could not keep the unreadable space file " + path.string() +
                  " aside: " + error->description());
  }
}

pal::Ref<KVPPStorageSpace> KVPPStorageManager::createStorageSpace(const std::string& name) {
  return createStorageSpaceWithDescriptor(
      KVPPStorageDescriptor::descriptorWithSpaceName(name, KVPPStorageDescriptor::kPersistentLevel));
}

// Reads no file and replaces a cached space of the same description; whoever holds the earlier one
// keeps that object. The new space gets its file with its first save.
pal::Ref<KVPPStorageSpace> KVPPStorageManager::createStorageSpaceWithDescriptor(
    const pal::Ref<KVPPStorageDescriptor>& descriptor) {
  auto space = std::make_shared<KVPFileStorageSpace>(descriptor, sharedFrom<KVPPStorageManager>());
  std::lock_guard lock(mutex_);
  spaceDictionary_.insert_or_assign(descriptor->description(), space);
  return space;
}

void KVPPStorageManager::deleteStorageSpace(const std::string& name) {
  if (name.empty()) {
    return;
  }
  auto descriptor =
      KVPPStorageDescriptor::descriptorWithSpaceName(name, KVPPStorageDescriptor::kPersistentLevel);
  {
    std::lock_guard lock(mutex_);
    // Dropped before the file is removed: if the cache held the last reference, the space's
    // destructor finishes its queued saves here, so they cannot bring the file back afterwards.
    spaceDictionary_.erase(descriptor->description());
  }
  auto path = spaceFilePathWithStorageDescriptor(*descriptor);
  if (!path || !pal::FileUtils::fileExists(*path)) {
    MZR_LOG_WARN(
        pal::format("%s Try to delete a not exist space :%s", __func__, path ? path->c_str() : "(null)"));
    // Leaves without the notification, which is posted only when a file was found.
    return;
  }
  pal::Ref<pal::Error> error;
  if (!pal::FileUtils::removeItem(*path, &error)) {
    MZR_LOG_ERROR("Could not delete the space file " + path->string() + ": " + error->description());
  }
  pal::NotificationCenter::defaultCenter().post(StorageSpaceDeleteNotification, nullptr,
                                                {{StorageSpaceDeleteSpaceNameKey, name}});
}

// Empties the cache only; the files stay and are loaded again on the next request. A space that
// goes here waits for its saves while mutex_ is held, which works because drain uses snapshots and
// never asks the manager.
void KVPPStorageManager::purgeExceptStorageSpace(const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  std::erase_if(spaceDictionary_, [&](const auto& entry) {
    // Compares the plain name, not the cache key, so keeping "main" keeps both its persistent and
    // its memory space. The defaults space goes too unless it is listed.
    const std::string spaceName = entry.second->name();
    return spaceName != GlobalStorageSpaceName &&
           std::find(names.begin(), names.end(), spaceName) == names.end();
  });
}

std::vector<pal::Ref<KVPPStorageSpace>> KVPPStorageManager::cachedSpaces() const {
  std::lock_guard lock(mutex_);
  std::vector<pal::Ref<KVPPStorageSpace>> spaces;
  for (const auto& entry : spaceDictionary_) {
    spaces.push_back(entry.second);
  }
  return spaces;
}

void KVPPStorageManager::synchronize() {
  for (const auto& space : cachedSpaces()) {
    space->synchronize();
  }
}

// Covers only what is in the cache now. A purged space waits for its own saves when it is
// destroyed.
void KVPPStorageManager::waitForPendingSaves() {
  for (const auto& space : cachedSpaces()) {
    if (auto file = std::dynamic_pointer_cast<KVPFileStorageSpace>(space)) {
      file->waitForPendingSaves();
    }
  }
}

// A null value removes the default of that key. Defaults from earlier runs that are not in the
// dictionary stay, as the space is persistent. Only observers of the defaults space itself are
// told.
void KVPPStorageManager::registerDefaults(const pal::Dictionary& defaults) {
  auto space = getDefaultsStorage();
  for (const auto& [key, value] : defaults) {
    space->setPreferenceValue(value, key);
  }
}

void KVPPStorageManager::setPreferenceValue(const pal::Value& value,
                                            const std::string& key,
                                            const std::string& spaceName) {
  auto space = getPersistentStorageSpace(spaceName);
  // The read includes defaults: with a default of 5 and nothing stored, a null still goes on to
  // the space, which finds no stored value and returns without a save. Once a stored value is
  // removed, the key reads as its default again.
  if (!value.isNull() || !space->preferenceValueForKey(key).isNull()) {
    space->setPreferenceValue(value, key);
  }
}

pal::Value KVPPStorageManager::preferenceValueForKey(const std::string& key, const std::string& spaceName) {
  return getPersistentStorageSpace(spaceName)->preferenceValueForKey(key);
}

void KVPPStorageManager::addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                            const std::string& key,
                                            const std::string& spaceName) {
  getPersistentStorageSpace(spaceName)->addStorageObserver(observer, key);
}

void KVPPStorageManager::removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                               const std::string& key,
                                               const std::string& spaceName) {
  getPersistentStorageSpace(spaceName)->removeStorageObserver(observer, key);
}

pal::Ref<KVPPStorageManager> KVPPStorageManager::storageManagerForSpace(const KVPPStorageSpace&) {
  return sharedFrom<KVPPStorageManager>();
}

// The fallback ends at the defaults space, which ignores defaults and so answers null for an
// unknown key.
pal::Value KVPPStorageManager::storageSpaceDefaultForKey(const KVPPStorageSpace&, const std::string& key) {
  return getDefaultsStorage()->preferenceValueForKey(key);
}

// Locks the space's mutex_ through storageDescriptor(), so a space must not hold that lock when it
// asks.
std::optional<fs::path> KVPPStorageManager::filePathForStorageSpace(const KVPPStorageSpace& space) {
  return spaceFilePathWithStorageDescriptor(*space.storageDescriptor());
}

std::optional<fs::path> KVPPStorageManager::spaceFilePathWithStorageDescriptor(
    const KVPPStorageDescriptor& descriptor) const {
  const std::string fileName = descriptor.description();
  // The name is checked on its own because an empty one still gives a non-empty file name,
  // "_00_0". The level is not looked at here; the space itself decides whether it saves.
  if (!baseFolderPath_ || !isSafeFileName(descriptor.spaceName()) || !isSafeFileName(fileName)) {
    return std::nullopt;
  }
  return fs::path(*baseFolderPath_) / fileName;
}
