#pragma once
// pal::ProgressIndicator: a bar that shows how far a task has gone: a value within a range (0 to 100 by
// default). Only the determinate bar style is drawn; an indeterminate bar shows nothing here.

#include "pal/ui/View.h"

namespace pal {

class ProgressIndicator : public View {
 public:
  explicit ProgressIndicator(Rect frame = {});

  double minValue() const { return minValue_; }
  void setMinValue(double value);
  double maxValue() const { return maxValue_; }
  void setMaxValue(double value);
  double doubleValue() const { return doubleValue_; }
  void setDoubleValue(double value);
  void incrementBy(double delta) { setDoubleValue(doubleValue_ + delta); }
  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool indeterminate);

  // A determinate bar: a rounded light track over the bounds and the done part from the left.
  void drawRect(Rect dirtyRect) override;

  std::string className() const override { return "pal::ProgressIndicator"; }

 private:
  double minValue_ = 0;
  double maxValue_ = 100;
  double doubleValue_ = 0;
  bool indeterminate_ = true;
};

}  // namespace pal
