#pragma once
// MZRTrackView: a view that turns raw mouse input into reports for its delegate: presses, releases, taps
// (only once the double-click interval has passed without another press), double clicks, moves, enters,
// exits, and scrolls once their direction has settled. Main thread only.

#include <cstdint>
#include <optional>

#include "KVPView/View/MZRTrackViewDelegate.h"
#include "pal/ui/View.h"

class MZRTrackView : public pal::View {
 public:
  // Bits of trackEventTypeOption.
  enum TrackEventType : long {
    kTrackMouseEvents = 1,
    kTrackInstallsTrackingArea = 2,
    kTrackScrollEvents = 4,
  };
  // Scroll directions.
  enum ScrollDirection : long { kScrollNone = 0, kScrollVertical = 1, kScrollHorizontal = 2 };

  explicit MZRTrackView(pal::Rect frame = {});

  bool notCaptureTheMouseEvent() const { return notCaptureTheMouseEvent_; }
  void setNotCaptureTheMouseEvent(bool value) { notCaptureTheMouseEvent_ = value; }
  bool notCaptureScrollEvent() const { return notCaptureScrollEvent_; }
  void setNotCaptureScrollEvent(bool value) { notCaptureScrollEvent_ = value; }

  MZRTrackViewDelegate* delegate() const;
  // Held weakly: the delegate's owner keeps it.
  void setDelegate(const std::shared_ptr<MZRTrackViewDelegate>& delegate) { delegate_ = delegate; }

  // Seconds since the reference date (1 January 2001, UTC) of the last reported scroll; 0 before one.
  double lastScrollTime() const { return lastScrollTime_; }
  void setLastScrollTime(double time) { lastScrollTime_ = time; }

  // Options of the view's own tracking area; used from the next updateTrackingAreas.
  unsigned trackingOption() const { return trackingOption_; }
  void setTrackingOption(unsigned options) { trackingOption_ = options; }
  long trackEventTypeOption() const { return trackEventTypeOption_; }
  // Without kTrackInstallsTrackingArea an installed area is taken off the view (the field keeps it).
  void setTrackEventTypeOption(long bits);

  const pal::Ref<pal::TrackingArea>& trackingArea() const { return trackingArea_; }
  void setTrackingArea(pal::Ref<pal::TrackingArea> area) { trackingArea_ = std::move(area); }
  // The last press, drag or reported tap.
  const std::optional<pal::Event>& lastEvent() const { return lastEvent_; }
  void setLastEvent(std::optional<pal::Event> event) { lastEvent_ = std::move(event); }
  long scrollDirection() const { return scrollDirection_; }
  void setScrollDirection(long direction) { scrollDirection_ = direction; }
  long scrollVerticalCount() const { return scrollVerticalCount_; }
  void setScrollVerticalCount(long count) { scrollVerticalCount_ = count; }
  long scrollHorizontalcount() const { return scrollHorizontalcount_; }
  void setScrollHorizontalcount(long count) { scrollHorizontalcount_ = count; }

  void updateTrackingAreas() override;
  void mouseDown(const pal::Event& event) override;
  void mouseDragged(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  void mouseEntered(const pal::Event& event) override;
  void mouseExited(const pal::Event& event) override;
  void mouseMoved(const pal::Event& event) override;
  void scrollWheel(const pal::Event& event) override;

  std::string className() const override { return "MZRTrackView"; }

  static constexpr unsigned kDefaultTrackingOption = 67;
  static constexpr long kDefaultTrackEventTypeOption = 3;

 private:
  bool tracksMouseEvents() const { return (trackEventTypeOption_ & kTrackMouseEvents) != 0; }
  // The delegate when it implements the operation, else nullptr.
  MZRTrackViewDelegate* delegateFor(MZRTrackViewDelegate::Operation operation) const;
  bool scrollIsActive() const;
  void scheduleTapCheck(const pal::Event& mouseUp);

  bool notCaptureTheMouseEvent_ = false;
  bool notCaptureScrollEvent_ = false;
  std::weak_ptr<MZRTrackViewDelegate> delegate_;
  double lastScrollTime_ = 0;
  unsigned trackingOption_ = kDefaultTrackingOption;
  long trackEventTypeOption_ = kDefaultTrackEventTypeOption;
  pal::Ref<pal::TrackingArea> trackingArea_;
  std::optional<pal::Event> lastEvent_;
  std::uint64_t pressesAndDrags_ = 0;  // presses and drags seen, so a tap check can tell none came since
  long scrollDirection_ = kScrollNone;
  long scrollVerticalCount_ = 0;
  long scrollHorizontalcount_ = 0;
};
