/*
 * Keeps the items of a page sorted by weight and stacks their views in one column. A change runs
 * in a fixed order: detach a loaded view, call the will step, edit the list, call the did step.
 * Each step tells the item first and then the manager, if the page has one. The item's did hooks
 * set and clear its page link, which adding and removing test before they act. Neither of them
 * calls layout, so the column is restacked only when layout runs again.
 */
#include "MZRPreferences/MZRPreferenceItemSet.h"

#include <algorithm>

#include "MZRPreferences/MZRPreferenceContainerView.h"
#include "MZRPreferences/MZRPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceManager.h"

namespace {

// The view of an item whose view exists, or nullptr; never makes the view load.
pal::Ref<pal::View> loadedViewOf(MZRPreferenceItem& item) {
  return item.viewLoaded() ? item.preferenceView() : nullptr;
}

}  // namespace

std::string MZRPreferenceItemSet::description() const {
  std::string text = pal::Object::description() + "\n";
  for (const auto& item : items_) {
    text += "---- " + item->description();
  }
  return text;
}

pal::Value MZRPreferenceItemSet::valueForKey(std::string_view key) const {
  if (key == "identifier") {
    return identifier_;
  }
  if (key == "allItems" || key == "items") {
    pal::Array array;
    for (const auto& item : items_) {
      array.emplace_back(item);
    }
    return array;
  }
  return pal::Object::valueForKey(key);
}

void MZRPreferenceItemSet::addPreferenceItem(const pal::Ref<MZRPreferenceItem>& item) {
  if (!item || item->setItem()) {
    return;
  }
  // The item may arrive with a view that still sits in another superview, so it is detached before
  // the page takes the item.
  if (pal::Ref<pal::View> view = loadedViewOf(*item); view && view->superview()) {
    view->removeFromSuperview();
  }
  willAddItem(item);
  // Finds the first strictly lighter item, so equal weights keep the order of adding: a new 5 put
  // into 10, 5, 1 lands between the old 5 and the 1. When nothing is lighter, the item goes to the
  // end.
  auto place = std::find_if(items_.begin(), items_.end(), [&](const pal::Ref<MZRPreferenceItem>& other) {
    return other->weight() < item->weight();
  });
  items_.insert(place, item);
  didAddItem(item);
}

void MZRPreferenceItemSet::removePreferenceItem(const pal::Ref<MZRPreferenceItem>& item) {
  if (!item || !item->setItem()) {
    return;
  }
  if (pal::Ref<pal::View> view = loadedViewOf(*item); view && view->superview()) {
    view->removeFromSuperview();
  }
  willRemoveItem(item);
  std::erase_if(items_, [&](const pal::Ref<MZRPreferenceItem>& other) { return other->isEqual(*item); });
  didRemoveItem(item);
}

void MZRPreferenceItemSet::willAddItem(const pal::Ref<MZRPreferenceItem>& item) {
  item->willAddToSetItem(self());
  if (auto manager = this->manager()) {
    manager->setItemWillAddItem(self(), item);
  }
}

void MZRPreferenceItemSet::didAddItem(const pal::Ref<MZRPreferenceItem>& item) {
  // The item gets its page link before the manager posts, so observers of the did-add notification
  // can already read the full preferenceDomain.
  item->didAddToSetItem(self());
  if (auto manager = this->manager()) {
    manager->setItemDidAddItem(self(), item);
  }
}

void MZRPreferenceItemSet::willRemoveItem(const pal::Ref<MZRPreferenceItem>& item) {
  // The page link is still set during this step, so observers can read the item's full domain
  // here; by the did step it has shrunk to the bare identifier.
  item->willRemoveFromSetItem(self());
  if (auto manager = this->manager()) {
    manager->setItemWillRemoveItem(self(), item);
  }
}

void MZRPreferenceItemSet::didRemoveItem(const pal::Ref<MZRPreferenceItem>& item) {
  item->didRemoveFromSetItem(self());
  if (auto manager = this->manager()) {
    manager->setItemDidRemoveItem(self(), item);
  }
}

// The page view must exist before this runs, since it is dereferenced at once; preferenceSetView
// stores the view first and then calls here.
void MZRPreferenceItemSet::layout() {
  pal::View& pageView = *preferenceSetView_;
  double offsetY = 0;
  double widest = 0;
  long index = 0;
  // A copy: the hooks are free to change the page.
  const std::vector<pal::Ref<MZRPreferenceItem>> items = items_;
  for (const auto& item : items) {
    pal::Ref<pal::View> view = item->preferenceView();
    // An item without a view takes up neither space nor an index.
    if (!view) {
      continue;
    }
    view->setAutoresizingMask(0);
    if (view->superview() != &pageView) {
      pageView.addSubview(view);
    }
    willLayoutPreferenceItem(item, pageView, index, offsetY);
    layoutPreferenceItem(item, pageView, index, offsetY);
    didLayoutPreferenceItem(item, pageView, index, offsetY);
    // The frame is read after the hooks, so a hook that moves or resizes the view also shifts the
    // items below it. Views 30 and 50 high end at 30 and 80, which makes the page 80 high.
    pal::Rect frame = view->frame();
    offsetY = frame.origin.y + frame.size.height;
    widest = std::max(widest, frame.origin.x + frame.size.width);
    ++index;
  }
  pageView.setFrame(pal::Rect(0, 0, widest, offsetY));
}

void MZRPreferenceItemSet::layoutPreferenceItem(const pal::Ref<MZRPreferenceItem>& item,
                                                pal::View&,
                                                long,
                                                double offsetY) {
  // The view is fetched from the item because the view argument is the page view, not the item's
  // own.
  pal::Ref<pal::View> view = item->preferenceView();
  if (!view) {
    return;
  }
  view->setFrameOrigin(pal::Point{view->frame().origin.x, offsetY});
}

const pal::Ref<pal::ToolbarItem>& MZRPreferenceItemSet::toolbarItem() {
  if (!toolbarItem_) {
    toolbarItem_ = std::make_shared<pal::ToolbarItem>(identifier_);
    toolbarItem_->setLabel(identifier_);
    toolbarItem_->setPaletteLabel(identifier_);
  }
  return toolbarItem_;
}

const pal::Ref<pal::View>& MZRPreferenceItemSet::preferenceSetView() {
  if (!preferenceSetView_) {
    preferenceSetView_ = std::make_shared<MZRPreferenceContainerView>(pal::Rect());
    layout();
  }
  return preferenceSetView_;
}
