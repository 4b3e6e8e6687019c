#pragma once
// KVPPlayerControlPlay: the control bar's play/pause button. Its look follows the player's status
// (playing shows pause); a click pauses a playing player and plays one in any other status.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "pal/ui/Control.h"

class KVPPlayerControlPlay : public KVPPlayerControlElement,
                             public ZNPPlayerMonitor,
                             public pal::ActionTarget {
 public:
  // Made on first use, in the not-playing look, without focus ring or border.
  pal::Ref<pal::View> elementView() override;
  const pal::Ref<KVPPlayerControlButton>& button();

  // Images, report name and tooltip of the playing (pause) or not-playing (play) look.
  void updateWithPlayerStatus(bool playing);
  // Monitors the status component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Pause while the status is 3 (playing), otherwise play; the look follows the status message.
  void clickPlay(pal::Control& sender);
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "KVPPlayerControlPlay"; }

 private:
  pal::Ref<KVPPlayerControlButton> button_;
};
