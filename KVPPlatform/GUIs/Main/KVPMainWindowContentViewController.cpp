/*
 * Assembles the player core, swaps pages inside one root view and keeps the saved playlist in step
 * with events. init builds the stack and restores the list, and viewDidLoad registers the monitor
 * and picks the first page. After that, updateContentViewController chooses the welcome or
 * playlist page by entry count, showPlayerScene brings in the player, and both go through
 * setContentViewController. Playlist callbacks post a joint archive save, while status messages
 * start and stop a timer that writes the playing position. Callbacks given to timers,
 * notifications and the gesture recognizer hold the controller weakly, so they do not keep it
 * alive.
 */
#include "KVPPlatform/GUIs/Main/KVPMainWindowContentViewController.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistViewController.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/DocumentController.h"
#include "pal/ui/WindowHost.h"
#include "pal/ui/WindowNotifications.h"

// Construction takes two steps because build() needs a shared pointer to the controller itself,
// which is available only after make_shared has returned. The constructor therefore cannot do this
// work.
pal::Ref<KVPMainWindowContentViewController> KVPMainWindowContentViewController::init() {
  auto controller = std::make_shared<KVPMainWindowContentViewController>();
  controller->build();
  return controller;
}

// The playlist is shared and can outlive this controller, so the controller signs off as its
// delegate here. playlist() returns null when build() never made a manager.
KVPMainWindowContentViewController::~KVPMainWindowContentViewController() {
  positionTimer_.cancel();
  if (auto list = playlist()) {
    list->removeDelegate(this);
  }
}

void KVPMainWindowContentViewController::build() {
  auto self = sharedFrom<KVPMainWindowContentViewController>();
  // The log delegate is set before the stack is assembled, so messages logged during the assembly
  // already reach didReceiveLogMessage.
  ZNPLogger::defaultLogger().setDelegate(std::static_pointer_cast<ZNPLoggerDelegate>(self));

  ZNPVortaPlayer::registerComponentClasses();
  playerView_ = std::make_shared<ZNPPlayerView>(pal::Rect{{0, 0}, kPlayerViewSize});
  playerView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  auto player = ZNPVortaPlayer::playerWithOutputObject(playerView_);
  auto controller = ZNPPlayerController::controllerWithPlayer(player);
  playerManager_ = ZNPPlayerManager::managerWithPlayerController(controller);
  PlayerManagerPreference::loadPreferences(*playerManager_);
  playerManager_->setAutoPlayAfterLoaded(true);

  pal::Ref<ZNPPlaylist> restored = PlaylistStorage::restorePlaylist();
  // The lines below dereference the list, so a failed or absent restore has to become an empty
  // list rather than stay null.
  if (!restored) {
    restored = std::make_shared<ZNPPlaylist>();
  }
  playerManager_->setPlaylist(restored);
  PlaylistFile::loadMediaInfos(*restored);
  // The controller starts listening after the list has been filled, so the restored entries
  // themselves cause neither didAdd nor an archive save.
  restored->addDelegate(std::static_pointer_cast<ZNPPlaylistDelegate>(self));

  std::weak_ptr<KVPMainWindowContentViewController> weak = self;
  positionTimerSwitch_ = std::make_shared<PositionTimerSwitch>([weak](bool playing) {
    if (auto controller = weak.lock()) {
      controller->followPlaying(playing);
    }
  });
  controller->addMonitor(positionTimerSwitch_, ZNPPlayerStatusComponentKey);
  // No window is named as the sender because the view has no window yet at this point. The
  // observer therefore hears other windows close too, and windowWillClose compares the sender with
  // its own window.
  windowCloseObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowWillCloseNotification, nullptr, [weak](const pal::Notification& notification) {
        if (auto controller = weak.lock()) {
          controller->windowWillClose(notification);
        }
      });
}

pal::Value KVPMainWindowContentViewController::valueForKey(std::string_view key) const {
  if (key == "playerManager") {
    return pal::Value(playerManager_);
  }
  return pal::ViewController::valueForKey(key);
}

