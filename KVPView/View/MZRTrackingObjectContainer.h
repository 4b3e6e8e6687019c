#pragma once
// MZRTrackingObjectContainer: a view with one tracking area over its bounds that, on every mouse enter,
// move and exit, tells each nested tracking object (depth first) whether the mouse is over its visible
// part. Main thread only.

#include "pal/ui/View.h"

class MZRTrackingObjectContainer : public pal::View {
 public:
  // Uses defaultTrackingOptions(); a subclass with another default passes its own to the second form.
  explicit MZRTrackingObjectContainer(pal::Rect frame = {});
  MZRTrackingObjectContainer(pal::Rect frame, unsigned trackingOptions);

  // Entered and exited, moved, active in the key window.
  static constexpr unsigned defaultTrackingOptions() { return 35; }

  unsigned trackingOptions() const { return trackingOptions_; }
  // Used from the next updateTrackingAreas.
  void setTrackingOptions(unsigned options) { trackingOptions_ = options; }
  const pal::Ref<pal::TrackingArea>& trackingArea() const { return trackingArea_; }
  void setTrackingArea(pal::Ref<pal::TrackingArea> area) { trackingArea_ = std::move(area); }

  void updateTrackingAreas() override;
  // Tells every tracking object below view whether the event's location lies in its visible part.
  void dispatchMouseEvent(const pal::Event& event, pal::View* view);

  void mouseEntered(const pal::Event& event) override;
  void mouseExited(const pal::Event& event) override;
  void mouseMoved(const pal::Event& event) override;

  std::string className() const override { return "MZRTrackingObjectContainer"; }

 private:
  unsigned trackingOptions_;
  pal::Ref<pal::TrackingArea> trackingArea_;
};
