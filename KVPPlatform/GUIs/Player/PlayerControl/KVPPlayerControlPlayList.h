#pragma once
// KVPPlayerControlPlayList: the control bar's playlist button; always enabled, a click shows or hides the
// scene's playlist side panel.

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"

class KVPPlayerControlPlayList : public KVPPlayerControlButtonElement {
 public:
  KVPPlayerControlPlayList()
      : KVPPlayerControlButtonElement("clickButton:", {"list", "PlayList", "播放列表"}) {}

  void clickButton(pal::Control& sender);

  std::string className() const override { return "KVPPlayerControlPlayList"; }

 protected:
  void buttonClicked(pal::Control& sender) override { clickButton(sender); }
};