void KVPMainWindowContentViewController::loadView() {
  auto root = std::make_shared<pal::View>(pal::Rect{{0, 0}, kPlayerViewSize});
  root->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  setView(root);
  // The controller owns the recognizer, and the recognizer owns these callbacks. A strong pointer
  // in them would close a cycle and neither object would be freed.
  const pal::Weak<KVPMainWindowContentViewController> weakSelf =
      sharedFrom<KVPMainWindowContentViewController>();
  magnification_ =
      pal::MagnificationGestureRecognizer::make([weakSelf](pal::MagnificationGestureRecognizer& r) {
        if (auto self = weakSelf.lock()) {
          self->handleMagnificationGesture(r);
        }
      });
  magnification_->setShouldBegin([weakSelf](pal::MagnificationGestureRecognizer& r) {
    auto self = weakSelf.lock();
    return self && self->gestureRecognizerShouldBegin(r);
  });
  pal::MagnificationGestureRecognizer::attach(*root, magnification_);
  addWindowButtons();
}

// Records the frame size once per pinch. handleMagnificationGesture scales this fixed size instead
// of the current one, so successive change events do not compound.
bool KVPMainWindowContentViewController::gestureRecognizerShouldBegin(pal::MagnificationGestureRecognizer&) {
  if (pal::Window* window = view() ? view()->window() : nullptr) {
    windowSizeBeforeMagnification_ = window->frame().size;
  }
  return true;
}

void KVPMainWindowContentViewController::handleMagnificationGesture(
    pal::MagnificationGestureRecognizer& recognizer) {
  pal::Window* window = view() ? view()->window() : nullptr;
  const pal::Size start = windowSizeBeforeMagnification_;
  // Later ratios divide by the start size, so a side of zero has to stop here. Other recognizer
  // states than Changed leave the window as it is.
  if (!window || recognizer.state() != pal::MagnificationGestureRecognizer::State::Changed ||
      WindowTop::isFullScreen(*window) || start.width <= 0 || start.height <= 0) {
    return;
  }
  // The magnification is relative to the start of the pinch, with 0 meaning no change. At 0.25 the
  // factor is 1.25, so a 980 x 552 frame aims for 1225 x 690.
  const double factor = recognizer.magnification() + 1.0;
  pal::Size target{start.width * factor, start.height * factor};
  // The window's limits are its content's; the frame adds the title bar.
  const double decoration = window->frame().size.height - window->contentSize().height;
  const pal::Size minimum{window->minSize().width, window->minSize().height + decoration};
  if (target.width < minimum.width || target.height < minimum.height) {
    const double r = std::min(minimum.width / start.width, minimum.height / start.height);
    target = {start.width * r, start.height * r};
  }
  // A side without a known limit (no maximum, no screen) limits nothing: a 0 x 0 limit would shrink the
  // window to nothing.
  auto limitOf = [](double maximum, double screen) {
    const double a = maximum > 0 ? maximum : std::numeric_limits<double>::infinity();
    const double b = screen > 0 ? screen : std::numeric_limits<double>::infinity();
    return std::min(a, b);
  };
  // The desktop may show more than the frame (a menu bar, a frame the toolkit draws): the window as shown
  // stays within the screen.
  pal::Size screen = KVPScreenWindow::mainScreenVisibleFrame().size;
  if (pal::WindowHost* host = pal::Window::host(); host && screen.width > 0 && screen.height > 0) {
    const pal::Size around = host->sizeAroundFrame(*window);
    // Each side is kept at 1 or more because limitOf reads zero or less as no limit. Without this,
    // surroundings larger than the screen would lift the limit altogether. The test above likewise
    // skips an unknown screen, whose zero would otherwise turn into a limit of 1.
    screen = {std::max(1.0, screen.width - around.width), std::max(1.0, screen.height - around.height)};
  }
  const pal::Size maximum = window->maxSize();
  // A maximum height of 0 means there is none, so it has to stay 0. Adding a decoration of, say,
  // 30 to it would turn it into a real limit of 30 and squash the window.
  const pal::Size limit{limitOf(maximum.width, screen.width),
                        limitOf(maximum.height > 0 ? maximum.height + decoration : 0, screen.height)};
  if (target.width > limit.width || target.height > limit.height) {
    // One ratio for both sides keeps the proportions, and the smaller one makes both sides fit. A
    // 1000 x 600 start with a 1600 x 1200 limit gives min(1.6, 2.0) = 1.6, so the frame becomes
    // 1600 x 960.
    const double r = std::min(limit.width / start.width, limit.height / start.height);
    target = {start.width * r, start.height * r};
  }
  auto* placed = dynamic_cast<KVPScreenWindow*>(window);
  if (!placed) {
    // Other window types are sized by their content, so the title area counted in the target is
    // taken off again. The position is not adjusted on this path.
    window->setContentSize({target.width, std::max(0.0, target.height - decoration)});
    return;
  }
  // The same centre as now, where the desktop shows the window.
  const pal::Rect current = placed->screenFrame();
  // Half the old size is added and half the new size taken away. A 1000 x 600 frame at (100, 100)
  // growing to 1200 x 720 moves to (0, 40), and its centre stays at (600, 400).
  const pal::Point origin{current.origin.x + current.size.width / 2 - target.width / 2,
                          current.origin.y + current.size.height / 2 - target.height / 2};
  placed->setFrame(pal::Rect(origin, target), true, false);
  if (pal::WindowHost* host = pal::Window::host(); host && placed->isOnScreen()) {
    host->frameOriginChanged(*placed, origin);
  }
}

