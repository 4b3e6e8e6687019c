#pragma once
// MZRPreferenceManager: the pages of one preferences window, in the order added. It announces every page and
// item change on the default notification centre and the page list through the observable key "allSetItems".
// Main thread only.

#include <string>
#include <vector>

#include "pal/foundation/Object.h"

class MZRPreferenceItem;
class MZRPreferenceItemSet;

class MZRPreferenceManager : public pal::Object {
 public:
  // nullptr for an empty identifier.
  static pal::Ref<MZRPreferenceManager> make(std::string identifier);
  explicit MZRPreferenceManager(std::string identifier) : identifier_(std::move(identifier)) {}

  std::string description() const override;
  std::string className() const override { return "MZRPreferenceManager"; }
  // "allSetItems" (an array of the pages) and "identifier".
  pal::Value valueForKey(std::string_view key) const override;

  // Ignores nullptr and pages that already have a manager.
  void addPreferenceSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  // Ignores nullptr and pages without a manager.
  void removePreferenceSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);

  virtual void willAddSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void didAddSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void willRemoveSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);
  virtual void didRemoveSetItem(const pal::Ref<MZRPreferenceItemSet>& setItem);

  // Called by a page around changes of its items; each posts the matching item notification.
  virtual void setItemWillAddItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                  const pal::Ref<MZRPreferenceItem>& item);
  virtual void setItemDidAddItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                 const pal::Ref<MZRPreferenceItem>& item);
  virtual void setItemWillRemoveItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                     const pal::Ref<MZRPreferenceItem>& item);
  virtual void setItemDidRemoveItem(const pal::Ref<MZRPreferenceItemSet>& setItem,
                                    const pal::Ref<MZRPreferenceItem>& item);

  const std::vector<pal::Ref<MZRPreferenceItemSet>>& allSetItems() const { return setItems_; }
  const std::string& identifier() const { return identifier_; }
  const std::vector<pal::Ref<MZRPreferenceItemSet>>& setItems() const { return setItems_; }
  void setSetItems(std::vector<pal::Ref<MZRPreferenceItemSet>> setItems);

 private:
  pal::Ref<MZRPreferenceManager> self() { return sharedFrom<MZRPreferenceManager>(); }
  void postSetItemNotification(const char* name, const pal::Ref<MZRPreferenceItemSet>& setItem);
  void postItemNotification(const char* name,
                            const pal::Ref<MZRPreferenceItemSet>& setItem,
                            const pal::Ref<MZRPreferenceItem>& item);

  std::string identifier_;
  std::vector<pal::Ref<MZRPreferenceItemSet>> setItems_;
};
