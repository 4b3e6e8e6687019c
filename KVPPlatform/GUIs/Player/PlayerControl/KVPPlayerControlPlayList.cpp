#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlayList.h"

const pal::Ref<KVPPlayerControlButton>& KVPPlayerControlPlayList::button() {
  if (!button_) {
    button_ = KVPPlayerControlButton::buttonWithTarget(sharedFrom<pal::Object>(), "clickButton:");
    button_->applyLook("list", "PlayList", "播放列表");
  }
  return button_;
}

pal::Ref<pal::View> KVPPlayerControlPlayList::elementView() {
  return button();
}

void KVPPlayerControlPlayList::clickButton(pal::Control& /*sender*/) {
  if (auto context = playerContext()) {
    context->togglePlaylist();
  }
}

bool KVPPlayerControlPlayList::performAction(std::string_view action, pal::Control& sender) {
  if (action != "clickButton:") {
    return false;
  }
  clickButton(sender);
  return true;
}
