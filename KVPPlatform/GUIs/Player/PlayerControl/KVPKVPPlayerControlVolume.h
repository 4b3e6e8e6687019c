#pragma once
// KVPKVPPlayerControlVolume: the control bar's volume element. It follows the player's volume and muted
// properties onto its volume view and turns the user's changes into volume and mute actions; a volume
// the user sets while the player is muted unmutes the player.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerVolumnControlView.h"

class KVPKVPPlayerControlVolume : public KVPPlayerControlElement,
                                  public ZNPPlayerMonitor,
                                  public KVPPlayerVolumnControlViewDelegate {
 public:
  // The volume view, made on first use with the player's current volume and muted state.
  pal::Ref<pal::View> elementView() override;
  // Monitors the volume component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;

  // Shows the volume, then, for a volume the user set (unmute), unmutes the player when it is muted. On
  // the main thread.
  void updateVolumnViewState(double volume, bool unmute);
  // Shows the muted state. On the main thread.
  void updateMuteState(bool mute);

  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;

  void volumnValueDidChanged(KVPPlayerVolumnControlView& view, double value) override;
  void muteDidChanged(KVPPlayerVolumnControlView& view, bool mute) override;

  std::string className() const override { return "KVPKVPPlayerControlVolume"; }

 private:
  KVPPlayerVolumnControlView& volumnView();
  // The controller's property read as a single-precision number, as the volume is shown.
  float volumeProperty() const;
  bool mutedProperty() const;
};
