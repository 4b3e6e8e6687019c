#pragma once
// KVPMainWindowContentViewController: the spine of the running program. It builds and owns the player stack
// (player view, engine-bound player, controller, manager), restores the saved playlist and hosts one page at
// a time: the welcome scene while the playlist is empty, the playlist page while it is not, and the player
// scene from the moment an entry starts to load. It is the player core's log delegate, a playlist delegate,
// the host of the monitor that restores and saves each entry's state, and the receiver of the playlist and
// stop commands. Main thread only, except the log delegate and the monitor's write-back (any thread).

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "CocoaZenbarPlayer/Utils/ZNPLoggerDelegate.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerHost.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerMonitor.h"
#include "KVPPlatform/GUIs/Main/KVPWelcomeViewController.h"
#include "KVPView/Trafficlight/MZRTrafficlightView.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/MagnificationGestureRecognizer.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/ViewController.h"

class KVPMainWindowContentViewController : public pal::ViewController,
                                           public KVPWelcomeViewControllerDelegate,
                                           public ZNPPlaylistDelegate,
                                           public ZNPLoggerDelegate,
                                           public KVPMainWindowPlayerHost {
 public:
  static constexpr pal::Size kPlayerViewSize{980, 552};
  static constexpr auto kPositionSaveInterval = std::chrono::seconds(10);
  static constexpr std::string_view kStopPlayAction = "stopPlay:";
  static constexpr std::string_view kTogglePlaylistAction = "togglePlaylist:";

  // Builds the player stack and restores the playlist archive (an empty playlist when there is none or it
  // cannot be read).
  static pal::Ref<KVPMainWindowContentViewController> init();
  KVPMainWindowContentViewController() = default;
  ~KVPMainWindowContentViewController() override;

  const pal::Ref<ZNPPlayerManager>& playerManager() const { return playerManager_; }
  pal::Ref<ZNPPlaylist> playlist() const { return playerManager_ ? playerManager_->playlist() : nullptr; }
  pal::Ref<ZNPPlayerController> playerController() const {
    return playerManager_ ? playerManager_->playerController() : nullptr;
  }
  const pal::Ref<ZNPPlayerView>& playerView() const { return playerView_; }
  // The page shown now.
  const pal::Ref<pal::ViewController>& contentViewController() const { return contentViewController_; }

  void loadView() override;
  // Registers the player monitor, then chooses the page.
  void viewDidLoad() override;
  // The page shown appears with the window.
  void viewDidAppear() override;
  // Saves the playlist archive and the play mode.
  void viewWillDisappear() override;

  // The playlist page while the playlist has entries (and it is not shown), else the welcome scene.
  void updateContentViewController();
  // Hosts the page when it differs from the current one: it fills the view and follows its size.
  void setContentViewController(const pal::Ref<pal::ViewController>& page);

  void welcomeViewControllerDidSelectFiles(KVPWelcomeViewController& controller,
                                           const std::vector<pal::URL>& urls) override;
  void didAdd(ZNPPlaylist& playlist,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet& indexes) override;
  void didRemove(ZNPPlaylist& playlist,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet& indexes) override;
  void didMove(ZNPPlaylist& playlist, const pal::IndexSet& indexes, std::int64_t toIndex) override;
  void didReceiveLogMessage(ZNPLogger& logger,
                            const std::string& message,
                            unsigned level,
                            const BKRLayoutLogContext& context) override;

  // Only for this controller's own window: unload the entry (its state is written back and the archive
  // saved), show the page for the playlist, and in incognito mode forget recent documents and empty the
  // playlist; then the view's disappearing saves.
  void windowWillClose(const pal::Notification& notification);

  // Main-menu commands.
  void togglePlaylist(const pal::Ref<pal::Object>& sender);
  void stopPlay(const pal::Ref<pal::Object>& sender);
  bool validateMenuItem(pal::MenuItem& item, std::string_view action);

  // Pinch zoom (the view's magnification recognizer): the window grows or shrinks about its centre with the
  // fingers' spread, from its frame size when the pinch began, within its minimum size, its maximum size and
  // the screen's visible area. Nothing happens in full screen.
  bool gestureRecognizerShouldBegin(pal::MagnificationGestureRecognizer& recognizer);
  void handleMagnificationGesture(pal::MagnificationGestureRecognizer& recognizer);
  pal::Size windowSizeBeforeMagnification() const { return windowSizeBeforeMagnification_; }
  const pal::Ref<pal::MagnificationGestureRecognizer>& magnificationRecognizer() const {
    return magnification_;
  }

  // The player monitor's window side.
  void showPlayerScene() override;
  void noteNewRecentDocumentURL(const pal::URL& url) override;
  void setReadyForSubtitle(bool ready) override;
  void loadSubtitleFrom(const pal::Ref<ZNPPlayerItem>& item) override;

  std::string className() const override { return "KVPMainWindowContentViewController"; }
  // "playerManager": the player manager (the usage reports ask for it by this key).
  pal::Value valueForKey(std::string_view key) const override;

 private:
  // The window's title while a page other than the player shows: the program's name.
  void showProgramNameAsTitle();
  void build();
  bool isOwnPlaylist(const ZNPPlaylist& playlist) const;
  bool showsPlaylistPage() const;
  bool showsWelcomeScene() const;
  // The window draws its own title area: its close, minimise and zoom buttons stand at the top left over
  // every page (the player scene hides them with its controls); full screen has none.
  void addWindowButtons();
  void windowFullScreenWillChange(const pal::Notification& notification, bool entering);
  // The archive follows the playlist between the saves at unload and close, so that a program that is
  // killed or crashes loses neither the files the user opened nor much of where playback stood: a change
  // of the entries saves it at the next turn of the main loop, and while playing the current entry's
  // position is written into it every kPositionSaveInterval. Nothing is saved in incognito mode.
  void scheduleArchiveSave();
  void saveArchive();
  void notePlaybackPosition();
  // The position timer runs only while the player plays, so a paused or idle player has no timer to wake.
  void followPlaying(bool playing);

  // Hears the player's status for followPlaying (on the thread that sent it; followed on the main thread).
  class PositionTimerSwitch : public ZNPPlayerMonitor {
   public:
    explicit PositionTimerSwitch(std::function<void(bool playing)> follow) : follow_(std::move(follow)) {}
    void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

   private:
    std::function<void(bool playing)> follow_;
  };

  pal::Ref<ZNPPlayerManager> playerManager_;
  pal::Ref<ZNPPlayerView> playerView_;
  pal::Ref<pal::ViewController> contentViewController_;
  pal::Ref<KVPMainWindowPlayerMonitor> monitor_;
  pal::ObservationToken windowCloseObservation_;
  pal::Ref<MZRTrafficlightView> windowButtons_;
  std::vector<pal::ObservationToken> fullScreenObservations_;
  bool archiveSaveScheduled_ = false;
  pal::RunLoop::Timer positionTimer_;
  std::shared_ptr<PositionTimerSwitch> positionTimerSwitch_;  // registered weakly with the controller
  double lastNotedPosition_ = -1;
  pal::Ref<pal::MagnificationGestureRecognizer> magnification_;
  pal::Size windowSizeBeforeMagnification_;
};
