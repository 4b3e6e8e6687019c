#pragma once
// MZRNavigationExpandableItemView: a list cell that grows and shrinks its table row on a click; it may
// collapse the other expandable cells of its page (monopolizeExpand) and reports to a delegate. Its
// "expanded" key is observable.

#include <cstdint>
#include <vector>

#include "KVPView/Navigation/MZRNavigationCascadeItemView.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewDelegate.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewOwner.h"
#include "pal/ui/TableView.h"

class MZRNavigationExpandableItemView : public MZRNavigationCascadeItemView {
 public:
  explicit MZRNavigationExpandableItemView(pal::Rect frame = {}) : MZRNavigationCascadeItemView(frame) {}

  bool collapsable() const { return collapsable_; }
  void setCollapsable(bool value) { collapsable_ = value; }
  bool monopolizeExpand() const { return monopolizeExpand_; }
  void setMonopolizeExpand(bool value) { monopolizeExpand_ = value; }
  bool toggleCollapsable() const { return toggleCollapsable_; }
  void setToggleCollapsable(bool value) { toggleCollapsable_ = value; }
  bool isExpanded() const { return expanded_; }
  // A change is stored and re-measures the cell's row in its table.
  virtual void setExpanded(bool expanded);
  std::int64_t expandedHeight() const { return expandedHeight_; }
  void setExpandedHeight(std::int64_t height) { expandedHeight_ = height; }
  std::int64_t collapsedHeight() const { return collapsedHeight_; }
  void setCollapsedHeight(std::int64_t height) { collapsedHeight_ = height; }
  // Held weakly.
  void setOwner(pal::Weak<MZRNavigationExpandableItemViewOwner> owner) { owner_ = std::move(owner); }
  pal::Ref<MZRNavigationExpandableItemViewOwner> owner() const { return owner_.lock(); }
  void setDelegate(pal::Weak<MZRNavigationExpandableItemViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  pal::Ref<MZRNavigationExpandableItemViewDelegate> delegate() const { return delegate_.lock(); }

  void toggleExpand();
  void expand();
  // Only a collapsable cell collapses.
  void collapse();
  virtual void willExpand();
  virtual void didExpand();
  virtual void willCollapse();
  virtual void didCollapse();

  // The nearest enclosing table, or nullptr.
  pal::TableView* tableView() const;
  // The owner's answer, or nothing without an owner.
  std::vector<pal::Ref<MZRNavigationExpandableItemView>> brotherExpandableItemViews();

  // A press on the cell's labels or bare background is the cell's own (it folds or unfolds the cell); the
  // controls in it (buttons, sliders, check boxes) keep theirs.
  pal::View* hitTest(pal::Point pointInSuperview) override;
  // Waits for the release and toggles when it lies inside the cell; the base is not called.
  void mouseDown(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;

  pal::Value valueForKey(std::string_view key) const override;

  std::string className() const override { return "MZRNavigationExpandableItemView"; }

 private:
  bool collapsable_ = true;
  bool monopolizeExpand_ = false;
  bool toggleCollapsable_ = false;
  bool expanded_ = false;
  pal::Weak<MZRNavigationExpandableItemViewOwner> owner_;
  pal::Weak<MZRNavigationExpandableItemViewDelegate> delegate_;
  std::int64_t expandedHeight_ = 64;
  std::int64_t collapsedHeight_ = 32;
};
