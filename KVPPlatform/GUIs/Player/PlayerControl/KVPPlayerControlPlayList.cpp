/*
 * Passes the playlist button's click to the player context, while one exists.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlayList.h"

void KVPPlayerControlPlayList::clickButton(pal::Control& /*sender*/) {
  if (auto context = playerContext()) {
    context->togglePlaylist();
  }
}
