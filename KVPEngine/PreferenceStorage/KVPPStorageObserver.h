#pragma once
// KVPPStorageObserver: what a storage space tells of a change of one key. The change holds the old value
// under KVPStorageChangeOldKey when there was one and the new value under KVPStorageChangeNewKey when there
// is one. Observers run on the writing thread before the write returns.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class KVPPStorageSpace;
class KVPPStorageManager;

class KVPPStorageObserver {
 public:
  virtual ~KVPPStorageObserver() = default;
  // Does nothing unless the observer overrides it.
  virtual void observePreferenceValueKey(KVPPStorageSpace& space,
                                         const pal::Ref<KVPPStorageManager>& manager,
                                         const std::string& key,
                                         const pal::Dictionary& change) {
    (void)space;
    (void)manager;
    (void)key;
    (void)change;
  }
};
