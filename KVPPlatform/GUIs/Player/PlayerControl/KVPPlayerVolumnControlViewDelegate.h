#pragma once
// KVPPlayerVolumnControlViewDelegate: what the control bar's volume view reports of the user's changes.

class KVPPlayerVolumnControlView;

class KVPPlayerVolumnControlViewDelegate {
 public:
  virtual ~KVPPlayerVolumnControlViewDelegate() = default;

  // The user moved the slider; value in the player's volume units.
  virtual void volumnValueDidChanged(KVPPlayerVolumnControlView& view, double value) = 0;
  // The user clicked the mute button; mute is the new state.
  virtual void muteDidChanged(KVPPlayerVolumnControlView& view, bool mute) = 0;
};
