/*
 * Assembles the player scene and decides what it shows and when its controls are visible.
 * viewDidLoad stacks the player's output view, header and control bar, while the playlist panel
 * joins the scene only when presented. Mouse events pass eventIsValid where their position matters
 * and end in player actions, full screen or focusActiveChanged, which shows the bars and starts
 * the hide timer. Player messages swap the audio or error view through setMainContentView. Hide
 * timers, fades and media queries finish late, so each carries a generation number and does
 * nothing once its counter has moved on.
 */
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/Opration.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSlider.h"
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"
#include "KVPPlatform/GUIs/Player/PlayerTips/KVPPlayerTipsViewController.h"
#include "KVPPlatform/GUIs/Player/ScreenShot/KVPPScreenShotController.h"
#include "KVPPlatform/GUIs/Player/WindowMode/KVPPlayerWindowMode.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistViewController.h"
#include "KVPView/Animation/MZRAnimationUnit.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/ViewAnimator.h"
#include "pal/ui/Window.h"
#include "pal/ui/WindowButton.h"
#include "pal/ui/WindowNotifications.h"

namespace {

pal::Clock::Duration seconds(double value) {
  return std::chrono::duration_cast<pal::Clock::Duration>(std::chrono::duration<double>(value));
}

// A frame is in its superview's coordinates, so for the scene's direct subviews the point must be
// in scene coordinates. A null view holds no point.
bool frameHolds(const pal::View* view, pal::Point point) {
  return view && view->frame().containsPoint(point);
}

}  // namespace

// Creation takes two steps because registerPlayerMonitor calls sharedFrom, which needs a
// shared_ptr that already owns the object; the constructor is too early for that.
pal::Ref<KVPPlayerMainViewController> KVPPlayerMainViewController::initWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager) {
  auto controller = std::make_shared<KVPPlayerMainViewController>(PrivateTag{}, manager);
  controller->registerPlayerMonitor();
  return controller;
}

KVPPlayerMainViewController::KVPPlayerMainViewController(PrivateTag, pal::Ref<ZNPPlayerManager> manager)
    : playerManager_(std::move(manager)) {}

KVPPlayerMainViewController::~KVPPlayerMainViewController() {
  mouserTimer_.cancel();
  exitGraceTimer_.cancel();
}

// ---- Scene assembly ----

void KVPPlayerMainViewController::loadView() {
  setView(std::make_shared<KVPPlayerMainView>(pal::Rect{{0, 0}, kDefaultSize}));
}

pal::Ref<KVPPlayerMainView> KVPPlayerMainViewController::mainView() {
  return std::dynamic_pointer_cast<KVPPlayerMainView>(view());
}

pal::Ref<pal::View> KVPPlayerMainViewController::playerContentView() const {
  // Never made here: the pieces are made with the view and may ask from other threads.
  return isViewLoaded() ? const_cast<KVPPlayerMainViewController*>(this)->view() : nullptr;
}

void KVPPlayerMainViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  const auto self = sharedFrom<KVPPlayerMainViewController>();
  const std::shared_ptr<KVPPlayerContext> context = self;
  const auto scene = mainView();
  MZRDataReportResponder::setDataReportActionParentName(scene, std::string(kReportParentName));

  menuController_ = KVPPlayerMenuController::initWithPlayerContext(context);

  scene->setDelegate(std::static_pointer_cast<MZRTrackViewDelegate>(self));
  scene->setTrackEventTypeOption(scene->trackEventTypeOption() | MZRTrackView::kTrackScrollEvents);
  scene->setTrackingOption(kSceneTrackingOption);
  scene->setMenuController(menuController_);
  scene->setViewController(self);

  const pal::Rect frame = scene->frame();
  if (playerManager_) {
    const auto& player = playerManager_->playerController()->player();
    // The player's output object takes part only when it is a view; otherwise the cast gives null
    // and the scene is built without a picture.
    if (auto output = player ? std::dynamic_pointer_cast<pal::View>(player->outputObject()) : nullptr) {
      output->setFrame(frame);
      output->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
      // Below with no reference view means the bottom of the stack, so the header, the control bar
      // and the playlist panel, added later, draw over the picture.
      scene->addSubview(output, pal::WindowOrderingMode::Below, nullptr);
    }
  }

  headerViewController_ = std::make_shared<KVPPlayerHeaderViewController>(context);
  const auto& header = headerViewController_->view();
  const double headerHeight = header->frame().size.height;
  // The origin is at the bottom left, so the header has to be pushed to the top: a scene 500 high
  // with a header 40 high puts it at y = 460. The flexible lower margin keeps it there when the
  // scene grows.
  header->setFrame({0, frame.size.height - headerHeight, frame.size.width, headerHeight});
  header->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin);
  scene->addSubview(header);

  controlFieldViewController_ = KVPPlayerControlFieldViewController::initWithPlayerContext(context);
  scene->addSubview(controlFieldViewController_->view());

  screenShotController_ = KVPPScreenShotController::initWithPlayerContext(context);
  tipViewController_ = KVPPlayerTipsViewController::initWithPlayerContext(context);

  // The panel's view is loaded here for its report name but is not added to the scene.
  // animatePresentationOfViewController adds it, and attachedPanelView goes by its superview to
  // tell whether it is in.
  listViewController_ = KVPPlayerPlaylistViewController::initWithPlayerManager(playerManager_);
  MZRDataReportResponder::setDataReportActionName(listViewController_->view(),
                                                  std::string(kPlaylistReportName));
  addChildViewController(listViewController_);

  windowMode_ = KVPPlayerWindowMode::initWithPlayerContext(context);
}

void KVPPlayerMainViewController::viewDidAppear() {
  pal::ViewController::viewDidAppear();
  pal::Window* window = sceneWindow();
  if (!window) {
    return;
  }
  window->setMinSize(kWindowMinSize);
  // A pointer that already rests on the scene when it appears, or when its window becomes key, never
  // enters it: without this the controls stayed up until the pointer moved.
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  becomeKeyObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowDidBecomeKeyNotification, window->sharedFrom<pal::Object>(),
      [weakSelf](const pal::Notification&) {
        if (const auto strong = weakSelf.lock()) {
          strong->pointerRestingOnScene();
        }
      });
  pointerRestingOnScene();
}

// Stands in for a mouse-entered event: it shows the controls and starts the hide timer if the
// pointer is inside the scene's bounds. Both this method and focusActiveChanged need a key window,
// which is why viewDidAppear also has it called when the window becomes key.
void KVPPlayerMainViewController::pointerRestingOnScene() {
  pal::Window* window = sceneWindow();
  if (!window || !window->isKeyWindow()) {
    return;
  }
  const std::optional<pal::Point> location = window->mouseLocationOutsideOfEventStream();
  if (!location) {
    return;
  }
  const auto& scene = view();
  if (scene->bounds().containsPoint(scene->convertPointFromView(*location, nullptr))) {
    focusActiveChanged(true);
  }
}

void KVPPlayerMainViewController::viewWillDisappear() {
  pal::ViewController::viewWillDisappear();
  becomeKeyObservation_ = {};
  if (listViewController_ && isPresenting(listViewController_.get())) {
    dismissViewController(listViewController_);
  }
  // loseFocusOnOperation may have hidden the window's own buttons. The window can outlive the
  // scene, so they are given back here.
  setWindowTitleButtonHidden(false);
}

pal::Window* KVPPlayerMainViewController::sceneWindow() {
  return isViewLoaded() ? view()->window() : nullptr;
}

bool KVPPlayerMainViewController::windowIsKey() {
  pal::Window* window = sceneWindow();
  return window && window->isKeyWindow();
}

// ---- Playlist panel ----

void KVPPlayerMainViewController::togglePlaylist(const pal::Ref<pal::Object>&) {
  if (!listViewController_) {
    return;
  }
  if (isPresenting(listViewController_.get())) {
    dismissViewController(listViewController_);
  } else {
    presentViewController(listViewController_);
  }
}

