#pragma once
// MZRMatrixViewDropIndicator: the thin translucent line a matrix view shows where a drop would land; a
// view that fills its bounds with one colour.

#include "pal/ui/Color.h"
#include "pal/ui/View.h"

class MZRMatrixViewDropIndicator : public pal::View {
 public:
  MZRMatrixViewDropIndicator(pal::Rect frame, pal::Color color) : pal::View(frame), color_(color) {}

  const pal::Color& color() const { return color_; }
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "MZRMatrixViewDropIndicator"; }

 private:
  pal::Color color_;
};
