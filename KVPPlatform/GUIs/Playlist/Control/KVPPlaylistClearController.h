#pragma once
// KVPPlaylistClearController: the application's clearing of a playlist. It pauses a playing player, asks in
// a warning sheet on the window whether to clear the whole list, and on "OK" unloads the current entry
// and then removes every entry (on the main queue); any other answer resumes a player it paused. Showing
// the sheet is the window host's job, through the presenter it installs; with none the clear is refused
// (logged) and playback resumes, so nothing is ever cleared without the user's answer. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistClearing.h"
#include "pal/foundation/Object.h"

class KVPPlaylistClearController : public KVPPlaylistClearing {
 public:
  // The response of the sheet's first button; the second is one more, and so on.
  static constexpr long kFirstButtonResponse = 1000;

  // What the sheet shows: a warning (style 0), the message and the buttons in order (the first is the
  // default one).
  struct AlertContent {
    int style = 0;
    std::string messageText;
    std::vector<std::string> buttonTitles;
  };
  using CompletionHandler = std::function<void(long response)>;
  // Begins the alert as a sheet on the window (null: no window; the host picks one) and calls the handler
  // once with the answer.
  using Presenter =
      std::function<void(pal::Window* window, const AlertContent& content, CompletionHandler handler)>;
  static void setPresenter(Presenter presenter);

  // The one the playlist screens use unless told otherwise; it lives for the whole process.
  static const std::shared_ptr<KVPPlaylistClearController>& shared();

  // The sheet's texts, localised through the main bundle.
  static AlertContent confirmClearAlertContent();

  void removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist, pal::Window* window) override;
};
