#pragma once
// MZRFlippedView: a plain view whose coordinates run from the top left.

#include "pal/ui/View.h"

class MZRFlippedView : public pal::View {
 public:
  using pal::View::View;
  bool isFlipped() const override { return true; }
  std::string className() const override { return "MZRFlippedView"; }
};
