/*
 * Turns an input event into a call of the handler for its type and lets unhandled events climb the
 * responder chain. The default handlers, generated by one macro, call the same handler on
 * nextResponder(), and the climb ends without effect where that is null. Forwarding goes straight
 * to the next responder's handler, not through its event(), so an override of event() higher up
 * does not see a forwarded event.
 */
#include "pal/ui/Responder.h"

namespace pal {

bool Responder::event(const Event& e) {
  switch (e.type()) {
    case EventType::LeftMouseDown:
      mouseDown(e);
      break;
    case EventType::LeftMouseUp:
      mouseUp(e);
      break;
    case EventType::LeftMouseDragged:
      mouseDragged(e);
      break;
    case EventType::MouseMoved:
      mouseMoved(e);
      break;
    case EventType::MouseEntered:
      mouseEntered(e);
      break;
    case EventType::MouseExited:
      mouseExited(e);
      break;
    case EventType::RightMouseDown:
      rightMouseDown(e);
      break;
    case EventType::RightMouseUp:
      rightMouseUp(e);
      break;
    case EventType::RightMouseDragged:
      rightMouseDragged(e);
      break;
    case EventType::OtherMouseDown:
      otherMouseDown(e);
      break;
    case EventType::OtherMouseUp:
      otherMouseUp(e);
      break;
    case EventType::OtherMouseDragged:
      otherMouseDragged(e);
      break;
    case EventType::ScrollWheel:
      scrollWheel(e);
      break;
    case EventType::KeyDown:
      keyDown(e);
      break;
    case EventType::KeyUp:
      keyUp(e);
      break;
    case EventType::FlagsChanged:
      flagsChanged(e);
      break;
    case EventType::CursorUpdate:
      cursorUpdate(e);
      break;
  }
  // True means only that the event was accepted, not that a handler used it; a type without a case
  // above would end here as well.
  return true;
}

// Each default hands the event to the next responder's same handler.
#define PAL_FORWARD(handler)                 \
  void Responder::handler(const Event& e) {  \
    if (Responder* next = nextResponder()) { \
      next->handler(e);                      \
    }                                        \
  }

// Only these defaults forward, so an override that wants the event to climb further has to call
// the base version.
PAL_FORWARD(mouseDown)
PAL_FORWARD(mouseUp)
PAL_FORWARD(mouseDragged)
PAL_FORWARD(mouseMoved)
PAL_FORWARD(mouseEntered)
PAL_FORWARD(mouseExited)
PAL_FORWARD(rightMouseDown)
PAL_FORWARD(rightMouseUp)
PAL_FORWARD(rightMouseDragged)
PAL_FORWARD(otherMouseDown)
PAL_FORWARD(otherMouseUp)
PAL_FORWARD(otherMouseDragged)
PAL_FORWARD(scrollWheel)
PAL_FORWARD(keyDown)
PAL_FORWARD(keyUp)
PAL_FORWARD(flagsChanged)
PAL_FORWARD(cursorUpdate)

#undef PAL_FORWARD

}  // namespace pal
