/*
 * Turns handler calls into a readable trace. Every overridden handler goes through one private
 * method that appends a line to a log owned by the test, so views sharing a log produce a single
 * sequence in call order across the whole tree. The public flags can be changed between events,
 * because the overrides read them on each call.
 */
#pragma once
// A view for the event and window tests that records each handler call as "name:handler".

#include <string>
#include <vector>

#include "pal/ui/View.h"

namespace pal::testing {

class RecordingView : public View {
 public:
  RecordingView(std::string name, Rect frame, std::vector<std::string>& log, bool flipped = false)
      : View(frame), name_(std::move(name)), log_(log), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }
  bool isEnabled() const override { return enabled; }
  bool acceptsFirstResponder() const override { return acceptsFirst; }
  const std::string& name() const { return name_; }

  void mouseDown(const Event& e) override { note("mouseDown", e); }
  void mouseUp(const Event& e) override { note("mouseUp", e); }
  void mouseDragged(const Event& e) override { note("mouseDragged", e); }
  void mouseMoved(const Event& e) override { note("mouseMoved", e); }
  void mouseEntered(const Event& e) override { note("mouseEntered", e); }
  void mouseExited(const Event& e) override { note("mouseExited", e); }
  void rightMouseDown(const Event& e) override { note("rightMouseDown", e); }
  void rightMouseUp(const Event& e) override { note("rightMouseUp", e); }
  void scrollWheel(const Event& e) override { note("scrollWheel", e); }
  void keyDown(const Event& e) override { note("keyDown", e); }
  void keyUp(const Event& e) override { note("keyUp", e); }
  void cursorUpdate(const Event& e) override { note("cursorUpdate", e); }

  bool enabled = true;
  bool acceptsFirst = false;
  bool passOn = false;  // hand events on to the next responder as an unhandled one would be

 private:
  void note(const char* handler, const Event& e) {
    // Logging comes before forwarding, so with passOn set an inner view's entry precedes that of
    // the responder it hands to.
    log_.push_back(name_ + ":" + handler);
    if (passOn) {
      forward(e);
    }
  }
  void forward(const Event& e) {
    if (Responder* next = nextResponder()) {
      // Goes through event(), not the same handler directly, so the next responder's own dispatch
      // applies, including its enabled check. A null next responder ends the chain.
      next->event(e);
    }
  }

  std::string name_;
  // Held by reference, so the vector must outlive the view.
  std::vector<std::string>& log_;
  bool flipped_;
};

}  // namespace pal::testing
