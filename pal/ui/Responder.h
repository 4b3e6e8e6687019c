#pragma once
// pal::Responder: something that input events can reach. event() is the one entry point; it calls the
// typed handler for the event's type. A handler that is not overridden passes the event on to the next
// responder (a view's superview, then its window), so an unhandled click or key climbs the tree.

#include "pal/foundation/Object.h"
#include "pal/ui/Event.h"

namespace pal {

class Responder : public Object {
 public:
  // Sends the event to its typed handler; false when the event was refused (see View::event).
  virtual bool event(const Event& event);

  virtual Responder* nextResponder() const { return nullptr; }

  virtual void mouseDown(const Event& event);
  virtual void mouseUp(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseMoved(const Event& event);
  virtual void mouseEntered(const Event& event);
  virtual void mouseExited(const Event& event);
  virtual void rightMouseDown(const Event& event);
  virtual void rightMouseUp(const Event& event);
  virtual void rightMouseDragged(const Event& event);
  virtual void otherMouseDown(const Event& event);
  virtual void otherMouseUp(const Event& event);
  virtual void otherMouseDragged(const Event& event);
  virtual void scrollWheel(const Event& event);
  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);
  virtual void flagsChanged(const Event& event);
  virtual void cursorUpdate(const Event& event);

  // First-responder protocol: whether the responder takes key events, and its consent to gain or lose the
  // role (the window asks before changing it).
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  std::string className() const override { return "pal::Responder"; }
};

}  // namespace pal
