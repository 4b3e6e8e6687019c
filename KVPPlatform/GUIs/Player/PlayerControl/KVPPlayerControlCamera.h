#pragma once
// KVPPlayerControlCamera: the control bar's screenshot button. After each finished load it is enabled
// exactly when the entry has a video stream; an error that concerns every component disables it. A click
// asks the player for a screenshot.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "pal/ui/Control.h"

class KVPPlayerControlCamera : public KVPPlayerControlElement,
                               public ZNPPlayerMonitor,
                               public pal::ActionTarget {
 public:
  pal::Ref<pal::View> elementView() override;
  const pal::Ref<KVPPlayerControlButton>& button();

  void clickButton(pal::Control& sender);
  // Monitors the loader component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;
  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "KVPPlayerControlCamera"; }

 private:
  void setButtonEnabledOnMainThread(bool enabled);

  pal::Ref<KVPPlayerControlButton> button_;
};
