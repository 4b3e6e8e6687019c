#pragma once
// KVPPlaylistClearing: the application shell's clearing of a playlist after the user confirmed it in a
// sheet on a window (the shell pauses, asks, then unloads the current entry and removes every entry). The
// playlist screens hand their grid the object that does it.

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "pal/ui/Window.h"

class KVPPlaylistClearing {
 public:
  virtual ~KVPPlaylistClearing() = default;
  // window: the window of the grid's view, or null when it is in none.
  virtual void removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist, pal::Window* window) = 0;
};
