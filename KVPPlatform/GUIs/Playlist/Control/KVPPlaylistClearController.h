#pragma once
// KVPPlaylistClearController: the application's clearing of a playlist. It pauses a playing player, asks in
// a warning alert over the window whether to clear the whole list, and on "OK" unloads the current entry
// and then removes every entry (on the main queue); any other answer (a headless desktop dismisses the
// alert at once) resumes a player it paused, so nothing is ever cleared without the user's answer. Main
// thread only.

#include <memory>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistClearing.h"
#include "pal/foundation/Object.h"

class KVPPlaylistClearController : public KVPPlaylistClearing {
 public:
  // The answer of the alert's first button ("OK"); the second is one more.
  static constexpr long kFirstButtonResponse = KVPDesktop::kFirstButtonResponse;

  // The one the playlist screens use unless told otherwise; it lives for the whole process.
  static const std::shared_ptr<KVPPlaylistClearController>& shared();

  // The sheet's texts, localised through the main bundle.
  static KVPDesktop::Alert confirmClearAlertContent();

  void removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist, pal::Window* window) override;
};
