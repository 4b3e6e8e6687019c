#pragma once
// MZRNavigationBarContainerView: the layer-hosting view of a navigation bar that holds the title layers
// and the right bar views.

#include "pal/ui/View.h"

class MZRNavigationBarContainerView : public pal::View {
 public:
  explicit MZRNavigationBarContainerView(pal::Rect frame = {});

  std::string className() const override { return "MZRNavigationBarContainerView"; }
};
