#pragma once
// KVPPlayerAudioDiscView: the picture of the audio-only scene, drawn turned about its centre by an angle,
// so that the scene can keep it turning. Main thread only.

#include "pal/ui/Image.h"
#include "pal/ui/View.h"

class KVPPlayerAudioDiscView : public pal::View {
 public:
  explicit KVPPlayerAudioDiscView(pal::Rect frame = {}) : pal::View(frame) {}

  const pal::Ref<pal::Image>& image() const { return image_; }
  void setImage(pal::Ref<pal::Image> image);
  // Radians.
  double rotation() const { return rotation_; }
  void setRotation(double radians);

  // The image fitted into the bounds with its aspect kept, turned about the centre of the bounds.
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "KVPPlayerAudioDiscView"; }

 private:
  pal::Ref<pal::Image> image_;
  double rotation_ = 0;
};
