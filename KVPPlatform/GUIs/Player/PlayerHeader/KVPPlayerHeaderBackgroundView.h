#pragma once
// KVPPlayerHeaderBackgroundView: the title bar's background, a coloured view whose fill is an image
// repeated from its bottom-left corner (a pattern colour) when it has one. It is the window's title area.

#include "KVPView/View/MZRColoredView.h"
#include "pal/ui/Image.h"

class KVPPlayerHeaderBackgroundView : public MZRColoredView {
 public:
  explicit KVPPlayerHeaderBackgroundView(pal::Rect frame = {}) : MZRColoredView(frame) {}

  const pal::Ref<pal::Image>& patternImage() const { return patternImage_; }
  // nullptr leaves only the background colour.
  void setPatternImage(pal::Ref<pal::Image> image);

  // The coloured view's layer, with the pattern tiled over the bounds as its contents.
  void updateLayer() override;
  // The title bar is the window's title area: a drag on it moves the window.
  bool mouseDownCanMoveWindow() const override { return true; }

  std::string className() const override { return "KVPPlayerHeaderBackgroundView"; }

 private:
  pal::Ref<pal::Image> patternImage_;
};
