#pragma once
// KVPMainWindowController: owns the application's one main window. It attaches the file drop helper, keeps
// the window's size limits around full screen, turns the Return key into entering full screen and opens the
// files given to the application in the window's content controller. Main thread only.

#include <vector>

#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/URL.h"
#include "pal/ui/ActionResponder.h"
#include "pal/ui/DraggingDestination.h"
#include "pal/ui/Responder.h"

class KVPMainWindowContentViewController;

class KVPMainWindowController : public pal::Responder,
                                public pal::DraggingDestination,
                                public pal::ActionResponder {
 public:
  static constexpr int kReturnKeyCode = 36;

  static pal::Ref<KVPMainWindowController> init();
  ~KVPMainWindowController() override;

  // The window, made and set up (windowDidLoad) on first access.
  const pal::Ref<KVPScreenWindow>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  // Brings the window on screen and makes it key.
  void showWindow();
  // Opens the URL through the content controller's player manager.
  void openFile(const pal::URL& url);
  // Opens several files at once: all join the playlist, the first one plays.
  void openFiles(const std::vector<pal::URL>& urls);
  // The window's content controller (loading the window when it is not yet).
  pal::Ref<KVPMainWindowContentViewController> contentViewController() {
    window();
    return content_;
  }

  const pal::Ref<MZRLocalFileDraggingHelper>& draggingHelper() const { return draggingHelper_; }
  pal::Size windowMinSizeMemo() const { return windowMinSizeMemo_; }

  unsigned draggingEntered(pal::DraggingInfo& info) override;
  unsigned draggingUpdated(pal::DraggingInfo& info) override;
  bool performDragOperation(pal::DraggingInfo& info) override;

  // Size limits: each acts only for a notification about this window.
  void windowWillEnterFullScreen(const pal::Notification& notification);
  void windowDidExitFullScreen(const pal::Notification& notification);
  void windowDidChangeScreen(const pal::Notification& notification);

  // The content controller's commands (stopPlay:, togglePlaylist:) reach it through the window.
  bool respondsToAction(std::string_view action) const override;
  void performAction(std::string_view action, pal::Object* sender) override;
  std::optional<bool> validateMenuItem(pal::MenuItem& item) override;

  // Return outside full screen enters it; every key is consumed.
  void keyDown(const pal::Event& event) override;

  std::string className() const override { return "KVPMainWindowController"; }

 private:
  void windowDidLoad();
  pal::Size screenVisibleSize() const;

  pal::Ref<KVPScreenWindow> window_;
  pal::Ref<KVPMainWindowContentViewController> content_;
  pal::Ref<MZRLocalFileDraggingHelper> draggingHelper_;
  pal::Size windowMinSizeMemo_;
  std::vector<pal::ObservationToken> observations_;
};
