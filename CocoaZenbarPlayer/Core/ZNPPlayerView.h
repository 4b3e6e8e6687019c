#pragma once
// ZNPPlayerView: the view a player draws into. It holds one content view (the engine's drawing view) and
// keeps it covering the whole view.

#include "pal/ui/View.h"

class ZNPPlayerView : public pal::View {
 public:
  explicit ZNPPlayerView(pal::Rect frame = {}) : pal::View(frame) {}

  const pal::Ref<pal::View>& contentView() const { return contentView_; }
  // Replaces the current content view (the same view again does nothing; null only removes it).
  void setContentView(const pal::Ref<pal::View>& view);

  // Resizes the view, then gives the content view the frame (0, 0, size).
  void setFrameSize(pal::Size size) override;

 private:
  pal::Ref<pal::View> contentView_;
};
