#pragma once
// KVPPlatformDelegate: the application controller. One object is the application's delegate for the life of
// the process (the executable's delegate derives from it): it builds the main window at launch, takes the
// files and URLs the desktop asks the program to open (queueing the one that arrives before the window
// exists) and routes them to the main window. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowContentViewController.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowController.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenu.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenuHost.h"
#include "pal/foundation/URL.h"
#include "pal/ui/Responder.h"
#include "pal/ui/ViewController.h"

class KVPPlatformDelegate : public pal::Responder, public KVPMainMenuHost {
 public:
  KVPPlatformDelegate() = default;
  ~KVPPlatformDelegate() override;

  // Registers the URL-event handling and sets the tool-tip delay (500 ms).
  virtual void applicationWillFinishLaunching();
  // Folders in the sandbox layout, the desktop's check that video can be shown (else an alert, and the
  // program ends once it is answered), the main window with the whole player stack, the
  // queued start-up file or URL, then the window to the front.
  virtual void applicationDidFinishLaunching();
  virtual void applicationWillTerminate() {}
  // Shows the main window when it is not visible; always true.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // Opens the file in the main window (showing the window when it is hidden), or queues it before the window
  // exists; always true.
  bool applicationOpenFile(const std::string& path);
  // Several files asked for at once (the command line, a file manager's selection): opened together, the
  // first one played, or queued together before the window exists, so none of them is dropped. A folder
  // among them stands for its media files, one level deep, as in the open panel.
  bool applicationOpenFiles(const std::vector<std::string>& paths);
  // A URL event (the program's URL scheme): opened in the main window without showing it, or queued.
  void handleURLEvent(const std::optional<std::string>& directObject);

  const pal::Ref<KVPMainWindowController>& mainWindowController() const { return mainWindowController_; }
  void setMainWindowController(pal::Ref<KVPMainWindowController> controller) {
    mainWindowController_ = std::move(controller);
  }
  const std::optional<pal::URL>& startupSchemeUrl() const { return startupSchemeUrl_; }
  void setStartupSchemeUrl(std::optional<pal::URL> url) {
    startupSchemeUrl_ = std::move(url);
    startupFileUrls_.clear();
  }
  // The files of a several-file arrival queued before the window exists (empty otherwise); the first of
  // them is also startupSchemeUrl().
  const std::vector<pal::URL>& startupFileUrls() const { return startupFileUrls_; }
  // The main window's content controller (nullptr before the window exists).
  pal::Ref<pal::ViewController> contentViewController() const;

  // The main menu (made at launch) and its object, which performs the menu's actions.
  const pal::Ref<KVPMainMenu>& mainMenu() const { return mainMenu_; }

  // The main menu's host.
  pal::Ref<pal::Object> applicationController() override { return sharedFrom<pal::Object>(); }
  pal::Ref<ZNPPlayerManager> playerManager() override;
  pal::Ref<KVPScreenWindow> mainWindow() override;
  std::vector<pal::URL> recentDocumentURLs() override;
  void clearRecentDocuments() override;
  // The feedback window (made at launch, not shown): sized 670 x 500 and shown when it is not visible,
  // then the page is loaded in it.
  void showFeedbackPage(const pal::URL& address, pal::Object* sender) override;
  const pal::Ref<KVPBrowserWindowController>& feedbackWindowController() const {
    return feedbackWindowController_;
  }

  // Whether the last launch stopped at the renderer check.
  bool launchRefused() const { return launchRefused_; }

  std::string className() const override { return "KVPPlatformDelegate"; }

 private:
  pal::Ref<KVPMainWindowController> mainWindowController_;
  pal::Ref<KVPBrowserWindowController> feedbackWindowController_;
  bool feedbackShown_ = false;  // a headless window counts as visible before it was ever shown
  std::optional<pal::URL> startupSchemeUrl_;
  std::vector<pal::URL> startupFileUrls_;
  pal::Ref<KVPMainMenu> mainMenu_;
  bool launchRefused_ = false;
};
