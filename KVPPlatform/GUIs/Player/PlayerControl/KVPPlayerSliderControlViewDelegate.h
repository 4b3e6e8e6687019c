#pragma once
// KVPPlayerSliderControlViewDelegate: what the progress slider view reports about the user's work on it.
// Times are milliseconds.

#include "pal/ui/Event.h"

class KVPPlayerSliderControlView;

class KVPPlayerSliderControlViewDelegate {
 public:
  virtual ~KVPPlayerSliderControlViewDelegate() = default;

  // A press on the slider.
  virtual void beginSeekToTime(KVPPlayerSliderControlView& view) = 0;
  // The press, every drag, and the release after a drag.
  virtual void sliderToTime(KVPPlayerSliderControlView& view, double time) = 0;
  // The release.
  virtual void endSeekToTime(KVPPlayerSliderControlView& view) = 0;
  // The pointer moved over the slider, resting over time.
  virtual void hoverAtSliderTime(KVPPlayerSliderControlView& view, double time) = 0;
  // The pointer left the slider.
  virtual void sliderControlViewDidmouserExit(KVPPlayerSliderControlView& view) = 0;
  // A scroll over the slider; direction 1 vertical, 2 horizontal.
  virtual void mouseScrolled(KVPPlayerSliderControlView& view,
                             const pal::Event& event,
                             long scrollDirection) = 0;
};
