#pragma once
// MZRPreferenceItemSet: one page of the preferences window and its toolbar button. It keeps its items in
// descending weight, tells them and its manager around every change, and stacks the item views on its
// flipped page view from the top. Main thread only.

#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/ToolbarItem.h"
#include "pal/ui/View.h"

class MZRPreferenceItem;
class MZRPreferenceManager;

class MZRPreferenceItemSet : public pal::Object {
 public:
  explicit MZRPreferenceItemSet(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string description() const override;
  std::string className() const override { return "MZRPreferenceItemSet"; }
  pal::Value valueForKey(std::string_view key) const override;

  // Ignores nullptr and items that already belong to a page.
  void addPreferenceItem(const pal::Ref<MZRPreferenceItem>& item);
  // Ignores nullptr and items that belong to no page; removes every entry equal to the item.
  void removePreferenceItem(const pal::Ref<MZRPreferenceItem>& item);
  // A hook for pages that keep values; nothing calls it.
  virtual void synchronize() {}

  virtual void willAddItem(const pal::Ref<MZRPreferenceItem>& item);
  virtual void didAddItem(const pal::Ref<MZRPreferenceItem>& item);
  virtual void willRemoveItem(const pal::Ref<MZRPreferenceItem>& item);
  virtual void didRemoveItem(const pal::Ref<MZRPreferenceItem>& item);

  virtual void willAddToManager(const pal::Ref<MZRPreferenceManager>&) {}
  virtual void didAddToManager(const pal::Ref<MZRPreferenceManager>& manager) { manager_ = manager; }
  virtual void willRemoveFromManager(const pal::Ref<MZRPreferenceManager>&) {}
  virtual void didRemoveFromManager(const pal::Ref<MZRPreferenceManager>&) { manager_.reset(); }

  // Stacks the item views on the page view from the top and sizes the page view to them.
  void layout();
  virtual void willLayoutPreferenceItem(const pal::Ref<MZRPreferenceItem>&, pal::View&, long, double) {}
  // Puts the item's view at the offset, keeping its x and size.
  virtual void layoutPreferenceItem(const pal::Ref<MZRPreferenceItem>& item,
                                    pal::View& view,
                                    long index,
                                    double offsetY);
  virtual void didLayoutPreferenceItem(const pal::Ref<MZRPreferenceItem>&, pal::View&, long, double) {}

  const std::vector<pal::Ref<MZRPreferenceItem>>& allItems() const { return items_; }
  const std::vector<pal::Ref<MZRPreferenceItem>>& items() const { return items_; }
  void setItems(std::vector<pal::Ref<MZRPreferenceItem>> items) { items_ = std::move(items); }

  // Made on first read: identifier, label and palette label all the page identifier.
  const pal::Ref<pal::ToolbarItem>& toolbarItem();
  void setToolbarItem(pal::Ref<pal::ToolbarItem> item) { toolbarItem_ = std::move(item); }
  // Made on first read as a flipped container with a zero frame and laid out once.
  const pal::Ref<pal::View>& preferenceSetView();
  void setPreferenceSetView(pal::Ref<pal::View> view) { preferenceSetView_ = std::move(view); }

  const std::string& identifier() const { return identifier_; }
  pal::Ref<MZRPreferenceManager> manager() const { return manager_.lock(); }

 private:
  pal::Ref<MZRPreferenceItemSet> self() { return sharedFrom<MZRPreferenceItemSet>(); }

  std::string identifier_;
  pal::Weak<MZRPreferenceManager> manager_;
  pal::Ref<pal::ToolbarItem> toolbarItem_;
  pal::Ref<pal::View> preferenceSetView_;
  std::vector<pal::Ref<MZRPreferenceItem>> items_;
};