// The title follows the panel's state at the moment of validation. The result enables the item,
// and both sides of the scene must reach the minimum: a scene that is wide enough but too low
// still disables it.
bool KVPPlayerMainViewController::validateMenuItem(pal::MenuItem& item) {
  const bool shown = listViewController_ && isPresenting(listViewController_.get());
  item.setTitle(
      pal::Bundle::mainBundle()->localizedString(shown ? "Hide Playlist" : "Show Playlist", "", ""));
  const pal::Size size = view()->frame().size;
  return size.width >= kPlaylistMinSceneSize.width && size.height >= kPlaylistMinSceneSize.height;
}

// presented_ records what is wanted, not what is on screen: it changes before the animations run,
// so a panel that is still sliding out already counts as not presented.
bool KVPPlayerMainViewController::isPresenting(const pal::ViewController* viewController) const {
  return std::any_of(presented_.begin(), presented_.end(),
                     [viewController](const auto& presented) { return presented.get() == viewController; });
}

void KVPPlayerMainViewController::presentViewController(const pal::Ref<pal::ViewController>& viewController) {
  if (!viewController || isPresenting(viewController.get())) {
    return;
  }
  presented_.push_back(viewController);
  animatePresentationOfViewController(viewController, *this);
}

void KVPPlayerMainViewController::dismissViewController(const pal::Ref<pal::ViewController>& viewController) {
  if (!viewController || !isPresenting(viewController.get())) {
    return;
  }
  std::erase(presented_, viewController);
  animateDismissalOfViewController(viewController, *this);
}

void KVPPlayerMainViewController::animatePresentationOfViewController(
    const pal::Ref<pal::ViewController>& presented,
    const pal::ViewController& presenting) {
  if (presented != listViewController_ || &presenting != this) {
    return;
  }
  const auto& scene = view();
  const pal::Size size = scene->frame().size;
  const auto& panel = presented->view();
  // The slide starts one scene height below the visible area: in an 800 by 500 scene the panel
  // starts at y = -500 and moves up to the scene's bounds.
  panel->setFrame({0, -size.height, size.width, size.height});
  // False when the panel is still attached because its dismissal has not finished; it is then not
  // added again and gets no second round of appear calls.
  const bool entering = panel->superview() != scene.get();
  if (entering) {
    presented->viewWillAppear();
    scene->addSubview(panel);
  }
  pal::View* controlBar = controlBarView();
  const pal::Rect bounds = scene->bounds();
  pal::AnimationContext::runAnimationGroup([&](pal::AnimationContext&) {
    pal::ViewAnimator animator(panel);
    animator.setFrame(bounds);
    animator.setAlphaValue(1.0);
    // focusOnOperation keeps the bar hidden for as long as the panel is attached and visible; the
    // dismissal shows it again.
    if (controlBar) {
      controlBar->setHidden(true);
    }
  });
  if (entering) {
    presented->viewDidAppear();
  }
}

void KVPPlayerMainViewController::animateDismissalOfViewController(
    const pal::Ref<pal::ViewController>& presented,
    const pal::ViewController& presenting) {
  if (presented != listViewController_ || &presenting != this) {
    return;
  }
  const pal::Size size = view()->frame().size;
  const auto& panel = presented->view();
  pal::View* controlBar = controlBarView();
  presented->viewWillDisappear();
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  pal::Weak<pal::ViewController> weakPanel = presented;
  pal::AnimationContext::runAnimationGroup(
      [&](pal::AnimationContext&) {
        pal::ViewAnimator animator(panel);
        animator.setFrame({0, -size.height, size.width, size.height});
        animator.setAlphaValue(0.0);
        if (controlBar) {
          controlBar->setHidden(false);
        }
      },
      [weakSelf, weakPanel] {
        const auto self = weakSelf.lock();
        const auto panel = weakPanel.lock();
        // A panel presented again while it was sliding out stays.
        if (!self || !panel || self->isPresenting(panel.get())) {
          return;
        }
        panel->view()->removeFromSuperview();
        panel->viewDidDisappear();
      });
}

// ---- Mouse ----

pal::View* KVPPlayerMainViewController::titleBarView() const {
  // view() makes the view when there is none, so isViewLoaded is asked first; a mere query must
  // not build a bar.
  return headerViewController_ && headerViewController_->isViewLoaded() ? headerViewController_->view().get()
                                                                        : nullptr;
}

