#pragma once
// KVPPlayerControlPlayList: the control bar's playlist button; always enabled, a click shows or hides the
// scene's playlist side panel.

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "pal/ui/Control.h"

class KVPPlayerControlPlayList : public KVPPlayerControlElement, public pal::ActionTarget {
 public:
  pal::Ref<pal::View> elementView() override;
  const pal::Ref<KVPPlayerControlButton>& button();

  void clickButton(pal::Control& sender);
  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "KVPPlayerControlPlayList"; }

 private:
  pal::Ref<KVPPlayerControlButton> button_;
};
