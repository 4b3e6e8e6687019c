#pragma once
// KVPPlayerLoadingView: a plain placeholder view that layouts may use; it draws what a plain view draws.

#include "pal/ui/View.h"

class KVPPlayerLoadingView : public pal::View {
 public:
  explicit KVPPlayerLoadingView(pal::Rect frame = {}) : pal::View(frame) {}
  std::string className() const override { return "KVPPlayerLoadingView"; }
};
