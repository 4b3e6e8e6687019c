#pragma once
// KVPPStorageSpace: a named set of preference values with per-key observers. Reads fall back to the
// delegate's defaults unless the descriptor ignores them; writes tell the key's observers synchronously.

#include <map>
#include <memory>
#include <string>

#include "KVPEngine/PreferenceStorage/KVPPStorageDescriptor.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageObserverList.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageSpaceDelegate.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/Object.h"

class KVPPStorageSpace : public pal::Object, public pal::Coding {
 public:
  using ObserverDictionary = std::map<std::string, pal::Ref<KVPPStorageObserverList>, std::less<>>;

  virtual pal::Value preferenceValueForKey(const std::string& key) const = 0;
  // A null value removes the key.
  virtual void setPreferenceValue(const pal::Value& value, const std::string& key) = 0;
  // True when the space was written to its file.
  virtual bool synchronize() = 0;
  virtual pal::Ref<KVPPStorageObserverList> observerListForPreferenceKey(const std::string& key) = 0;
  virtual void addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                  const std::string& key) = 0;
  virtual void removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                     const std::string& key) = 0;

  virtual std::shared_ptr<KVPFileStorageSpaceDelegate> delegate() const = 0;
  virtual void setDelegate(const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate) = 0;
  virtual pal::Ref<KVPPStorageDescriptor> storageDescriptor() const = 0;
  virtual void setStorageDescriptor(pal::Ref<KVPPStorageDescriptor> descriptor) = 0;
  std::string name() const { return storageDescriptor()->spaceName(); }
  virtual ObserverDictionary observerDictionary() const = 0;
  virtual void setObserverDictionary(ObserverDictionary observers) = 0;
  virtual pal::Ref<KVPPStorageSpace> copy() const = 0;
};
