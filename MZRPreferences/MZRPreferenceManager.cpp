/*
 * Keeps the ordered list of pages and reports changes in two ways: as changes of the key
 * "allSetItems" and as notifications. Adding and removing a page both run a will step, the list
 * edit and a did step. The will step opens the key change and the did step closes it, so an
 * override has to call the base to keep the pair balanced. The page's did hooks set and clear its
 * manager link, which is tested before either operation starts. Item changes come in from the
 * pages and are only posted onwards.
 */
#include "MZRPreferences/MZRPreferenceManager.h"

#include <algorithm>

#include "MZRPreferences/MZRPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"
#include "MZRPreferences/MZRPreferencesConstants.h"
#include "pal/foundation/NotificationCenter.h"

namespace {
constexpr const char* kAllSetItemsKey = "allSetItems";
}

pal::Ref<MZRPreferenceManager> MZRPreferenceManager::make(std::string identifier) {
  if (identifier.empty()) {
    return nullptr;
  }
  return std::make_shared<MZRPreferenceManager>(std::move(identifier));
}

std::string MZRPreferenceManager::description() const {
  std::string text = pal::Object::description() + "\n";
  for (const auto& setItem : setItems_) {
    text += "-- " + setItem->description() + "\n";
  }
  return text;
}

pal::Value MZRPreferenceManager::valueForKey(std::string_view key) const {
  // Both keys read the same list, but the change calls in this class name only "allSetItems".
  if (key == kAllSetItemsKey || key == "setItems") {
    pal::Array array;
    for (const auto& setItem : setItems_) {
      array.emplace_back(setItem);
    }
    return array;
  }
  if (key == "identifier") {
    return identifier_;
  }
  return pal::Object::valueForKey(key);
}

void MZRPreferenceManager::setSetItems(std::vector<pal::Ref<MZRPreferenceItemSet>> setItems) {
  // The list is swapped inside a single change of the key; no page hooks run and no notifications
  // are posted.
  changeValueForKey(kAllSetItemsKey, [&] { setItems_ = std::move(setItems); });
}

void MZRPreferenceManager::addPreferenceSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // A page that still has a manager is refused, which also stops the same page from being listed
  // twice by repeated calls.
  if (!setItem || setItem->manager()) {
    return;
  }
  willAddSetItem(setItem);
  setItems_.push_back(setItem);
  didAddSetItem(setItem);
}

void MZRPreferenceManager::removePreferenceSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  if (!setItem || !setItem->manager()) {
    return;
  }
  willRemoveSetItem(setItem);
  // This compares pointers, unlike the removal of items from a page, which uses isEqual; another
  // page with the same identifier stays in the list.
  std::erase(setItems_, setItem);
  didRemoveSetItem(setItem);
}

void MZRPreferenceManager::willAddSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // The page is neither linked nor listed yet, so observers of this notification get nullptr from
  // its manager().
  setItem->willAddToManager(self());
  willChangeValueForKey(kAllSetItemsKey);
  postSetItemNotification(kMZRPreferenceManagerPreferenceSetItemWillAddNotification, setItem);
}

void MZRPreferenceManager::didAddSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // By the time the key change closes and the notification goes out, the page is both listed and
  // linked, so observers see the finished state.
  setItem->didAddToManager(self());
  didChangeValueForKey(kAllSetItemsKey);
  postSetItemNotification(kMZRPreferenceManagerPreferenceSetItemDidAddNotification, setItem);
}

void MZRPreferenceManager::willRemoveSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // The page is still listed and linked here, which gives observers a last chance to read it in
  // place.
  setItem->willRemoveFromManager(self());
  willChangeValueForKey(kAllSetItemsKey);
  postSetItemNotification(kMZRPreferenceManagerPreferenceSetItemWillRemoveNotification, setItem);
}

void MZRPreferenceManager::didRemoveSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // The link is cleared before posting, so observers have to take the manager from the
  // notification and not from the page.
  setItem->didRemoveFromManager(self());
  didChangeValueForKey(kAllSetItemsKey);
  postSetItemNotification(kMZRPreferenceManagerPreferenceSetItemDidRemoveNotification, setItem);
}

void MZRPreferenceManager::setItemWillAddItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                              const pal::Ref<MZRPreferenceItem>& item) {
  // The item has no page link yet, so the page is passed along in the notification's dictionary.
  postItemNotification(kMZRPreferenceManagerPreferenceItemWillAddNotification, setItem, item);
}

void MZRPreferenceManager::setItemDidAddItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                             const pal::Ref<MZRPreferenceItem>& item) {
  postItemNotification(kMZRPreferenceManagerPreferenceItemDidAddNotification, setItem, item);
}

void MZRPreferenceManager::setItemWillRemoveItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                                 const pal::Ref<MZRPreferenceItem>& item) {
  postItemNotification(kMZRPreferenceManagerPreferenceItemWillRemoveNotification, setItem, item);
}

void MZRPreferenceManager::setItemDidRemoveItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                                const pal::Ref<MZRPreferenceItem>& item) {
  postItemNotification(kMZRPreferenceManagerPreferenceItemDidRemoveNotification, setItem, item);
}

void MZRPreferenceManager::postSetItemNotification(const char* name,
                                                   const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // Passing the manager as the posting object lets observers tell one preferences window from
  // another. shared_from_this needs the manager to be owned by a shared pointer, as make arranges.
  pal::NotificationCenter::defaultCenter().post(
      name, shared_from_this(),
      pal::Dictionary{{kMZRPreferenceManagerNotificationKeyPreferenceSetItem, setItem}});
}

void MZRPreferenceManager::postItemNotification(const char* name,
                                                const pal::Ref<MZRPreferenceItemSet>& setItem,
                                                const pal::Ref<MZRPreferenceItem>& item) {
  pal::NotificationCenter::defaultCenter().post(
      name, shared_from_this(),
      pal::Dictionary{{kMZRPreferenceManagerNotificationKeyPreferenceSetItem, setItem},
                      {kMZRPreferenceManagerNotificationKeyPreferenceItem, item}});
}