pal::View* KVPPlayerMainViewController::controlBarView() const {
  return controlFieldViewController_ && controlFieldViewController_->isViewLoaded()
             ? controlFieldViewController_->view().get()
             : nullptr;
}

// Stays non-null while a dismissal slides the panel out, since the panel leaves its superview only
// when the animation completes. A mouse move during that time does not show the controls.
pal::View* KVPPlayerMainViewController::attachedPanelView() const {
  if (!listViewController_ || !listViewController_->isViewLoaded()) {
    return nullptr;
  }
  pal::View* panel = listViewController_->view().get();
  return panel->superview() ? panel : nullptr;
}

bool KVPPlayerMainViewController::respondsTo(Operation operation) const {
  switch (operation) {
    case Operation::MouseTap:
    case Operation::MouseDoubleClick:
    case Operation::MouseMoved:
    case Operation::MouseEntered:
    case Operation::MouseExited:
    case Operation::MouseScrolled:
      return true;
    default:
      return false;
  }
}

// True when the point is on the scene itself and not on a visible bar or the attached playlist.
// Hidden bars do not block, so a click where a faded header was still counts. For example, with
// the header at y 460 to 500, a point at y 480 is refused while the header shows and accepted once
// it is hidden, provided no panel covers it.
bool KVPPlayerMainViewController::eventIsValid(const pal::Event& event) const {
  if (!isViewLoaded()) {
    return false;
  }
  const auto scene = const_cast<KVPPlayerMainViewController*>(this)->view();
  const pal::Point point = scene->convertPointFromView(event.locationInWindow(), nullptr);
  pal::View* title = titleBarView();
  if (title && !title->isHidden() && frameHolds(title, point)) {
    return false;
  }
  pal::View* control = controlBarView();
  if (control && !control->isHidden() && frameHolds(control, point)) {
    return false;
  }
  if (listViewController_ && listViewController_->isViewLoaded()) {
    pal::View* panel = listViewController_->view().get();
    if (frameHolds(panel, point)) {
      // The panel has a frame even while it is out of the scene, so its superview decides whether
      // it really covers the point.
      return panel->superview() == nullptr;
    }
  }
  return true;
}

// A valid tap toggles play and pause. igonalEvent clears the flag set by menuDidClose, so the
// first valid tap after that is swallowed and the next one works again. Any status other than
// Playing sends the play action.
void KVPPlayerMainViewController::mouseTap(const pal::Event& event, MZRTrackView&) {
  if (!eventIsValid(event) || igonalEvent() || !playerManager_) {
    return;
  }
  const auto& controller = playerManager_->playerController();
  const auto status = ZNPPlayerStatusFromValue(controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey));
  controller->sendActionType(
      status == ZNPPlayerStatus::Playing ? ZNPPlayerPauseActionType : ZNPPlayerPlayActionType,
      sharedFrom<pal::Object>());
}

void KVPPlayerMainViewController::mouseDoubleClick(const pal::Event& event, MZRTrackView&) {
  if (eventIsValid(event)) {
    toggleFullScreen();
  }
}

void KVPPlayerMainViewController::toggleFullScreen() {
  if (pal::Window* window = sceneWindow()) {
    WindowTop::toggleFullScreen(*window, nullptr);
  }
}

void KVPPlayerMainViewController::otherMouseUp(const pal::Event& event) {
  if (eventIsValid(event)) {
    toggleFullScreen();
  }
}

// KVPPlayerMainView passes its unhandled events to this controller, so the chain must go on above
// the scene view. Returning the scene view itself would send an event round in a loop.
pal::Responder* KVPPlayerMainViewController::nextResponder() const {
  if (!isViewLoaded()) {
    return nullptr;
  }
  pal::View* scene = const_cast<KVPPlayerMainViewController*>(this)->view().get();
  if (pal::View* superview = scene->superview()) {
    return superview;
  }
  return scene->window();
}

