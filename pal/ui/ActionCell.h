#pragma once
// pal::ActionCell: a cell whose tracking ends in an action (buttons, sliders): it carries a tag and asks
// its control to send the control's action.

#include "pal/ui/Cell.h"

namespace pal {

class ActionCell : public Cell {
 public:
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Has the control view send its action; false when the cell has no control or the action went nowhere.
  bool sendActionFromControl() const;

  std::string className() const override { return "pal::ActionCell"; }

 private:
  int tag_ = 0;
};

}  // namespace pal
