#pragma once
// KVPPStorageManager: the process's storage spaces. Keeps them in a cache by descriptor description, loads a
// persistent space from its file in the base folder (<document folder>/<installation UUID>), and is every
// space's delegate: their defaults come from the defaults space, their files from the base folder.
//
// A space file that cannot be read is moved aside (renamed "<file>.corrupt-<milliseconds>", logged) before a
// new empty space takes its place, so the next save never destroys what the user had. Space names that could
// leave the base folder ("/" or "..") get no file: such a space lives in memory only.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KVPEngine/PreferenceStorage/KVPFileStorageSpace.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageSpaceDelegate.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "pal/foundation/Object.h"

inline constexpr char kStorageBaseFolderNameDefaultsKey[] = "kStorageBaseFolderNameDefaultsKey";

class KVPPStorageManager : public pal::Object, public KVPFileStorageSpaceDelegate {
 public:
  // The process's manager: made once, with the base folder named by the standard user defaults.
  static pal::Ref<KVPPStorageManager> shared();
  // A manager over an explicit base folder (no folder: nothing is loaded or saved); runs the same start-up.
  static pal::Ref<KVPPStorageManager> managerWithBaseFolder(std::optional<std::string> baseFolderPath);
  // The base folder of this installation: <program config folder>/<UUID kept in the user defaults>
  // ($XDG_CONFIG_HOME/<program folder>/<UUID>, beside the user defaults), made when missing (five tries).
  // A stored name that is not a UUID is replaced.
  static std::optional<std::string> installationBaseFolder();

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPStorageManager(PrivateTag, std::optional<std::string> baseFolderPath);

  pal::Ref<KVPPStorageSpace> getGlobalStorageSpace();
  pal::Ref<KVPPStorageSpace> getPersistentStorageSpace(const std::string& name);
  pal::Ref<KVPPStorageSpace> getMemoryStorageSpace(const std::string& name);
  pal::Ref<KVPPStorageSpace> getDefaultsStorage();
  pal::Ref<KVPPStorageSpace> getStorageSpaceWithDescriptor(const pal::Ref<KVPPStorageDescriptor>& descriptor);
  pal::Ref<KVPPStorageSpace> createStorageSpace(const std::string& name);
  pal::Ref<KVPPStorageSpace> createStorageSpaceWithDescriptor(
      const pal::Ref<KVPPStorageDescriptor>& descriptor);
  void deleteStorageSpace(const std::string& name);
  void purgeExceptStorageSpace(const std::vector<std::string>& names);
  void purge() { purgeExceptStorageSpace({}); }
  void synchronize();
  // Blocks until every cached space has written the changes made so far (at quit: saves coalesce, so the
  // newest values of a burst may still be waiting for their write).
  void waitForPendingSaves();
  void registerDefaults(const pal::Dictionary& defaults);

  void setPreferenceValue(const pal::Value& value, const std::string& key, const std::string& spaceName);
  pal::Value preferenceValueForKey(const std::string& key, const std::string& spaceName);
  void addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                          const std::string& key,
                          const std::string& spaceName);
  void removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                             const std::string& key,
                             const std::string& spaceName);
  void setPreferenceValue(const pal::Value& value, const std::string& key) {
    setPreferenceValue(value, key, GlobalStorageSpaceName);
  }
  pal::Value preferenceValueForKey(const std::string& key) {
    return preferenceValueForKey(key, GlobalStorageSpaceName);
  }
  void addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer, const std::string& key) {
    addStorageObserver(observer, key, GlobalStorageSpaceName);
  }
  void removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer, const std::string& key) {
    removeStorageObserver(observer, key, GlobalStorageSpaceName);
  }

  // KVPFileStorageSpaceDelegate
  pal::Ref<KVPPStorageManager> storageManagerForSpace(const KVPPStorageSpace& space) override;
  pal::Value storageSpaceDefaultForKey(const KVPPStorageSpace& space, const std::string& key) override;
  std::optional<std::filesystem::path> filePathForStorageSpace(const KVPPStorageSpace& space) override;

  // <base folder>/<description>; nothing without a base folder or for a name that could leave it.
  std::optional<std::filesystem::path> spaceFilePathWithStorageDescriptor(
      const KVPPStorageDescriptor& descriptor) const;
  static bool createFolder(const std::string& path);
  const std::optional<std::string>& baseFolderPath() const { return baseFolderPath_; }

  std::string className() const override { return "KVPPStorageManager"; }

 private:
  void start();
  pal::Ref<KVPPStorageSpace> loadStorageSpace(const pal::Ref<KVPPStorageDescriptor>& descriptor,
                                              const std::filesystem::path& path);
  void moveAside(const std::filesystem::path& path);
  // The spaces in the cache now, so that they can save without the cache's lock held.
  std::vector<pal::Ref<KVPPStorageSpace>> cachedSpaces() const;

  const std::optional<std::string> baseFolderPath_;
  mutable std::recursive_mutex mutex_;  // the cache; loading a space may ask for the defaults space
  std::map<std::string, pal::Ref<KVPPStorageSpace>, std::less<>> spaceDictionary_;
};