void KVPMainWindowContentViewController::addWindowButtons() {
  // As tall as the player's title bar, whose buttons they are while it shows; its title leaves them room.
  constexpr double kLeft = 12;
  constexpr double kHeight = 40;
  // Three buttons with two gaps of 8 between them.
  constexpr double kWidth = 3 * pal::WindowButton::kSize.width + 2 * 8;
  const pal::Ref<pal::View>& root = view();
  windowButtons_ = std::make_shared<MZRTrafficlightView>(
      pal::Rect{kLeft, root->frame().height() - kHeight, kWidth, kHeight});
  // The right and bottom margins stretch, which holds the buttons at the top left while the root
  // view is resized.
  windowButtons_->setAutoresizingMask(pal::ViewMaxXMargin | pal::ViewMinYMargin);
  root->addSubview(windowButtons_);
  std::weak_ptr<KVPMainWindowContentViewController> weak = sharedFrom<KVPMainWindowContentViewController>();
  // The buttons are hidden before full screen begins and come back only after it has ended, so
  // they stay out of sight during both transitions.
  for (const auto& [name, entering] : {std::pair{pal::kWindowWillEnterFullScreenNotification, true},
                                       std::pair{pal::kWindowDidExitFullScreenNotification, false}}) {
    // A structured binding cannot be captured by a lambda before C++20, so the flag is copied into
    // a plain variable.
    const bool enters = entering;
    fullScreenObservations_.push_back(pal::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [weak, enters](const pal::Notification& notification) {
          if (auto controller = weak.lock()) {
            controller->windowFullScreenWillChange(notification, enters);
          }
        }));
  }
}

void KVPMainWindowContentViewController::windowFullScreenWillChange(const pal::Notification& notification,
                                                                    bool entering) {
  const pal::Window* window = isViewLoaded() ? view()->window() : nullptr;
  // The observations cover all windows, so a message about another window must not touch these
  // buttons.
  if (window && notification.object.get() == static_cast<const pal::Object*>(window)) {
    windowButtons_->setHidden(entering);
  }
}

void KVPMainWindowContentViewController::viewDidLoad() {
  monitor_ = KVPMainWindowPlayerMonitor::monitorWithPlayerManager(
      playerManager_,
      std::static_pointer_cast<KVPMainWindowPlayerHost>(sharedFrom<KVPMainWindowContentViewController>()));
  monitor_->registerPlayerControllerMonitor();
  updateContentViewController();
}

void KVPMainWindowContentViewController::viewDidAppear() {
  // A page set before the root view had a window was not told that it appeared; it hears of it
  // here.
  if (contentViewController_) {
    contentViewController_->viewDidAppear();
  }
}

void KVPMainWindowContentViewController::viewWillDisappear() {
  if (auto list = playlist()) {
    PlaylistStorage::save(*list);
  }
  PlayerManagerPreference::savePreferences(*playerManager_);
}

