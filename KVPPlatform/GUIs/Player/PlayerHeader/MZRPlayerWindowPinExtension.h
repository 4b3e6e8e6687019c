#pragma once
// MZRPlayerWindowPinExtension: the title bar's pin button. A click pins the player window above other
// windows or unpins it; the button's look follows the window's pin flag however it was changed. Main
// thread only.

#include <memory>

#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderButton.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowExtension.h"
#include "pal/foundation/NotificationCenter.h"

class MZRPlayerWindowPinExtension : public MZRPlayerWindowExtension {
 public:
  static constexpr const char* kAccessibilityLabel = "PinButton";

  // The class as the extension resource names it ("PlayerWindowPinExtension"), registered once.
  static pal::Class* pinExtensionClass();

  // Observes the pin flag of every window.
  bool initWithPlayerContext(const std::shared_ptr<KVPPlayerContext>& context) override;
  pal::Ref<pal::View> entryView() override { return pinButton(); }

  // Made on first use with a zero frame (the title bar places it) and the unpinned look.
  const pal::Ref<KVPPlayerHeaderButton>& pinButton();
  void setPinButton(pal::Ref<KVPPlayerHeaderButton> button) { pinButton_ = std::move(button); }

  // The button's action: pins the button's window when the click turned the button on, unpins it
  // otherwise. A button outside a window does nothing.
  void togglePin(pal::Control& sender);
  // 0: the unpinned look, 1: the pinned look, other values keep the look; the state becomes the value.
  void setPinButtonState(long state);
  // Some window's pin flag changed: the look follows the button's own window.
  void windowFontTopDidChanged(const pal::Notification& notification);

  std::string className() const override { return "MZRPlayerWindowPinExtension"; }

 private:
  pal::Ref<KVPPlayerHeaderButton> pinButton_;
  pal::ObservationToken windowTopObservation_;
};
