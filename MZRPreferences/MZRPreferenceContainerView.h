#pragma once
// MZRPreferenceContainerView: the view of a preferences page. It is flipped, so the page's item views stack
// downwards from its top.

#include "pal/ui/View.h"

class MZRPreferenceContainerView : public pal::View {
 public:
  using pal::View::View;
  bool isFlipped() const override { return true; }
  std::string className() const override { return "MZRPreferenceContainerView"; }
};
