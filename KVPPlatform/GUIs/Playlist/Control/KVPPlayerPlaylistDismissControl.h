#pragma once
// KVPPlayerPlaylistDismissControl: the part of the playlist panel whose click closes it. A press and
// release without dragging sends the action; a drag from it moves the window instead and sends nothing.
// The events themselves go on to the next responder (the window moves by its background).

#include <optional>

#include "pal/ui/Control.h"

class KVPPlayerPlaylistDismissControl : public pal::Control {
 public:
  explicit KVPPlayerPlaylistDismissControl(pal::Rect frame = {}) : pal::Control(frame) {}

  void mouseDown(const pal::Event& event) override;
  void mouseDragged(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  bool mouseDownCanMoveWindow() const { return true; }

  // The press that may still become a click.
  const std::optional<pal::Event>& mouseDownEvent() const { return mouseDownEvent_; }

  std::string className() const override { return "KVPPlayerPlaylistDismissControl"; }

 private:
  std::optional<pal::Event> mouseDownEvent_;
};
