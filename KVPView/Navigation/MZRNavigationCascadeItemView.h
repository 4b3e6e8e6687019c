#pragma once
// MZRNavigationCascadeItemView: a list cell with a value text (tips field) and a push button; a click
// anywhere in the cell that is released inside it works the button.

#include "KVPView/Navigation/MZRNavigationListItemView.h"
#include "pal/ui/Button.h"
#include "pal/ui/TextField.h"

class MZRNavigationCascadeItemView : public MZRNavigationListItemView {
 public:
  explicit MZRNavigationCascadeItemView(pal::Rect frame = {});

  // Outlets into the cell's own subviews (the cell's tree owns them).
  pal::TextField* tipsField() const { return tipsField_.lock().get(); }
  void setTipsField(const pal::Ref<pal::TextField>& field) { tipsField_ = field; }
  pal::Button* cascadeButton() const { return cascadeButton_.lock().get(); }
  void setCascadeButton(const pal::Ref<pal::Button>& button) { cascadeButton_ = button; }
  // The tool tip of the tips field (the item's value string).
  const std::string& tipsToolTip() const { return tipsToolTip_; }

  // The base's work, then the value string in the tips field; the button shows only for an item that
  // opens a page.
  void setItem(pal::Ref<MZRNavigationListItem> item) override;
  // With a working button the cell waits for the release; otherwise the press goes to the base.
  void mouseDown(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  // While the button works, a press on the title or the value text is the cell's own (the labels would
  // otherwise take it and the row would not open); the button keeps its presses.
  pal::View* hitTest(pal::Point pointInSuperview) override;

  std::string className() const override { return "MZRNavigationCascadeItemView"; }

 protected:
  // Whether the event's location lies inside the cell's bounds.
  bool isInside(const pal::Event& event) const;
  bool awaitingMouseUp_ = false;

 private:
  pal::Weak<pal::TextField> tipsField_;
  pal::Weak<pal::Button> cascadeButton_;
  std::string tipsToolTip_;
};
