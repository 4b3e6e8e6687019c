#pragma once
// KVPPlayerControlSetting: the control bar's playback-effects button. A click opens a new effects panel as
// a child window at the button (closing an open one first); unloading the entry closes the panel; an error
// that concerns every component closes it and disables the button until the next load.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindowController.h"

class KVPPlayerControlSetting : public KVPPlayerControlButtonElement, public ZNPPlayerMonitor {
 public:
  KVPPlayerControlSetting()
      : KVPPlayerControlButtonElement("clickButton:", {"settings", "Setting", "播放效果"}) {}
  // Closes a held panel's window on the main thread.
  ~KVPPlayerControlSetting() override;

  // Closes the open panel, then opens a new one over the player manager at the sender's origin.
  void clickButton(pal::Control& sender);
  // Monitors the loader component.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Only a loaded and visible panel is closed, detached from its parent and dropped.
  void dismissSettingWindow();
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;

  const pal::Ref<KVPPlayerSettingWindowController>& settingWindowController() const {
    return settingWindowController_;
  }
  void setSettingWindowController(pal::Ref<KVPPlayerSettingWindowController> controller) {
    settingWindowController_ = std::move(controller);
  }

  std::string className() const override { return "KVPPlayerControlSetting"; }

 protected:
  void buttonClicked(pal::Control& sender) override { clickButton(sender); }

 private:
  void onMainThread(std::function<void(KVPPlayerControlSetting& self)> work);

  pal::Ref<KVPPlayerSettingWindowController> settingWindowController_;
};
