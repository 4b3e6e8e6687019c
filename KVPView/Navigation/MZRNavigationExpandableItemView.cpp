/*
 * Folds and unfolds a table cell on a click released inside it. mouseUp calls toggleExpand, which
 * goes through expand or collapse, and these put the delegate's will and did calls around
 * setExpanded. setExpanded itself changes the flag, announces the "expanded" key and has the table
 * measure the row again, so calling it directly bypasses the delegate.
 */
#include "KVPView/Navigation/MZRNavigationExpandableItemView.h"

#include "pal/ui/TextField.h"

void MZRNavigationExpandableItemView::setExpanded(bool expanded) {
  if (expanded == expanded_) {
    return;
  }
  changeValueForKey("expanded", [&] { expanded_ = expanded; });
  if (pal::TableView* table = tableView()) {
    const std::int64_t row = table->rowForView(this);
    // A negative row means the table has no row for this cell, so there is nothing to measure.
    if (row >= 0) {
      table->noteHeightOfRowsWithIndexesChanged(pal::IndexSet(static_cast<std::size_t>(row)));
    }
  }
}

void MZRNavigationExpandableItemView::toggleExpand() {
  if (!expanded_) {
    expand();
    if (monopolizeExpand_) {
      for (const auto& brother : brotherExpandableItemViews()) {
        // The owner's list may contain this cell, which must not fold again right after opening.
        if (brother && brother.get() != this) {
          brother->collapse();
        }
      }
    }
  } else if (toggleCollapsable_) {
    // toggleCollapsable_ starts as false, so by default a second click leaves an open cell open.
    collapse();
  }
}

void MZRNavigationExpandableItemView::expand() {
  willExpand();
  setExpanded(true);
  didExpand();
}

void MZRNavigationExpandableItemView::collapse() {
  if (!collapsable_) {
    return;
  }
  // The delegate hears both calls even if the cell is already folded, since only setExpanded
  // checks for a change.
  willCollapse();
  setExpanded(false);
  didCollapse();
}

void MZRNavigationExpandableItemView::willExpand() {
  if (auto d = delegate()) {
    d->viewWillExpand(*this);
  }
}

void MZRNavigationExpandableItemView::didExpand() {
  if (auto d = delegate()) {
    d->viewDidExpand(*this);
  }
}

void MZRNavigationExpandableItemView::willCollapse() {
  if (auto d = delegate()) {
    d->viewWillCollapse(*this);
  }
}

void MZRNavigationExpandableItemView::didCollapse() {
  if (auto d = delegate()) {
    d->viewDidCollapse(*this);
  }
}

pal::TableView* MZRNavigationExpandableItemView::tableView() const {
  for (pal::View* v = superview(); v; v = v->superview()) {
    if (auto* table = dynamic_cast<pal::TableView*>(v)) {
      return table;
    }
  }
  return nullptr;
}

std::vector<pal::Ref<MZRNavigationExpandableItemView>>
MZRNavigationExpandableItemView::brotherExpandableItemViews() {
  if (auto o = owner()) {
    return o->brotherExpandableItemViewsForItemView(*this);
  }
  return {};
}

pal::View* MZRNavigationExpandableItemView::hitTest(pal::Point pointInSuperview) {
  // Past the cascade cell's rule, which would also take the presses of the controls other than its button.
  pal::View* hit = MZRNavigationListItemView::hitTest(pointInSuperview);
  if (!hit || hit == this) {
    return hit;
  }
  // Climbs from the hit view to the cell. A control on the way keeps the press, but a text field,
  // though a control, counts as a label.
  for (pal::View* view = hit; view && view != this; view = view->superview()) {
    if (dynamic_cast<pal::Control*>(view) && !dynamic_cast<pal::TextField*>(view)) {
      return hit;
    }
  }
  return this;
}

void MZRNavigationExpandableItemView::mouseDown(const pal::Event& /*event*/) {
  awaitingMouseUp_ = true;
}

void MZRNavigationExpandableItemView::mouseUp(const pal::Event& event) {
  if (!awaitingMouseUp_) {
    return;
  }
  awaitingMouseUp_ = false;
  if (isInside(event)) {
    toggleExpand();
  }
}

pal::Value MZRNavigationExpandableItemView::valueForKey(std::string_view key) const {
  if (key == "expanded") {
    return expanded_;
  }
  return MZRNavigationCascadeItemView::valueForKey(key);
}
