#include "KVPView/View/MZRTrackView.h"

#include <chrono>
#include <cmath>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/ui/Window.h"

namespace {

using Operation = MZRTrackViewDelegate::Operation;

// Seconds between the Unix epoch and the reference date, 1 January 2001 UTC.
constexpr double kReferenceDateOffset = 978307200.0;

double absoluteTimeNow() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kReferenceDateOffset;
}

// Scroll deltas below this are noise; the counts that settle a direction.
constexpr double kMinimumScrollDelta = 5.0;
constexpr long kEventsToSettle = 5;
constexpr long kEventsToSwitch = 10;
constexpr double kPointsPerLine = 10.0;

}  // namespace

MZRTrackView::MZRTrackView(pal::Rect frame) : pal::View(frame) {}

MZRTrackViewDelegate* MZRTrackView::delegate() const {
  return delegate_.lock().get();
}

MZRTrackViewDelegate* MZRTrackView::delegateFor(Operation operation) const {
  MZRTrackViewDelegate* d = delegate();
  return d != nullptr && d->respondsTo(operation) ? d : nullptr;
}

void MZRTrackView::setTrackEventTypeOption(long bits) {
  trackEventTypeOption_ = bits;
  if ((bits & kTrackInstallsTrackingArea) == 0 && trackingArea_) {
    removeTrackingArea(trackingArea_.get());
  }
}

void MZRTrackView::updateTrackingAreas() {
  if (trackingArea_) {
    removeTrackingArea(trackingArea_.get());
  }
  if ((trackEventTypeOption_ & kTrackInstallsTrackingArea) != 0) {
    trackingArea_ = pal::TrackingArea::make(bounds(), trackingOption_, sharedFrom<pal::Responder>());
    addTrackingArea(trackingArea_);
  }
  pal::View::updateTrackingAreas();
}

void MZRTrackView::mouseDown(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseDown(event);
  }
  if (!tracksMouseEvents()) {
    return;
  }
  if (auto* d = delegateFor(Operation::MouseDown)) {
    d->mouseDown(event, *this);
  }
  lastEvent_ = event;
  ++pressesAndDrags_;
}

void MZRTrackView::mouseDragged(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseDragged(event);
  }
  if (tracksMouseEvents()) {
    lastEvent_ = event;
    ++pressesAndDrags_;
  }
}

void MZRTrackView::mouseUp(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseUp(event);
  }
  if (!tracksMouseEvents()) {
    return;
  }
  if (auto* d = delegateFor(Operation::MouseUp)) {
    d->mouseUp(event, *this);
  }
  // Only a release that follows its press directly (no drag in between) is a click.
  if (!lastEvent_ || lastEvent_->type() != pal::EventType::LeftMouseDown) {
    return;
  }
  if (event.clickCount() == 1) {
    if (delegateFor(Operation::MouseTap) != nullptr) {
      scheduleTapCheck(event);
    }
  } else if (event.clickCount() == 2) {
    if (auto* d = delegateFor(Operation::MouseDoubleClick)) {
      d->mouseDoubleClick(event, *this);
    }
  }
}

void MZRTrackView::scheduleTapCheck(const pal::Event& mouseUp) {
  // A tap is a release that no press has followed within the double-click interval, so a double click
  // never also counts as a tap. The check keeps the view alive until it has run. Whether a press came is
  // counted, not read from timestamps: the desktop's are whole milliseconds, and a quick click's press
  // and release often share one, which made the release no later than its own press and lost the tap.
  auto self = sharedFrom<MZRTrackView>();
  const auto interval = std::chrono::duration_cast<pal::Clock::Duration>(
      std::chrono::duration<double>(pal::Event::doubleClickInterval()));
  const std::uint64_t pressesAndDrags = pressesAndDrags_;
  pal::DispatchQueue::main()->asyncAfter(interval, [self, mouseUp, pressesAndDrags] {
    if (self->pressesAndDrags_ == pressesAndDrags) {
      if (auto* d = self->delegateFor(Operation::MouseTap)) {
        d->mouseTap(mouseUp, *self);
      }
      self->lastEvent_ = mouseUp;
    }
  });
}

void MZRTrackView::mouseEntered(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseEntered(event);
  }
  if (!tracksMouseEvents()) {
    return;
  }
  if (auto* d = delegateFor(Operation::MouseEntered)) {
    d->mouseEntered(event, *this);
  }
}

void MZRTrackView::mouseExited(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseExited(event);
  }
  if (!tracksMouseEvents()) {
    return;
  }
  if (auto* d = delegateFor(Operation::MouseExited)) {
    d->mouseExited(event, *this);
  }
}

void MZRTrackView::mouseMoved(const pal::Event& event) {
  if (notCaptureTheMouseEvent_) {
    pal::View::mouseMoved(event);
  }
  if (!tracksMouseEvents()) {
    return;
  }
  if (auto* d = delegateFor(Operation::MouseMoved)) {
    d->mouseMoved(event, *this);
  }
}

bool MZRTrackView::scrollIsActive() const {
  const pal::Window* w = window();
  if ((trackingOption_ & pal::TrackingActiveInActiveApp) != 0 &&
      (w == nullptr || !w->isApplicationActive())) {
    return false;
  }
  if ((trackingOption_ & pal::TrackingActiveInKeyWindow) != 0 && (w == nullptr || !w->isKeyWindow())) {
    return false;
  }
  return true;
}

void MZRTrackView::scrollWheel(const pal::Event& event) {
  if (notCaptureScrollEvent_) {
    pal::View::scrollWheel(event);
  }
  if ((trackEventTypeOption_ & kTrackScrollEvents) == 0 || !scrollIsActive()) {
    return;
  }
  MZRTrackViewDelegate* d = delegateFor(Operation::MouseScrolled);
  if (d == nullptr) {
    return;
  }
  // A wheel's lines as the points a touchpad gives; each notch is one deliberate step, with no gesture
  // whose direction would have to settle first.
  const bool wheel = !event.hasPreciseScrollingDeltas();
  const double points = wheel ? kPointsPerLine : 1;
  const double dx = std::fabs(event.scrollingDeltaX()) * points;
  const double dy = std::fabs(event.scrollingDeltaY()) * points;
  if (dx == dy) {
    return;
  }
  const long threshold = wheel ? 0 : scrollDirection_ == kScrollNone ? kEventsToSettle : kEventsToSwitch;
  // One axis at a time: its events count towards taking over the direction, and once it holds the
  // direction they are reported and the other axis starts counting afresh.
  const bool vertical = dy > dx;
  if ((vertical ? dy : dx) < kMinimumScrollDelta) {
    return;
  }
  const long direction = vertical ? kScrollVertical : kScrollHorizontal;
  long& count = vertical ? scrollVerticalCount_ : scrollHorizontalcount_;
  long& otherCount = vertical ? scrollHorizontalcount_ : scrollVerticalCount_;
  ++count;
  if (scrollDirection_ != direction && count > threshold) {
    scrollDirection_ = direction;
  }
  if (scrollDirection_ == direction) {
    otherCount = 0;
    lastScrollTime_ = absoluteTimeNow();
    d->mouseScrolled(event, direction, *this);
  }
}