// The type of the hosted controller is the record of which page is showing, so there is no
// separate flag to keep in step.
bool KVPMainWindowContentViewController::showsPlaylistPage() const {
  return dynamic_cast<KVPPlaylistViewController*>(contentViewController_.get()) != nullptr;
}

bool KVPMainWindowContentViewController::showsWelcomeScene() const {
  return dynamic_cast<KVPWelcomeViewController*>(contentViewController_.get()) != nullptr;
}

// Calling this again with the right page already up creates nothing. The player scene counts as
// neither page, so a call made while it shows replaces it: with three entries by the playlist
// page, with none by the welcome scene. Call it only when the player may go.
void KVPMainWindowContentViewController::updateContentViewController() {
  auto list = playlist();
  const std::size_t count = list ? list->count() : 0;
  if (count > 0 && !showsPlaylistPage()) {
    setContentViewController(KVPPlaylistViewController::initWithPlayerManager(playerManager_));
    showProgramNameAsTitle();
  }
  if (count == 0 && !showsWelcomeScene()) {
    auto welcome = KVPWelcomeViewController::init();
    welcome->setDelegate(std::static_pointer_cast<KVPWelcomeViewControllerDelegate>(
        sharedFrom<KVPMainWindowContentViewController>()));
    setContentViewController(welcome);
    showProgramNameAsTitle();
  }
}

void KVPMainWindowContentViewController::showProgramNameAsTitle() {
  // Named after what it plays while the player shows (showPlayerScene); the program's own name otherwise.
  if (isViewLoaded() && view()->window()) {
    view()->window()->setTitle(
        pal::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName").stringValue());
  }
}

void KVPMainWindowContentViewController::setContentViewController(const pal::Ref<pal::ViewController>& page) {
  if (page == contentViewController_) {
    return;
  }
  const pal::Ref<pal::View>& root = view();
  // The list is copied because removing a subview changes the root's own list during the loop.
  const std::vector<pal::Ref<pal::View>> old = root->subviews();
  if (contentViewController_) {
    contentViewController_->viewWillDisappear();
  }
  for (const auto& subview : old) {
    // The window buttons belong to the root and not to a page, so they survive the swap. The new
    // page is inserted below them and cannot cover them.
    if (subview != windowButtons_) {
      subview->removeFromSuperview();
    }
  }
  if (contentViewController_) {
    contentViewController_->viewDidDisappear();
  }
  const pal::Ref<pal::View>& pageView = page->view();
  pageView->setFrame(pal::Rect{{0, 0}, root->frame().size});
  pageView->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  page->viewWillAppear();
  root->addSubview(pageView, pal::WindowOrderingMode::Below, windowButtons_.get());
  contentViewController_ = page;
  // Without a window the page is not visible yet, and viewDidAppear passes the event on later.
  if (root->window()) {
    page->viewDidAppear();
  }
}

void KVPMainWindowContentViewController::welcomeViewControllerDidSelectFiles(
    KVPWelcomeViewController&,
    const std::vector<pal::URL>& urls) {
  if (urls.empty()) {
    return;
  }
  std::weak_ptr<ZNPPlayerManager> weak = playerManager_;
  // Opening files can lead to a page change, which would release the welcome page while its own
  // method is still calling this one. Deferring to the main queue lets that call return first. The
  // task takes its own copy of the URLs and does nothing if the manager has gone.
  pal::DispatchQueue::main()->async([weak, urls] {
    if (auto manager = weak.lock()) {
      PlayerManagerFile::openFiles(*manager, urls);
    }
  });
}

// Compares identity, not contents: a callback from a list the manager no longer uses must not
// change the page or trigger a save.
bool KVPMainWindowContentViewController::isOwnPlaylist(const ZNPPlaylist& list) const {
  return playlist().get() == &list;
}

void KVPMainWindowContentViewController::didAdd(ZNPPlaylist& list,
                                                const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                                                const pal::IndexSet&) {
  if (!isOwnPlaylist(list)) {
    return;
  }
  if (showsPlaylistPage()) {
    updateContentViewController();
  }
  PlaylistFile::loadMediaInfosForItems(list, items);
  scheduleArchiveSave();
}

void KVPMainWindowContentViewController::didRemove(ZNPPlaylist& list,
                                                   const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                                                   const pal::IndexSet&) {
  if (!isOwnPlaylist(list)) {
    return;
  }
  if (showsPlaylistPage()) {
    updateContentViewController();
  }
  auto controller = playerController();
  // While an entry is still current the player scene stays, even though other entries were
  // removed. It gives way once the list is empty or nothing is loaded.
  if (list.count() == 0 || !controller || !controller->currentPlayerItem()) {
    updateContentViewController();
  }
  for (const auto& item : items) {
    if (auto local = std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(item)) {
      if (auto path = local->thumbnailImagePath()) {
        std::error_code ignored;
        // The error_code form does not throw, so an image that is already gone does not interrupt
        // the removal of the others.
        std::filesystem::remove(*path, ignored);
      }
    }
  }
  scheduleArchiveSave();
}

void KVPMainWindowContentViewController::didMove(ZNPPlaylist& list, const pal::IndexSet&, std::int64_t) {
  if (isOwnPlaylist(list)) {
    scheduleArchiveSave();
  }
}

void KVPMainWindowContentViewController::scheduleArchiveSave() {
  // One save for a run of changes (a drop of many files, a clear).
  if (archiveSaveScheduled_) {
    return;
  }
  archiveSaveScheduled_ = true;
  pal::MainThread::post(
      pal::Weak<KVPMainWindowContentViewController>(sharedFrom<KVPMainWindowContentViewController>()),
      [](KVPMainWindowContentViewController& controller) {
        // The flag is cleared before the save, so a change arriving during it can schedule
        // another. If 200 callbacks come before this turn, the first one posts the save and the
        // other 199 return early.
        controller.archiveSaveScheduled_ = false;
        controller.saveArchive();
      });
}

void KVPMainWindowContentViewController::saveArchive() {
  if (KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceIncognitoState).boolValue()) {
    return;
  }
  if (auto list = playlist()) {
    PlaylistStorage::save(*list);
  }
}

