#pragma once
// KVPPlaylistContainerView: the playlist page's outer scroll view, holding the header and the grid in one
// band. Wheel events over the grid reach it first: scrolling towards later entries first scrolls the band
// (narrowing the header) and then the grid; scrolling back first returns the grid to its start and then
// the band. Main thread only.

#include "pal/ui/ScrollView.h"

class KVPPlaylistContainerView : public pal::ScrollView {
 public:
  explicit KVPPlaylistContainerView(pal::Rect frame = {}) : pal::ScrollView(frame) {}

  static bool isCompatibleWithResponsiveScrolling() { return true; }

  // The grid's scroll view (held weakly).
  pal::Ref<pal::ScrollView> innerScrollView() const { return innerScrollView_.lock(); }
  void setInnerScrollView(const pal::Ref<pal::ScrollView>& view) { innerScrollView_ = view; }

  // While the window delivers a wheel event, a point over the inner scroll view hits this view.
  pal::View* hitTest(pal::Point pointInSuperview) override;
  void scrollWheel(const pal::Event& event) override;

  std::string className() const override { return "KVPPlaylistContainerView"; }

 private:
  pal::Weak<pal::ScrollView> innerScrollView_;
};
