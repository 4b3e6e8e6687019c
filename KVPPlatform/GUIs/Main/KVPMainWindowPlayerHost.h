#pragma once
// KVPMainWindowPlayerHost: what the main window's player monitor asks of the window side: show the player
// scene, note a recent document, and the subtitle steps of the subtitle support. Every operation is
// optional (a default that does nothing); the monitor calls the first two on the main thread.

#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "pal/foundation/URL.h"

class KVPMainWindowPlayerHost {
 public:
  virtual ~KVPMainWindowPlayerHost() = default;
  // A load begins: the player scene is to be shown unless it already is.
  virtual void showPlayerScene() {}
  // A file finished loading outside incognito mode.
  virtual void noteNewRecentDocumentURL(const pal::URL&) {}
  // The embedded subtitles are known (true) or gone with the media (false).
  virtual void setReadyForSubtitle(bool) {}
  // The entry's remembered or same-named subtitle is to be restored.
  virtual void loadSubtitleFrom(const pal::Ref<ZNPPlayerItem>&) {}
};
