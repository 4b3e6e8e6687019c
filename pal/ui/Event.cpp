/*
 * Builds events and sorts them into kinds. Each factory starts from the private default
 * constructor and fills in the fields its kind needs, leaving the rest at their defaults, so a key
 * event reports scroll deltas of 0. The factories store the type they are given without checking
 * that it fits. The double-click interval is the one piece of shared state here, common to the
 * whole process.
 */
#include "pal/ui/Event.h"

#include <atomic>

namespace pal {

namespace {

// Atomic, so the interval can be read on one thread while another sets it.
std::atomic<double> doubleClickSeconds{0.5};

}  // namespace

Event Event::mouseEvent(EventType type,
                        Point locationInWindow,
                        unsigned modifierFlags,
                        double timestamp,
                        int clickCount) {
  Event e;
  e.type_ = type;
  e.location_ = locationInWindow;
  e.modifierFlags_ = modifierFlags;
  e.timestamp_ = timestamp;
  const bool pressOrRelease = type == EventType::LeftMouseDown || type == EventType::LeftMouseUp ||
                              type == EventType::RightMouseDown || type == EventType::RightMouseUp ||
                              type == EventType::OtherMouseDown || type == EventType::OtherMouseUp;
  // Only presses and releases carry a click count. A LeftMouseDragged made with the default count
  // of 1 therefore reports 0.
  e.clickCount_ = pressOrRelease ? clickCount : 0;
  if (type == EventType::RightMouseDown || type == EventType::RightMouseUp ||
      type == EventType::RightMouseDragged) {
    e.buttonNumber_ = 1;
  } else if (type == EventType::OtherMouseDown || type == EventType::OtherMouseUp ||
             type == EventType::OtherMouseDragged) {
    // The type tells only that it is some other button, so each of them is reported as 2.
    e.buttonNumber_ = 2;
  } else {
    e.buttonNumber_ = 0;
  }
  return e;
}

Event Event::scrollWheelEvent(Point locationInWindow,
                              unsigned modifierFlags,
                              double timestamp,
                              double deltaX,
                              double deltaY,
                              bool precise) {
  Event e;
  e.type_ = EventType::ScrollWheel;
  e.location_ = locationInWindow;
  e.modifierFlags_ = modifierFlags;
  e.timestamp_ = timestamp;
  e.scrollX_ = deltaX;
  e.scrollY_ = deltaY;
  e.precise_ = precise;
  return e;
}

Event Event::keyEvent(EventType type,
                      Point locationInWindow,
                      unsigned modifierFlags,
                      double timestamp,
                      std::string characters,
                      std::string charactersIgnoringModifiers,
                      bool isARepeat,
                      std::uint16_t keyCode) {
  Event e;
  e.type_ = type;
  e.location_ = locationInWindow;
  e.modifierFlags_ = modifierFlags;
  e.timestamp_ = timestamp;
  e.characters_ = std::move(characters);
  e.charactersIgnoringModifiers_ = std::move(charactersIgnoringModifiers);
  e.isARepeat_ = isARepeat;
  e.keyCode_ = keyCode;
  return e;
}

// Copies place, modifiers, time and window from the cause, but not its click count or button
// number, which stay 0. Since the window comes from the cause, it is null unless setWindow() was
// called on that event first.
Event Event::trackingEvent(EventType type, const Event& cause, const Ref<TrackingArea>& area) {
  Event e;
  e.type_ = type;
  e.location_ = cause.location_;
  e.modifierFlags_ = cause.modifierFlags_;
  e.timestamp_ = cause.timestamp_;
  e.trackingArea_ = area;
  e.window_ = cause.window_;
  return e;
}

// Entered and exited events count as mouse events, while CursorUpdate and ScrollWheel do not. A
// new EventType falls into the default and gives false until it is listed here.
bool Event::isMouseEvent() const {
  switch (type_) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
    case EventType::MouseEntered:
    case EventType::MouseExited:
      return true;
    default:
      return false;
  }
}

// Differs from isMouseEvent() in both directions: moves, entered and exited events are left out,
// while scrolls, keys and modifier changes are added.
bool Event::isUserInput() const {
  switch (type_) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
    case EventType::ScrollWheel:
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged:
      return true;
    default:
      return false;
  }
}

double Event::doubleClickInterval() {
  return doubleClickSeconds.load();
}

void Event::setDoubleClickInterval(double seconds) {
  // Zero, negative and NaN values fail this test and leave the previous interval in place.
  if (seconds > 0) {
    doubleClickSeconds.store(seconds);
  }
}

}  // namespace pal