void KVPPlayerMainViewController::mouseMoved(const pal::Event& event, MZRTrackView&) {
  // The mouse is still (or again) over the window: a pending check after it left is answered.
  exitGraceTimer_.cancel();
  ++exitGraceGeneration_;
  // With the playlist attached or the pointer over a visible bar, the hide timer is stopped and no
  // new one starts, so the controls do not vanish from under the pointer.
  if (eventIsValid(event) && !attachedPanelView()) {
    focusActiveChanged(true);
  } else {
    clearMouserTimer();
  }
}

// Unlike mouseMoved, this does not look at the position: entering anywhere, even over a bar, shows
// the controls and starts the hide timer.
void KVPPlayerMainViewController::mouseEntered(const pal::Event&, MZRTrackView&) {
  exitGraceTimer_.cancel();
  ++exitGraceGeneration_;
  focusActiveChanged(true);
}

void KVPPlayerMainViewController::mouseExited(const pal::Event&, MZRTrackView&) {
  // The controls stay when the mouse comes back at once; the check waits on the run loop rather than
  // holding the main thread.
  const std::uint64_t generation = ++exitGraceGeneration_;
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  // Cancelling is backed up by the number: if this exit took 7 and a move then made the counter 8,
  // a callback still carrying 7 changes nothing in exitGraceEnded.
  exitGraceTimer_.cancel();
  exitGraceTimer_ =
      pal::RunLoop::main().scheduleTimer(seconds(kExitGrace), [weakSelf, generation](pal::RunLoop::Timer&) {
        if (const auto strong = weakSelf.lock()) {
          strong->exitGraceEnded(generation);
        }
      });
}

void KVPPlayerMainViewController::exitGraceEnded(std::uint64_t generation) {
  if (generation == exitGraceGeneration_) {
    focusActiveChanged(false);
  }
}

void KVPPlayerMainViewController::mouseScrolled(const pal::Event& event,
                                                long scrollDirection,
                                                MZRTrackView&) {
  // The platform's scroll events carry their deltas as the device gives them, never inverted.
  mouseScrolled(event, scrollDirection, false);
}

void KVPPlayerMainViewController::mouseScrolled(const pal::Event& event,
                                                long scrollDirection,
                                                bool invertedFromDevice) {
  if (!playerManager_) {
    return;
  }
  auto& controller = *playerManager_->playerController();
  // Horizontal scrolling moves the play position and vertical scrolling the volume; a direction
  // that is neither is ignored. Unlike for taps, the pointer's position is not checked here.
  if (scrollDirection == MZRTrackView::kScrollHorizontal) {
    Opration::seekPlayTimeStepByStep(controller,
                                     KVPPlayerControlSlider::seekStepForScroll(event, invertedFromDevice),
                                     sharedFrom<pal::Object>());
  } else if (scrollDirection == MZRTrackView::kScrollVertical) {
    Opration::seekVolumeStepByStep(controller,
                                   KVPPlayerControlSlider::volumeStepForScroll(event, invertedFromDevice),
                                   sharedFrom<pal::Object>());
  }
}

// Showing and hiding alike are skipped while the window is not key.
void KVPPlayerMainViewController::focusActiveChanged(bool active) {
  if (!windowIsKey()) {
    return;
  }
  if (active) {
    pal::View* control = controlBarView();
    // Moves come in quick succession. While a hide timer is pending and the control bar is
    // visible, the controls are already up, so only the timer is restarted. Once the timer has
    // fired, mouserTimerFired has cleared it, and the next move goes through focusOnOperation,
    // which also ends a running fade.
    if (!(hasPendingMouserTimer() && control && !control->isHidden())) {
      focusOnOperation();
    }
    beginMouserTimer();
  } else {
    clearMouserTimer();
    loseFocusOnOperation();
  }
}

// Each call restarts the full delay. For example, two moves take the numbers 4 and 5; the first
// timer fires with 4, differs from 5 and returns, and the second one hides the controls.
void KVPPlayerMainViewController::beginMouserTimer() {
  const std::uint64_t generation = ++mouserTimerGeneration_;
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  // The timer replaced here is left to run out; it finds itself stale.
  mouserTimer_ =
      pal::RunLoop::main().scheduleTimer(seconds(kHideDelay), [weakSelf, generation](pal::RunLoop::Timer&) {
        if (const auto strong = weakSelf.lock()) {
          strong->mouserTimerFired(generation);
        }
      });
}

