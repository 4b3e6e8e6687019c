#pragma once
// KVPPlayerControlCamera: the control bar's screenshot button. After each finished load it is enabled
// exactly when the entry has a video stream; an error that concerns every component disables it. A click
// asks the player for a screenshot.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"

class KVPPlayerControlCamera : public KVPPlayerControlButtonElement, public ZNPPlayerMonitor {
 public:
  KVPPlayerControlCamera()
      : KVPPlayerControlButtonElement("clickButton:", {"camera", "Screen Shot", "截图"}) {}

  void clickButton(pal::Control& sender);
  // Monitors the loader component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;

  std::string className() const override { return "KVPPlayerControlCamera"; }

 protected:
  void buttonClicked(pal::Control& sender) override { clickButton(sender); }

 private:
  void setButtonEnabledOnMainThread(bool enabled);
};
