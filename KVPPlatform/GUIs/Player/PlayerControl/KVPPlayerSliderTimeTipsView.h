#pragma once
// KVPPlayerSliderTimeTipsView: the time tip of the progress slider's hover preview: a black, rounded
// label whose text stays centred vertically whatever its height.

#include <string>

#include "pal/ui/TextLayer.h"
#include "pal/ui/View.h"

class KVPPlayerSliderTimeTipsView : public pal::View {
 public:
  static inline const pal::Rect kTitleLayerFrame{0, -3, 62, 20};
  static constexpr double kCornerRadius = 4;
  static constexpr double kTitleFontSize = 13;

  explicit KVPPlayerSliderTimeTipsView(pal::Rect frame = {0, 0, 62, 22});

  // Sets the text and places its layer across the view's width, as high as the text, centred vertically.
  void setTitle(const std::string& title);
  const pal::Ref<pal::TextLayer>& titleLayer();

  // A title layer of the preview: white centred text in the system font of 13 points on black.
  static pal::Ref<pal::TextLayer> makeTitleLayer(pal::Rect frame);

  std::string className() const override { return "KVPPlayerSliderTimeTipsView"; }

 private:
  pal::Ref<pal::TextLayer> titleLayer_;
};