// The number goes up as well as the handle being dropped, because a callback that has not yet run
// would otherwise still match and hide the controls.
void KVPPlayerMainViewController::clearMouserTimer() {
  ++mouserTimerGeneration_;
  mouserTimer_ = {};
}

void KVPPlayerMainViewController::mouserTimerFired(std::uint64_t generation) {
  if (generation != mouserTimerGeneration_) {
    return;
  }
  mouserTimer_ = {};
  loseFocusOnOperation();
}

void KVPPlayerMainViewController::focusOnOperation() {
  // A fade under way ends here. Its steps would otherwise still hide their bar when they end (the show
  // replacing a step's alpha animation ends that step at once) and go on to the control bar, so the
  // controls a move brought back vanished again until the next move.
  endLoseFocusFade();
  pal::View* title = titleBarView();
  pal::View* control = controlBarView();
  if (title) {
    // The bars are unhidden before the alpha animation, as a hidden view would not be seen fading
    // in. While the playlist is attached and visible only the header comes back; the control bar
    // stays hidden.
    title->setHidden(false);
  }
  if (control) {
    pal::View* panel = attachedPanelView();
    control->setHidden(panel && !panel->isHidden());
  }
  pal::AnimationContext::runAnimationGroup([&](pal::AnimationContext&) {
    if (title) {
      pal::ViewAnimator(headerViewController_->view()).setAlphaValue(1.0);
    }
    if (control) {
      pal::ViewAnimator(controlFieldViewController_->view()).setAlphaValue(1.0);
    }
    setWindowTitleButtonHidden(false);
  });
}

// Each bar is faded to alpha 0 and then hidden in its step's completion. The hiding matters: at
// alpha 0 alone isHidden would stay false, and eventIsValid would go on refusing points over an
// invisible bar.
void KVPPlayerMainViewController::loseFocusOnOperation() {
  pal::Window* window = sceneWindow();
  if (!window || !window->isKeyWindow()) {
    return;
  }
  // Only this fade hides its bars: one that ran before (a second hide) ends with no effect.
  endLoseFocusFade();
  auto group = MZRAnimationGroup::make(std::string(kLoseFocusGroupIdentifier));
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  // Read after endLoseFocusFade, which raises the counter. Read before it, the number would be
  // stale at once and this fade's own completions would hide nothing.
  const std::uint64_t fade = fadeGeneration_;
  auto fadeUnit = [weakSelf, fade](const pal::Ref<pal::View>& target) {
    pal::Weak<pal::View> weakTarget = target;
    return MZRAnimationUnit::make(
        kFadeUnitDuration,
        [weakTarget](pal::AnimationContext&) {
          if (const auto view = weakTarget.lock()) {
            pal::ViewAnimator(view).setAlphaValue(0.0);
          }
        },
        [weakSelf, weakTarget, fade] {
          const auto self = weakSelf.lock();
          const auto view = weakTarget.lock();
          if (self && view && self->fadeGeneration_ == fade) {
            view->setHidden(true);
          }
        },
        true, std::nullopt);
  };
  if (headerViewController_) {
    group->addAnimationUnit(fadeUnit(headerViewController_->view()));
  }
  if (controlFieldViewController_) {
    group->addAnimationUnit(fadeUnit(controlFieldViewController_->view()));
  }
  loseFocusGroup_ = group;
  group->play();
  pal::Cursor::setHiddenUntilMouseMoves(true);
  // In full screen the window's buttons are left visible; in a normal window they go together with
  // the bars.
  setWindowTitleButtonHidden(!WindowTop::isFullScreen(*window));
}

void KVPPlayerMainViewController::endLoseFocusFade() {
  // The count goes up even when there is no group, and before stop(), so that a completion run by
  // stop() already sees a different number and leaves its bar visible.
  ++fadeGeneration_;
  if (loseFocusGroup_) {
    // The step under way still ends (its completion now hides nothing); no further step starts.
    loseFocusGroup_->stop();
    loseFocusGroup_ = nullptr;
  }
}

