#pragma once
// KVPPlayerContext: what every piece of the player screen may ask of the player scene that holds it. The
// scene controller implements it; the pieces hold it weakly.

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "pal/foundation/Object.h"
#include "pal/ui/View.h"

class KVPPlayerContext {
 public:
  virtual ~KVPPlayerContext() = default;

  // Shows the playlist side panel, or hides it when it is shown.
  virtual void togglePlaylist() = 0;
  // The context menu has closed; the next valid single click on the video area is ignored.
  virtual void menuDidClose() = 0;
  // true: show the title bar and control bar and restart the hide timer; false: cancel it and fade them out.
  virtual void focusActiveChanged(bool active) = 0;
  // The playback manager of the main window (and through it the controller, current entry and play mode).
  virtual pal::Ref<ZNPPlayerManager> playerManager() const = 0;
  // The scene's root view; its window is the player window.
  virtual pal::Ref<pal::View> playerContentView() const = 0;
};
