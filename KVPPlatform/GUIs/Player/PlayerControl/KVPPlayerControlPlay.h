#pragma once
// KVPPlayerControlPlay: the control bar's play/pause button. Its look follows the player's status
// (playing shows pause); a click pauses a playing player and plays one in any other status.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"

class KVPPlayerControlPlay : public KVPPlayerControlButtonElement, public ZNPPlayerMonitor {
 public:
  // The button starts in the not-playing look, without focus ring or border.
  KVPPlayerControlPlay() : KVPPlayerControlButtonElement("clickPlay:", {"play", "Play", "播放"}) {}

  // Images, report name and tooltip of the playing (pause) or not-playing (play) look.
  void updateWithPlayerStatus(bool playing);
  // Monitors the status component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Pause while the status is 3 (playing), otherwise play; the look follows the status message.
  void clickPlay(pal::Control& sender);
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

  std::string className() const override { return "KVPPlayerControlPlay"; }

 protected:
  void buttonClicked(pal::Control& sender) override { clickPlay(sender); }
  void buttonDidLoad(KVPPlayerControlButton& button) override;
};
