/*
 * Tells a click from a drag: a press is stored, dragging drops it, and a release sends the action
 * only if it remains.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistDismissControl.h"

void KVPPlayerPlaylistDismissControl::mouseDown(const pal::Event& event) {
  pal::Responder::mouseDown(event);
  mouseDownEvent_ = event;
}

void KVPPlayerPlaylistDismissControl::mouseDragged(const pal::Event& event) {
  pal::Responder::mouseDragged(event);
  mouseDownEvent_.reset();
}

void KVPPlayerPlaylistDismissControl::mouseUp(const pal::Event& event) {
  pal::Responder::mouseUp(event);
  if (mouseDownEvent_) {
    // Cleared before the action runs.
    mouseDownEvent_.reset();
    sendAction();
  }
}