void KVPMainWindowContentViewController::PositionTimerSwitch::receivePropertyMessage(
    const ZNPPlayerPropertyMessage& message,
    const ZNPPlayerActor&) {
  // The monitor is registered for the whole status component, so its other properties are dropped
  // here.
  if (message.keyPath() != ZNPPlayerStatusPropertyKey) {
    return;
  }
  const bool playing = ZNPPlayerStatusFromValue(message.value()) == ZNPPlayerStatus::Playing;
  // The function is copied into the task, so the task does not depend on this monitor still
  // existing when the main thread runs it.
  pal::MainThread::run([follow = follow_, playing] { follow(playing); });
}

void KVPMainWindowContentViewController::followPlaying(bool playing) {
  if (!playing) {
    positionTimer_.cancel();
    return;
  }
  // A repeated Playing message keeps the running timer. Restarting it each time would push the
  // next save back by a full interval.
  if (positionTimer_.isValid()) {
    return;
  }
  std::weak_ptr<KVPMainWindowContentViewController> weak = sharedFrom<KVPMainWindowContentViewController>();
  positionTimer_ = pal::RunLoop::main().scheduleRepeatingTimer(kPositionSaveInterval, [weak](auto&) {
    if (auto controller = weak.lock()) {
      controller->notePlaybackPosition();
    }
  });
}

void KVPMainWindowContentViewController::notePlaybackPosition() {
  auto controller = playerController();
  auto item =
      controller ? std::dynamic_pointer_cast<ZNPPlayerItem>(controller->currentPlayerItem()) : nullptr;
  // The status is read again because a tick can come before the message that stops the timer has
  // been handled.
  if (!item || ZNPPlayerStatusFromValue(controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey)) !=
                   ZNPPlayerStatus::Playing) {
    return;
  }
  // Only the position: the other remembered settings are written at unload, once their restoring after
  // the load is surely over.
  const double position = PropertyConvenience::currentTime(*controller);
  // A position of zero is not written, so it cannot replace progress remembered earlier. An
  // unchanged position needs no new save. The stored value starts at -1, which lets the first real
  // position through.
  if (position <= 0 || position == lastNotedPosition_) {
    return;
  }
  lastNotedPosition_ = position;
  PlayAttributes::setProgress(*item, position);
  saveArchive();
}

