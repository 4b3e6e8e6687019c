#pragma once
// pal::Event: one input event as the window delivers it: mouse, scroll wheel, key or tracking-area event,
// with the platform's type numbers and modifier bits. Locations are in the window's base coordinates
// (points, origin bottom-left).

#include <cstdint>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"

namespace pal {

class TrackingArea;
class Window;

enum class EventType {
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  MouseEntered = 8,
  MouseExited = 9,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  CursorUpdate = 17,
  ScrollWheel = 22,
  // A button other than the left and the right one (button number 2 and up).
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
};

enum EventModifierFlags : unsigned {
  EventModifierFlagCapsLock = 1u << 16,
  EventModifierFlagShift = 1u << 17,
  EventModifierFlagControl = 1u << 18,
  EventModifierFlagOption = 1u << 19,
  EventModifierFlagCommand = 1u << 20,
  EventModifierFlagNumericPad = 1u << 21,
  EventModifierFlagHelp = 1u << 22,
  EventModifierFlagFunction = 1u << 23,
  EventModifierFlagDeviceIndependentFlagsMask = 0xffff0000u,
};

class Event {
 public:
  // Mouse presses, releases, drags and moves. clickCount counts presses in quick succession (the host
  // knows the desktop's double-click rules).
  static Event mouseEvent(EventType type,
                          Point locationInWindow,
                          unsigned modifierFlags,
                          double timestamp,
                          int clickCount = 1);
  // Scroll deltas in points when precise (a touchpad), in lines otherwise.
  static Event scrollWheelEvent(Point locationInWindow,
                                unsigned modifierFlags,
                                double timestamp,
                                double deltaX,
                                double deltaY,
                                bool precise);
  static Event keyEvent(EventType type,
                        Point locationInWindow,
                        unsigned modifierFlags,
                        double timestamp,
                        std::string characters,
                        std::string charactersIgnoringModifiers,
                        bool isARepeat,
                        std::uint16_t keyCode);
  // Entered, exited, moved and cursor-update events of a tracking area, made by the window from the mouse
  // event that caused them.
  static Event trackingEvent(EventType type, const Event& cause, const Ref<TrackingArea>& area);

  EventType type() const { return type_; }
  Point locationInWindow() const { return location_; }
  unsigned modifierFlags() const { return modifierFlags_; }
  // Seconds since an arbitrary start (the host's monotonic clock).
  double timestamp() const { return timestamp_; }
  int clickCount() const { return clickCount_; }
  // 0 for the left button, 1 for the right.
  int buttonNumber() const { return buttonNumber_; }

  double scrollingDeltaX() const { return scrollX_; }
  double scrollingDeltaY() const { return scrollY_; }
  bool hasPreciseScrollingDeltas() const { return precise_; }
  // Deltas in lines (precise deltas are divided by a line of 10 points).
  double deltaX() const { return precise_ ? scrollX_ / 10 : scrollX_; }
  double deltaY() const { return precise_ ? scrollY_ / 10 : scrollY_; }

  const std::string& characters() const { return characters_; }
  const std::string& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
  bool isARepeat() const { return isARepeat_; }
  std::uint16_t keyCode() const { return keyCode_; }

  // The area of an entered, exited, moved or cursor-update event made from a tracking area.
  const Ref<TrackingArea>& trackingArea() const { return trackingArea_; }
  // The window the event was sent to (set by Window::sendEvent).
  Window* window() const { return window_; }
  void setWindow(Window* window) { window_ = window; }

  bool isMouseEvent() const;
  bool isKeyEvent() const { return type_ == EventType::KeyDown || type_ == EventType::KeyUp; }
  // Presses, releases, drags, scrolls and keys: what a disabled view refuses.
  bool isUserInput() const;

  // The interval within which presses count as one multiple click, in seconds; the host sets the desktop's.
  static double doubleClickInterval();
  static void setDoubleClickInterval(double seconds);

 private:
  Event() = default;

  EventType type_ = EventType::MouseMoved;
  Point location_;
  unsigned modifierFlags_ = 0;
  double timestamp_ = 0;
  int clickCount_ = 0;
  int buttonNumber_ = 0;
  double scrollX_ = 0;
  double scrollY_ = 0;
  bool precise_ = false;
  std::string characters_;
  std::string charactersIgnoringModifiers_;
  bool isARepeat_ = false;
  std::uint16_t keyCode_ = 0;
  Ref<TrackingArea> trackingArea_;
  Window* window_ = nullptr;
};

}  // namespace pal
