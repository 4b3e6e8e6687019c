/*
 * Gives an item its equality, its key reads and its link to the page that holds it. The page
 * drives the hooks: didAddToSetItem stores the link and didRemoveFromSetItem clears it. setItem
 * and preferenceDomain read through that link, so their answers change as the item joins or leaves
 * a page. The view methods throw here, so a concrete item has to override preferenceView before a
 * page lays it out.
 */
#include "MZRPreferences/MZRPreferenceItem.h"

#include "MZRPreferences/MZRPreferenceItemClass.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"
#include "MZRPreferences/MZRPreferenceManager.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "pal/foundation/Exception.h"

namespace {
constexpr const char* kMustOverride = "Sub classes MUST overridden this method.";
}

bool MZRPreferenceItem::isEqual(const pal::Object& other) const {
  // An object of another type makes the cast give nullptr and so compares unequal instead of
  // throwing.
  const auto* item = dynamic_cast<const MZRPreferenceItem*>(&other);
  return item && isEqualToPreferenceItem(*item);
}

std::string MZRPreferenceItem::description() const {
  return pal::Object::description() + "<identifier: " + identifier_ + ">" +
         "<viewLoaded: " + std::to_string(viewLoaded() ? 1 : 0) + ">" + "<domain: " + preferenceDomain() +
         ">";
}

pal::Value MZRPreferenceItem::valueForKey(std::string_view key) const {
  if (key == "identifier") {
    return identifier_;
  }
  if (key == "weight") {
    return static_cast<unsigned long long>(weight_);
  }
  if (key == "preferenceDescription") {
    return preferenceDescription_;
  }
  if (key == "preferenceDomain") {
    return preferenceDomain();
  }
  if (key == "setItem") {
    return pal::Value(setItem());
  }
  return pal::Object::valueForKey(key);
}

pal::Ref<pal::View> MZRPreferenceItem::preferenceView() {
  throw pal::InternalInconsistencyException(kMustOverride);
}

bool MZRPreferenceItem::viewAdded() {
  throw pal::InternalInconsistencyException(kMustOverride);
}

std::string MZRPreferenceItem::preferenceDomain() const {
  pal::Ref<MZRPreferenceItemSet> page = setItem();
  if (!page) {
    return identifier_;
  }
  // The name grows from the inside out: item "font" on page "general" gives "general.font", and a
  // manager "app" makes it "app.general.font".
  std::string domain = page->identifier() + "." + identifier_;
  if (pal::Ref<MZRPreferenceManager> manager = page->manager()) {
    domain = manager->identifier() + "." + domain;
  }
  return domain;
}

void MZRPreferenceItem::willAddToSetItem(const pal::Ref<MZRPreferenceItemSet>&) {}

void MZRPreferenceItem::didAddToSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem) {
  // The link is weak because the page already owns the item through its list; a strong one would
  // form a cycle that keeps both alive.
  setItem_ = setItem;
}

void MZRPreferenceItem::willRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>&) {
  if (pal::Ref<pal::View> view = preferenceView()) {
    view->removeFromSuperview();
  }
}

void MZRPreferenceItem::didRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>&) {
  setItem_.reset();
}

MZRPreferenceItemClass* MZRPreferenceItem::preferenceItemClass() {
  return MZRPreferenceItemClass::rootClass();
}

void MZRPreferenceItem::registerSubclasses(pal::Class* cls) {
  (void)MZRPreferenceRouter::registerPreferenceClass(cls);
}
