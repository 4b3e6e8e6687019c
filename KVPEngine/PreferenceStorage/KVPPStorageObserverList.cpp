/*
 * Keeps the observer list free of null and duplicate entries, comparing observers by pointer
 * identity.
 */
#include "KVPEngine/PreferenceStorage/KVPPStorageObserverList.h"

#include <algorithm>

void KVPPStorageObserverList::addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void KVPPStorageObserverList::removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer) {
  std::erase(observers_, observer);
}

pal::Ref<KVPPStorageObserverList> KVPPStorageObserverList::copy() const {
  auto list = std::make_shared<KVPPStorageObserverList>(preferenceKey_);
  // Only the vector is duplicated; both lists hold the same observers, and later additions or
  // removals affect one list only.
  list->observers_ = observers_;
  return list;
}