void KVPPlayerMainViewController::setWindowTitleButtonHidden(bool hidden) {
  if (pal::Window* window = sceneWindow()) {
    window->setStandardButtonHidden(pal::WindowButtonKind::Zoom, hidden);
    window->setStandardButtonHidden(pal::WindowButtonKind::Miniaturize, hidden);
    window->setStandardButtonHidden(pal::WindowButtonKind::Close, hidden);
  }
}

void KVPPlayerMainViewController::menuDidClose() {
  igonalEvent_ = true;
}

// Reading the flag also clears it, so one closing of the menu suppresses at most one tap.
bool KVPPlayerMainViewController::igonalEvent() {
  return std::exchange(igonalEvent_, false);
}

// ---- Scene content ----

void KVPPlayerMainViewController::registerPlayerMonitor() {
  setMainContentView(nullptr);
  if (playerManager_) {
    playerManager_->playerController()->addMonitor(
        std::static_pointer_cast<ZNPPlayerMonitor>(sharedFrom<KVPPlayerMainViewController>()),
        ZNPPlayerMediaLoaderComponentKey);
  }
  pal::Weak<KVPPlayerMainViewController> weakSelf = sharedFrom<KVPPlayerMainViewController>();
  // No object is given, as the scene has no window yet at creation, so notifications from other
  // windows arrive too; windowDidMiniaturize sorts them out.
  miniaturizeObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowDidMiniaturizeNotification, nullptr, [weakSelf](const pal::Notification& notification) {
        if (const auto strong = weakSelf.lock()) {
          strong->windowDidMiniaturize(notification);
        }
      });
}

void KVPPlayerMainViewController::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                       const ZNPPlayerActor&) {
  if (message.actionType() != ZNPPlayerLoadMediaActionType || message.aspect() != 1) {
    return;
  }
  pal::MainThread::run(sharedFrom<KVPPlayerMainViewController>(), [](KVPPlayerMainViewController& self) {
    if (self.errorViewController_ && self.errorViewController_->isViewLoaded()) {
      self.errorViewController_->view()->removeFromSuperview();
    }
    self.showAudioFileScene();
  });
}

void KVPPlayerMainViewController::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                      const ZNPPlayerActor&) {
  // An error that names a component does not get the error scene; only one without a component key
  // goes further.
  if (message.componentKey()) {
    return;
  }
  // Stopping loads nothing, and the engine-bound loader answers that empty load with a refusal. With no
  // entry current nothing has failed: Stop, clearing the list and quitting while playing show no error.
  if (playerManager_ && !playerManager_->playerController()->currentPlayerItem()) {
    return;
  }
  showErrorView(message);
}

void KVPPlayerMainViewController::showAudioFileScene() {
  pal::MainThread::run(sharedFrom<KVPPlayerMainViewController>(), [](KVPPlayerMainViewController& self) {
    // Clearing first uncovers the picture and raises contentGeneration_; the number is read after
    // that, so it stands for this request. If it is 5 and an error view makes it 6 before the
    // answer comes, the answer is dropped.
    self.setMainContentView(nullptr);
    const std::uint64_t generation = self.contentGeneration_;
    const auto item = self.playerManager_ ? self.playerManager_->currentPlayerItem() : nullptr;
    const auto generator =
        item ? self.playerManager_->mediaInfoGeneratorForMediaItem(item->mediaItem()) : nullptr;
    if (!generator) {
      return;
    }
    pal::Weak<KVPPlayerMainViewController> weakSelf = self.sharedFrom<KVPPlayerMainViewController>();
    // Only media whose information lists no video streams gets the audio view. A failed query or a
    // non-empty stream list leaves the player's picture uncovered, while a missing list counts as
    // no video.
    generator->generateMediaInfoWithCompletionHandler(
        [weakSelf, generation](const pal::Dictionary& attributes, const pal::Ref<pal::Error>& error) {
          if (error) {
            return;
          }
          auto found = attributes.find(kZNPMediaVideoInfosAttributeKey);
          const pal::Array* streams = found == attributes.end() ? nullptr : found->second.asArray();
          if (streams && !streams->empty()) {
            return;
          }
          const auto strong = weakSelf.lock();
          if (!strong) {
            return;
          }
          // The answer may arrive on another thread. The number is compared only after the switch
          // to the main thread, so the content cannot change between the check and the use.
          pal::MainThread::run(strong, [generation](KVPPlayerMainViewController& scene) {
            // Another load or an error came since this question was asked; its answer is not for now.
            if (generation != scene.contentGeneration_) {
              return;
            }
            const auto& audioView = scene.audioFileViewController()->view();
            audioView->setFrame(scene.view()->bounds());
            audioView->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
            scene.setMainContentView(audioView);
          });
        });
  });
}

