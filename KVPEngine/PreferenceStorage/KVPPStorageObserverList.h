#pragma once
// KVPPStorageObserverList: the observers of one preference key, in order of addition, each at most once,
// each held until it is removed.

#include <memory>
#include <string>
#include <vector>

#include "KVPEngine/PreferenceStorage/KVPPStorageObserver.h"
#include "pal/foundation/Object.h"

class KVPPStorageObserverList : public pal::Object {
 public:
  explicit KVPPStorageObserverList(std::string preferenceKey) : preferenceKey_(std::move(preferenceKey)) {}

  const std::string& preferenceKey() const { return preferenceKey_; }
  const std::vector<std::shared_ptr<KVPPStorageObserver>>& observerList() const { return observers_; }

  // Nothing when the observer is already in the list.
  void addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer);
  void removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer);
  // Same key, its own copy of the list.
  pal::Ref<KVPPStorageObserverList> copy() const;

  std::string className() const override { return "KVPPStorageObserverList"; }

 private:
  std::string preferenceKey_;
  std::vector<std::shared_ptr<KVPPStorageObserver>> observers_;
};