// Uses no member of the controller, which is what lets it run on whichever thread logs. Levels are
// matched exactly: 1, 3, 7 and 15 are passed on, and another value such as 5 is dropped.
void KVPMainWindowContentViewController::didReceiveLogMessage(ZNPLogger&,
                                                              const std::string& message,
                                                              unsigned level,
                                                              const BKRLayoutLogContext& context) {
  MZRLogLevel mapped;
  switch (level) {
    case 1:
      mapped = MZRLogLevel::Error;
      break;
    case 3:
      mapped = MZRLogLevel::Warning;
      break;
    case 7:
      mapped = MZRLogLevel::Info;
      break;
    case 15:
      mapped = MZRLogLevel::Debug;
      break;
    default:
      return;
  }
  MZRLog::log(mapped, message, context.filename().c_str(), static_cast<int>(context.lineNumber()),
              context.function().c_str());
}

void KVPMainWindowContentViewController::windowWillClose(const pal::Notification& notification) {
  if (!isViewLoaded() || !view()->window() || notification.object.get() != view()->window()) {
    return;
  }
  if (auto controller = playerController()) {
    controller->loadPlayerItem(nullptr);
  }
  updateContentViewController();
  auto space = KVPPStorageManager::shared()->getGlobalStorageSpace();
  if (space && space->preferenceValueForKey(KVPPreferenceIncognitoState).boolValue()) {
    pal::DocumentController::sharedDocumentController().clearRecentDocuments();
    // Emptying has to come before the viewWillDisappear call below, which saves the list as it
    // then stands without asking for the incognito setting. In the other order the entries would
    // be written to the archive.
    if (auto list = playlist()) {
      list->removeAllPlayerItems();
    }
  }
  viewWillDisappear();
}

void KVPMainWindowContentViewController::togglePlaylist(const pal::Ref<pal::Object>& sender) {
  if (auto scene = std::dynamic_pointer_cast<KVPPlayerMainViewController>(contentViewController_)) {
    scene->togglePlaylist(sender);
  }
}

// Loading a null entry unloads the current one. The page update then leaves the player scene for
// the page that suits the list, which keeps its entries.
void KVPMainWindowContentViewController::stopPlay(const pal::Ref<pal::Object>&) {
  if (auto controller = playerController()) {
    controller->loadPlayerItem(nullptr);
  }
  updateContentViewController();
}

// Stop depends on the player running, whatever page shows. Other commands are judged by the player
// scene and are disabled on the remaining pages.
bool KVPMainWindowContentViewController::validateMenuItem(pal::MenuItem& item, std::string_view action) {
  if (action == kStopPlayAction) {
    auto controller = playerController();
    return controller && controller->valueForPropertyKey(ZNPPlayerStatusIsRunningPropertyKey).boolValue();
  }
  if (auto scene = std::dynamic_pointer_cast<KVPPlayerMainViewController>(contentViewController_)) {
    return scene->validateMenuItem(item);
  }
  return false;
}

void KVPMainWindowContentViewController::showPlayerScene() {
  // The desktop names the window after what it plays (task switchers, window lists).
  auto item = playerManager_->currentPlayerItem();
  // The title is set before the early return below, so moving to the next entry renames the window
  // even though the scene stays.
  if (item && isViewLoaded() && view()->window()) {
    view()->window()->setTitle(item->title());
  }
  if (std::dynamic_pointer_cast<KVPPlayerMainViewController>(contentViewController_)) {
    return;
  }
  setContentViewController(KVPPlayerMainViewController::initWithPlayerManager(playerManager_));
}

void KVPMainWindowContentViewController::noteNewRecentDocumentURL(const pal::URL& url) {
  pal::DocumentController::sharedDocumentController().noteNewRecentDocumentURL(url);
}

void KVPMainWindowContentViewController::setReadyForSubtitle(bool ready) {
  if (auto controller = playerController()) {
    PlayerSubtitle::setReadyForSubtitle(*controller, ready);
  }
}

void KVPMainWindowContentViewController::loadSubtitleFrom(const pal::Ref<ZNPPlayerItem>& item) {
  if (auto controller = playerController()) {
    PlayerSubtitle::loadSubtitleFrom(*controller, item);
  }
}
