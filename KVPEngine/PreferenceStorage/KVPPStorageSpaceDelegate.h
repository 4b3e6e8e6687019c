#pragma once
// KVPPStorageSpaceDelegate: what a storage space asks of its owner: the manager to name to observers and
// the default value of a key. KVPFileStorageSpaceDelegate adds the file a persistent space is saved to.

#include <filesystem>
#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPPStorageSpace;
class KVPPStorageManager;

class KVPPStorageSpaceDelegate {
 public:
  virtual ~KVPPStorageSpaceDelegate() = default;
  virtual pal::Ref<KVPPStorageManager> storageManagerForSpace(const KVPPStorageSpace& space) = 0;
  // Null when there is no default.
  virtual pal::Value storageSpaceDefaultForKey(const KVPPStorageSpace& space, const std::string& key) = 0;
};

class KVPFileStorageSpaceDelegate : public KVPPStorageSpaceDelegate {
 public:
  // Nothing when the space has no file (no base folder, or a name that cannot be a file name).
  virtual std::optional<std::filesystem::path> filePathForStorageSpace(const KVPPStorageSpace& space) = 0;
};
