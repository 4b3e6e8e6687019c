#pragma once
// MZRTrackViewDelegate: what a track view reports. Every operation is optional: the bodies do nothing, and
// respondsTo says which ones the delegate implements (all, unless it says otherwise); the track view sends
// only those it answers true for.

#include "pal/ui/Event.h"

class MZRTrackView;

class MZRTrackViewDelegate {
 public:
  enum class Operation {
    MouseDown,
    MouseTap,
    MouseDoubleClick,
    MouseUp,
    MouseMoved,
    MouseEntered,
    MouseExited,
    MouseScrolled,
  };

  virtual ~MZRTrackViewDelegate() = default;
  virtual bool respondsTo(Operation) const { return true; }

  virtual void mouseDown(const pal::Event&, MZRTrackView&) {}
  virtual void mouseTap(const pal::Event&, MZRTrackView&) {}
  virtual void mouseDoubleClick(const pal::Event&, MZRTrackView&) {}
  virtual void mouseUp(const pal::Event&, MZRTrackView&) {}
  virtual void mouseMoved(const pal::Event&, MZRTrackView&) {}
  virtual void mouseEntered(const pal::Event&, MZRTrackView&) {}
  virtual void mouseExited(const pal::Event&, MZRTrackView&) {}
  // direction: 1 vertical, 2 horizontal.
  virtual void mouseScrolled(const pal::Event&, long /*scrollDirection*/, MZRTrackView&) {}
};
