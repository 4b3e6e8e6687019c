#pragma once
// KVPMainMenuHost: what the main menu needs of the application controller: the player manager of the main
// window's content controller, the main window, the recent documents, the feedback page window and the
// updater. The application controller implements it; the menu holds it weakly.

#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/URL.h"

class KVPMainMenuHost {
 public:
  virtual ~KVPMainMenuHost() = default;

  // The application controller: the source of every player action the menu sends. Null: the menu object
  // itself is the source.
  virtual pal::Ref<pal::Object> applicationController() { return nullptr; }
  // The player manager of the main window's content controller; null before the window exists.
  virtual pal::Ref<ZNPPlayerManager> playerManager() = 0;
  // The application's main window; null before it exists.
  virtual pal::Ref<KVPScreenWindow> mainWindow() = 0;

  // The recent documents, newest first, and clearing them (the desktop's list of this application).
  virtual std::vector<pal::URL> recentDocumentURLs() { return {}; }
  virtual void clearRecentDocuments() {}

  // Shows the feedback page window (when it is not visible: 670 x 500, centred, key and in front) and
  // loads the address in it (the application controller's feedback window). A host without a feedback
  // window opens the address in the desktop's browser.
  virtual void showFeedbackPage(const pal::URL& address, pal::Object* sender);
  // Tells the user why a command did nothing: an informational alert over the main window with a message,
  // a smaller explanation and one button, not waited for (a quit must not wait on an open notice).
  virtual void showNotice(const std::string& message, const std::string& information);
  // Asks the updater for its check.
  virtual void checkUpdate(pal::Object* /*sender*/) {}
  // Ends the program (the desktop's quit).
  virtual void terminate(pal::Object* sender);
};
