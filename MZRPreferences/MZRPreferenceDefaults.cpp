/*
 * Fills the pages of a preferences window the first time it is shown, then answers the window
 * controller's questions about them. Showing goes through awakeDefaultsIfNeeded(), which runs the
 * subclass's loadDefaults() and lists the pages in the toolbar before the window appears. The
 * classes that validFilterPreferenceClasses() lets through can be given to
 * confirmPreferenceWithClasses(), which puts the items they make on a page. The controller's
 * callbacks find their page by identifier in the manager, so a page has to be there before it can
 * be drawn or selected.
 */
#include "MZRPreferences/MZRPreferenceDefaults.h"

#include "MZRPreferences/MZRPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceItemClass.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"

MZRPreferenceDefaults::MZRPreferenceDefaults(pal::Ref<MZRPreferencesWindowController> controller,
                                             const std::string& managerIdentifier)
    : preferenceManager_(MZRPreferenceManager::make(managerIdentifier)),
      preferenceWindowController_(std::move(controller)) {}

void MZRPreferenceDefaults::loadDefaults() {
  throw pal::InternalInconsistencyException("Sub classes MUST overridden this method.");
}

bool MZRPreferenceDefaults::canAcceptEvent(const pal::Event&) {
  return false;
}

void MZRPreferenceDefaults::showPreferenceWindow(const pal::Ref<pal::Object>&) {
  awakeDefaultsIfNeeded();
  preferenceWindowController_->showWindow(shared_from_this());
}

std::size_t MZRPreferenceDefaults::numberOfPreferenceItemSet() const {
  return preferenceManager_->allSetItems().size();
}

pal::Ref<MZRPreferenceItemSet> MZRPreferenceDefaults::preferenceItemSetAtIndex(std::size_t index) const {
  const auto& pages = preferenceManager_->allSetItems();
  return index < pages.size() ? pages[index] : nullptr;
}

// No value means there is no data source, or that it has been destroyed, as it is held weakly; an
// empty list means that none of its classes qualified. The local pointer keeps the source alive
// during the loop.
std::optional<std::vector<pal::Class*>> MZRPreferenceDefaults::validFilterPreferenceClasses() {
  auto dataSource = this->dataSource();
  if (!dataSource) {
    return std::nullopt;
  }
  const pal::Class* itemClass = MZRPreferenceItem::preferenceItemClass();
  std::vector<pal::Class*> valid;
  for (pal::Class* cls : dataSource->preferenceClassesForDefaults(*this)) {
    if (cls && cls->isSubclassOfClass(itemClass)) {
      valid.push_back(cls);
    }
  }
  return valid;
}

void MZRPreferenceDefaults::confirmPreferenceWithClasses(const std::vector<pal::Class*>& classes,
                                                         const pal::Ref<MZRPreferenceItemSet>& setItem) {
  if (!setItem) {
    return;
  }
  for (pal::Class* cls : classes) {
    // A registered subclass without a descriptor of its own answers as the base class does: no item.
    auto* itemClass = dynamic_cast<MZRPreferenceItemClass*>(cls);
    if (!itemClass) {
      continue;
    }
    // Each class is asked with both the manager's and the page's identifier and may answer null,
    // so the same class list can be offered to several pages. Items are added in the order of the
    // classes.
    if (auto item = itemClass->preferenceItemForManagerIdentifier(preferenceManager_->identifier(),
                                                                  setItem->identifier())) {
      setItem->addPreferenceItem(item);
    }
  }
}

void MZRPreferenceDefaults::awakeDefaultsIfNeeded() {
  if (!didLoad()) {
    innerLoadDefaults();
  }
  // Runs on every show, not just the first, so pages added to the manager later are listed too.
  for (const auto& setItem : preferenceManager_->allSetItems()) {
    preferenceWindowController_->addToolbarItem(setItem->identifier());
  }
}

void MZRPreferenceDefaults::innerLoadDefaults() {
  loadDefaults();
  // Set only after loadDefaults() returns: if it throws, the flag stays clear and the next show
  // tries again.
  flags_ |= kDidLoadFlag;
}

pal::Ref<pal::ToolbarItem> MZRPreferenceDefaults::toolbarItemForPreferenceItemSet(
    const pal::Ref<MZRPreferenceItemSet>& setItem) {
  if (!setItem) {
    return nullptr;
  }
  const pal::Ref<pal::ToolbarItem>& item = setItem->toolbarItem();
  // Changes the page's own item instead of making a new one, so the page must have one.
  // shared_from_this() needs this object to be owned by a shared pointer, as make() arranges.
  item->setTarget(shared_from_this());
  item->setAction(kTestAction);
  return item;
}

void MZRPreferenceDefaults::testAction(const pal::Ref<pal::Object>&) {}

pal::Ref<MZRPreferenceItemSet> MZRPreferenceDefaults::preferenceItemSetForIdentifier(
    const std::string& identifier) const {
  if (identifier.empty()) {
    return nullptr;
  }
  // If two pages share an identifier, the first in the manager's order is found and the other
  // cannot be reached this way.
  for (const auto& setItem : preferenceManager_->allSetItems()) {
    if (setItem->identifier() == identifier) {
      return setItem;
    }
  }
  return nullptr;
}

pal::Ref<pal::ToolbarItem> MZRPreferenceDefaults::toolbarItemForIdentifier(MZRPreferencesWindowController&,
                                                                           const std::string& identifier) {
  return toolbarItemForPreferenceItemSet(preferenceItemSetForIdentifier(identifier));
}

pal::Ref<pal::View> MZRPreferenceDefaults::contentViewForIdentifier(MZRPreferencesWindowController&,
                                                                    const std::string& identifier) {
  auto setItem = preferenceItemSetForIdentifier(identifier);
  return setItem ? setItem->preferenceSetView() : nullptr;
}

bool MZRPreferenceDefaults::selectableForIdentifier(MZRPreferencesWindowController&,
                                                    const std::string& identifier) {
  auto setItem = preferenceItemSetForIdentifier(identifier);
  // A page without items cannot be selected, nor can an unknown identifier.
  return setItem && !setItem->allItems().empty();
}

bool MZRPreferenceDefaults::performToolbarAction(std::string_view action,
                                                 const pal::Ref<pal::Object>& sender) {
  if (action != kTestAction) {
    return false;
  }
  testAction(sender);
  return true;
}
