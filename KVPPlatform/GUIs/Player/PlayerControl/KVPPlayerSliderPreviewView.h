#pragma once
// KVPPlayerSliderPreviewView: the thumbnail card of the progress slider's hover preview: a black,
// rounded card (120 x 90 unless placed otherwise) with the picture at a time above the time's text. Its
// layers change without animation (layers here never animate implicitly).

#include <string>

#include "pal/ui/Image.h"
#include "pal/ui/TextLayer.h"
#include "pal/ui/View.h"

class KVPPlayerSliderPreviewView : public pal::View {
 public:
  static inline const pal::Rect kImageLayerFrame{0, 17, 120, 73};
  static inline const pal::Rect kTitleLayerFrame{0, -3, 120, 20};
  static constexpr double kCornerRadius = 4;
  static constexpr double kTitleFontSize = 13;

  explicit KVPPlayerSliderPreviewView(pal::Rect frame = {0, 0, 120, 90});

  // The picture fills the image layer keeping its aspect (cropping the overflow); nullptr leaves the layer
  // black.
  void setImage(const pal::Ref<pal::Image>& image);
  void setTitle(const std::string& title);

  const pal::Ref<pal::Layer>& imageLayer();
  const pal::Ref<pal::TextLayer>& titleLayer();

  std::string className() const override { return "KVPPlayerSliderPreviewView"; }

 private:
  pal::Ref<pal::Layer> imageLayer_;
  pal::Ref<pal::TextLayer> titleLayer_;
};
