/*
 * Makes the whole list cell work its button. While the button is enabled and visible, hitTest
 * claims presses on the labels, mouseDown arms a flag, and mouseUp sends the button's action.
 * Without such a button, presses go to the base class.
 */
#include "KVPView/Navigation/MZRNavigationCascadeItemView.h"

MZRNavigationCascadeItemView::MZRNavigationCascadeItemView(pal::Rect frame)
    : MZRNavigationListItemView(frame) {}

void MZRNavigationCascadeItemView::setItem(pal::Ref<MZRNavigationListItem> item) {
  MZRNavigationListItemView::setItem(item);
  const pal::Ref<MZRNavigationListItem>& current = this->item();
  // No item, or an item without a value, gives an empty text, so a reused cell keeps nothing of
  // its former item.
  tipsToolTip_ = current && current->valueString() ? *current->valueString() : std::string();
  if (pal::TextField* field = tipsField()) {
    field->setStringValue(tipsToolTip_);
  }
  if (pal::Button* button = cascadeButton()) {
    button->setHidden(!(current && current->contentViewController()));
  }
}

bool MZRNavigationCascadeItemView::isInside(const pal::Event& event) const {
  const pal::Point p = convertPointFromView(event.locationInWindow(), nullptr);
  const pal::Rect b = bounds();
  // The far edges are outside: in a cell 230 wide, x = 229 counts and x = 230 does not.
  return p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
         p.y < b.origin.y + b.size.height;
}

pal::View* MZRNavigationCascadeItemView::hitTest(pal::Point pointInSuperview) {
  pal::View* hit = MZRNavigationListItemView::hitTest(pointInSuperview);
  pal::Button* button = cascadeButton();
  if (hit && hit != this && button && button->isEnabled() && !button->isHidden() &&
      !hit->isDescendantOf(button)) {
    return this;
  }
  return hit;
}

void MZRNavigationCascadeItemView::mouseDown(const pal::Event& event) {
  pal::Button* button = cascadeButton();
  if (button && button->isEnabled() && !button->isHidden()) {
    awaitingMouseUp_ = true;
    return;
  }
  MZRNavigationListItemView::mouseDown(event);
}

void MZRNavigationCascadeItemView::mouseUp(const pal::Event& event) {
  if (!awaitingMouseUp_) {
    MZRNavigationListItemView::mouseUp(event);
    return;
  }
  // Cleared for a release outside too, so an abandoned click cannot affect the next one.
  awaitingMouseUp_ = false;
  pal::Button* button = cascadeButton();
  if (button && isInside(event)) {
    button->sendAction();
  }
}
