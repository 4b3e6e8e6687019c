#pragma once
// KVPPlayerMainViewController: the player scene. It puts the player's output view, the title bar, the
// control bar, the context menu, the screenshot handler, the tips, the window mode and the playlist side
// panel together and is the context every one of them reaches the player through. It answers the mouse
// on the video (click to pause or play, double click for full screen, scrolls for seeking and volume),
// shows the controls while the mouse moves and fades them 5 seconds after it stopped, and above the video
// shows the audio-only scene for media without video or the error scene for a player error. Main thread
// only; player messages from other threads are moved to the main queue.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerAudioFileViewController.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerErrorViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainView.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPViewControllerPresenting.h"
#include "KVPView/Animation/MZRAnimationGroup.h"
#include "KVPView/View/MZRTrackViewDelegate.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/ViewController.h"

class KVPPlayerHeaderViewController;
class KVPPlayerControlFieldViewController;
class KVPPlayerMenuController;
class KVPPScreenShotController;
class KVPPlayerTipsViewController;
class KVPPlayerPlaylistViewController;
class KVPPlayerWindowMode;
class ZNPPlayerErrorMessage;

class KVPPlayerMainViewController : public pal::ViewController,
                                    public KVPPlayerContext,
                                    public ZNPPlayerMonitor,
                                    public MZRTrackViewDelegate,
                                    public KVPViewControllerPresenting {
 public:
  // The layout this controller stands for; it is built in code by loadView.
  static constexpr const char* kLayoutName = "KVPPlayerMainViewController";
  static constexpr const char* kReportParentName = "播放界面";
  static constexpr const char* kPlaylistReportName = "播放列表";
  // The menu action whose title and enabled state validateMenuItem answers.
  static constexpr const char* kTogglePlaylistAction = "togglePlaylist:";
  static constexpr pal::Size kDefaultSize{980, 552};
  static constexpr pal::Size kWindowMinSize{250, 140};
  // The playlist panel needs at least this much of the scene.
  static constexpr pal::Size kPlaylistMinSceneSize{550, 322};
  // The tracking options of the scene view: entered and exited, moved, active always.
  static constexpr unsigned kSceneTrackingOption = 131;
  static constexpr double kHideDelay = 5.0;
  static constexpr double kFadeUnitDuration = 1.0;
  // How long a mouse that left the window has to come back before the controls hide.
  static constexpr double kExitGrace = 0.1;
  static constexpr const char* kLoseFocusGroupIdentifier = "KivoPlayerLoseFocusOnOperation";

  // Keeps the manager and starts hearing the media loader and the minimise notice; the view is built
  // when it is first asked for.
  static pal::Ref<KVPPlayerMainViewController> initWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager);
  ~KVPPlayerMainViewController() override;

  // ---- Scene assembly ----
  // The scene view (a KVPPlayerMainView of the default size).
  void loadView() override;
  // Report name, menu controller, scene view set-up, output view, title bar, control bar, screenshots,
  // tips, playlist panel and window mode, in that order.
  void viewDidLoad() override;
  // The window may not be made smaller than 250 x 140 from now on.
  void viewDidAppear() override;
  // Dismisses the playlist panel and brings the window's buttons back.
  void viewWillDisappear() override;

  // The menu action: dismisses the playlist panel when it is presented, presents it otherwise.
  void togglePlaylist(const pal::Ref<pal::Object>& sender);
  // For the playlist item of a menu (the one whose action is togglePlaylist:): titles it "Hide Playlist"
  // while the panel is presented and "Show Playlist" otherwise, and answers whether the scene is at least
  // 550 x 322. The menu side forwards only that item.
  bool validateMenuItem(pal::MenuItem& item);

  // Presentation over the scene, with this controller as the animator.
  void presentViewController(const pal::Ref<pal::ViewController>& viewController);
  std::vector<pal::Ref<pal::ViewController>> presentedViewControllers() const override { return presented_; }
  void dismissViewController(const pal::Ref<pal::ViewController>& viewController) override;
  bool isPresenting(const pal::ViewController* viewController) const;
  // The animator: only the playlist panel presented by this controller moves; other pairs are ignored.
  void animatePresentationOfViewController(const pal::Ref<pal::ViewController>& presented,
                                           const pal::ViewController& presenting);
  void animateDismissalOfViewController(const pal::Ref<pal::ViewController>& presented,
                                        const pal::ViewController& presenting);

  // ---- KVPPlayerContext ----
  void togglePlaylist() override { togglePlaylist(nullptr); }
  void menuDidClose() override;
  void focusActiveChanged(bool active) override;
  pal::Ref<ZNPPlayerManager> playerManager() const override { return playerManager_; }
  pal::Ref<pal::View> playerContentView() const override;

  // ---- Mouse on the scene view ----
  // The responder's own mouse methods stay as they are: the scene view reports its mouse through these.
  using pal::Responder::mouseEntered;
  using pal::Responder::mouseExited;
  using pal::Responder::mouseMoved;
  void mouseTap(const pal::Event& event, MZRTrackView& view) override;
  void mouseDoubleClick(const pal::Event& event, MZRTrackView& view) override;
  void mouseMoved(const pal::Event& event, MZRTrackView& view) override;
  void mouseEntered(const pal::Event& event, MZRTrackView& view) override;
  void mouseExited(const pal::Event& event, MZRTrackView& view) override;
  void mouseScrolled(const pal::Event& event, long scrollDirection, MZRTrackView& view) override;
  // The same with the device's direction given (the platform's scroll events do not carry it).
  void mouseScrolled(const pal::Event& event, long scrollDirection, bool invertedFromDevice);
  bool respondsTo(Operation operation) const override;
  // The release of a button other than the left and right one: full screen, in the active area.
  void otherMouseUp(const pal::Event& event) override;
  // The controller follows its view in the responder chain: then the view's superview or window.
  pal::Responder* nextResponder() const override;

  // Whether the event lies in the active area: not on a visible title bar or control bar, and not on the
  // playlist panel while it is attached.
  bool eventIsValid(const pal::Event& event) const;
  // Restarts the 5 s hide timer.
  void beginMouserTimer();
  // Shows the title bar, the control bar (unless the panel covers the scene) and the window's buttons.
  void focusOnOperation();
  // Fades the title bar, then the control bar, and hides the cursor; only in the key window.
  void loseFocusOnOperation();
  void setWindowTitleButtonHidden(bool hidden);
  // Reading the flag clears it.
  bool igonalEvent();
  void setIgonalEvent(bool value) { igonalEvent_ = value; }
  bool hasPendingMouserTimer() const { return mouserTimer_.isValid(); }
  // Drops the pending hide timer; a timer already due finds itself stale.
  void clearMouserTimer();

  // ---- Scene content ----
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;
  // Removes any content, then asks for the current entry's media information and shows the audio-only
  // scene when it has no video stream.
  void showAudioFileScene();
  // Replaces the content by the error scene with the message's error.
  void showErrorView(const ZNPPlayerErrorMessage& message);
  // The view shown directly above the output view (nil: none).
  const pal::Ref<pal::View>& mainContentView() const { return mainContentView_; }
  void setMainContentView(const pal::Ref<pal::View>& view);
  const pal::Ref<KVPPlayerAudioFileViewController>& audioFileViewController();
  const pal::Ref<KVPPlayerErrorViewController>& errorViewController();
  // Pauses when the scene's window was minimised and the preference asks for it.
  void windowDidMiniaturize(const pal::Notification& notification);

  // ---- Parts ----
  const pal::Ref<KVPPlayerHeaderViewController>& headerViewController() const {
    return headerViewController_;
  }
  const pal::Ref<KVPPlayerControlFieldViewController>& controlFieldViewController() const {
    return controlFieldViewController_;
  }
  const pal::Ref<KVPPlayerMenuController>& menuController() const { return menuController_; }
  const pal::Ref<KVPPScreenShotController>& screenShotController() const { return screenShotController_; }
  const pal::Ref<KVPPlayerTipsViewController>& tipViewController() const { return tipViewController_; }
  const pal::Ref<KVPPlayerPlaylistViewController>& listViewController() const { return listViewController_; }
  const pal::Ref<KVPPlayerWindowMode>& windowMode() const { return windowMode_; }
  // The scene view, loaded when needed.
  pal::Ref<KVPPlayerMainView> mainView();

  std::string className() const override { return "KVPPlayerMainViewController"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPlayerMainViewController(PrivateTag, pal::Ref<ZNPPlayerManager> manager);

 private:
  void registerPlayerMonitor();
  pal::Window* sceneWindow();
  bool windowIsKey();
  pal::View* titleBarView() const;
  pal::View* controlBarView() const;
  // The panel's view while it is attached to a superview, else nullptr.
  pal::View* attachedPanelView() const;
  void mouserTimerFired(std::uint64_t generation);
  void exitGraceEnded(std::uint64_t generation);
  void toggleFullScreen();
  // Stops the fade of the controls under way, if any, so that it hides no bar any more.
  void endLoseFocusFade();
  // The pointer is over the scene of the key window without having entered it (it rested there when the
  // scene appeared or the window became key): the same as entering.
  void pointerRestingOnScene();

  pal::Ref<ZNPPlayerManager> playerManager_;
  pal::Ref<KVPPlayerHeaderViewController> headerViewController_;
  pal::Ref<KVPPlayerControlFieldViewController> controlFieldViewController_;
  pal::Ref<KVPPlayerMenuController> menuController_;
  pal::Ref<KVPPScreenShotController> screenShotController_;
  pal::Ref<KVPPlayerTipsViewController> tipViewController_;
  pal::Ref<KVPPlayerPlaylistViewController> listViewController_;
  pal::Ref<KVPPlayerWindowMode> windowMode_;
  std::vector<pal::Ref<pal::ViewController>> presented_;

  pal::RunLoop::Timer mouserTimer_;
  std::uint64_t mouserTimerGeneration_ = 0;
  bool igonalEvent_ = false;
  // The check after the mouse left the window; a move within the grace ends it.
  pal::RunLoop::Timer exitGraceTimer_;
  std::uint64_t exitGraceGeneration_ = 0;

  // The running fade of the controls, and the count of fades begun or ended: a step of a fade that has
  // been ended (by a show or a newer fade) hides nothing when it completes.
  pal::Ref<MZRAnimationGroup> loseFocusGroup_;
  std::uint64_t fadeGeneration_ = 0;

  pal::Ref<pal::View> mainContentView_;
  // Counts the changes of scene content, so that a media-information answer for an earlier load or one
  // overtaken by an error shows nothing.
  std::uint64_t contentGeneration_ = 0;
  pal::Ref<KVPPlayerAudioFileViewController> audioFileViewController_;
  pal::Ref<KVPPlayerErrorViewController> errorViewController_;
  pal::ObservationToken miniaturizeObservation_;
  // While the scene is on screen: its window becoming key.
  pal::ObservationToken becomeKeyObservation_;
};