void KVPPlayerMainViewController::showErrorView(const ZNPPlayerErrorMessage& message) {
  pal::MainThread::run(sharedFrom<KVPPlayerMainViewController>(),
                       [error = message.error()](KVPPlayerMainViewController& self) {
                         const auto& audio = self.audioFileViewController();
                         if (audio->isViewLoaded() && audio->view()->superview()) {
                           audio->view()->removeFromSuperview();
                           audio->viewDidDisappear();
                         }
                         const auto& errorScene = self.errorViewController();
                         errorScene->setError(error);
                         const auto& errorView = errorScene->view();
                         errorView->setFrame(self.view()->bounds());
                         errorView->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
                         self.setMainContentView(errorView);
                       });
}

// Replaces the content between the picture and the controls; null leaves the picture alone.
// Callers set the view's frame first. Each call raises the counter, even for null or the same
// view, which makes pending media answers stale.
void KVPPlayerMainViewController::setMainContentView(const pal::Ref<pal::View>& view) {
  ++contentGeneration_;
  const bool audioLoaded = audioFileViewController_ && audioFileViewController_->isViewLoaded();
  if (mainContentView_) {
    mainContentView_->removeFromSuperview();
    if (audioLoaded && mainContentView_ == audioFileViewController_->view()) {
      audioFileViewController_->viewDidDisappear();
    }
  }
  if (view) {
    const auto& scene = this->view();
    const pal::View* output = nullptr;
    if (playerManager_) {
      const auto& player = playerManager_->playerController()->player();
      output = player ? dynamic_cast<const pal::View*>(player->outputObject().get()) : nullptr;
    }
    // Placed just above the picture, the content covers it and stays under the header and the
    // control bar. When the picture is not in this scene, the bottom of the stack keeps the
    // content under them as well.
    if (output && output->superview() == scene.get()) {
      scene->addSubview(view, pal::WindowOrderingMode::Above, output);
    } else {
      scene->addSubview(view, pal::WindowOrderingMode::Below, nullptr);
    }
    if (audioFileViewController_ && audioFileViewController_->isViewLoaded() &&
        view == audioFileViewController_->view()) {
      audioFileViewController_->viewDidAppear();
    }
  }
  mainContentView_ = view;
}

const pal::Ref<KVPPlayerAudioFileViewController>& KVPPlayerMainViewController::audioFileViewController() {
  if (!audioFileViewController_) {
    audioFileViewController_ = std::make_shared<KVPPlayerAudioFileViewController>();
  }
  return audioFileViewController_;
}

const pal::Ref<KVPPlayerErrorViewController>& KVPPlayerMainViewController::errorViewController() {
  if (!errorViewController_) {
    errorViewController_ = std::make_shared<KVPPlayerErrorViewController>();
  }
  return errorViewController_;
}

void KVPPlayerMainViewController::windowDidMiniaturize(const pal::Notification& notification) {
  pal::Window* window = sceneWindow();
  // The observation covers every window, so the notification's object is compared with this
  // scene's window; miniaturizing another window must not pause playback.
  if (!window || notification.object.get() != static_cast<pal::Object*>(window) || !playerManager_) {
    return;
  }
  // The pause depends on a stored preference and is sent without looking at the play status.
  if (KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceMinimizeStopPlay).boolValue()) {
    playerManager_->playerController()->sendActionType(ZNPPlayerPauseActionType, sharedFrom<pal::Object>());
  }
}
