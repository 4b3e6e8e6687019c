/*
 * Builds the main window the first time it is asked for, then passes work on to the objects made
 * with it. window() creates the window, and windowDidLoad adds the drop helper, the content
 * controller and the observers. Files to open go to the content controller's player manager, drags
 * go to the drop helper, and the two menu commands go to the content controller. The observers
 * lift the window's size limits for full screen and set them again afterwards.
 */
#include "KVPPlatform/GUIs/Main/KVPMainWindowController.h"

#include <cfloat>

#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowContentViewController.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/WindowHost.h"
#include "pal/ui/WindowNotifications.h"

namespace {
constexpr pal::Size kContentSize{980, 552};
}  // namespace

// The object must be owned by a shared pointer before window() runs, because the set-up takes
// references to it through sharedFrom.
pal::Ref<KVPMainWindowController> KVPMainWindowController::init() {
  return std::make_shared<KVPMainWindowController>();
}

KVPMainWindowController::~KVPMainWindowController() {
  // window() hands out shared references, so the window may outlive this object. It was given a
  // bare this as its dragging destination, which would dangle if it were not cleared here.
  if (window_) {
    window_->setDraggingDestination(nullptr);
  }
}

const pal::Ref<KVPScreenWindow>& KVPMainWindowController::window() {
  if (!window_) {
    window_ = KVPScreenWindow::make(kContentSize);
    window_->setStyleMask(window_->styleMask() | pal::WindowStyleMaskFullSizeContentView);
    window_->setWindowController(sharedFrom<pal::Responder>());
    // window_ is already assigned at this point, so a call to window() made during the set-up gets
    // this window and does not build a second one.
    windowDidLoad();
  }
  return window_;
}

void KVPMainWindowController::windowDidLoad() {
  draggingHelper_ = MZRLocalFileDraggingHelper::initWithWindow(*window_);
  window_->setDraggingDestination(this);
  content_ = KVPMainWindowContentViewController::init();
  window_->setContentView(content_->view());
  content_->viewDidAppear();
  // Until a file names it, the window carries the application's name.
  window_->setTitle(pal::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName").stringValue());
  window_->setMaxSize(screenVisibleSize());

  auto& center = pal::NotificationCenter::defaultCenter();
  // The observers hold the controller weakly and lock it for the length of one call. A
  // notification that comes after its end does nothing.
  std::weak_ptr<KVPMainWindowController> weak = sharedFrom<KVPMainWindowController>();
  auto forward = [weak](void (KVPMainWindowController::*handler)(const pal::Notification&)) {
    return [weak, handler](const pal::Notification& notification) {
      if (auto self = weak.lock()) {
        ((*self).*handler)(notification);
      }
    };
  };
  observations_.push_back(center.addObserver(pal::kWindowWillEnterFullScreenNotification, nullptr,
                                             forward(&KVPMainWindowController::windowWillEnterFullScreen)));
  observations_.push_back(center.addObserver(pal::kWindowDidExitFullScreenNotification, nullptr,
                                             forward(&KVPMainWindowController::windowDidExitFullScreen)));
  observations_.push_back(center.addObserver(pal::kWindowDidChangeScreenNotification, nullptr,
                                             forward(&KVPMainWindowController::windowDidChangeScreen)));
}

void KVPMainWindowController::showWindow() {
  window()->makeKeyAndOrderFront();
}

void KVPMainWindowController::openFile(const pal::URL& url) {
  // Called for its effect: content_ is null until the window has been loaded.
  window();
  if (auto manager = content_ ? content_->playerManager() : nullptr) {
    PlayerManagerFile::openFile(*manager, url);
  }
}

void KVPMainWindowController::openFiles(const std::vector<pal::URL>& urls) {
  window();
  if (auto manager = content_ ? content_->playerManager() : nullptr) {
    PlayerManagerFile::openFiles(*manager, urls);
  }
}

unsigned KVPMainWindowController::draggingEntered(pal::DraggingInfo& info) {
  // Without a helper, that is before windowDidLoad, the drag is refused.
  return draggingHelper_ ? draggingHelper_->draggingEntered(info) : pal::DragOperationNone;
}

unsigned KVPMainWindowController::draggingUpdated(pal::DraggingInfo& info) {
  return draggingHelper_ ? draggingHelper_->draggingUpdated(info) : pal::DragOperationNone;
}

bool KVPMainWindowController::performDragOperation(pal::DraggingInfo& info) {
  return draggingHelper_ && draggingHelper_->performDragOperation(info);
}

pal::Size KVPMainWindowController::screenVisibleSize() const {
  pal::WindowHost* host = pal::Window::host();
  const auto frame = host ? host->screenVisibleFrame(window_.get()) : std::nullopt;
  return frame ? frame->size : pal::Size{};
}

void KVPMainWindowController::windowWillEnterFullScreen(const pal::Notification& notification) {
  if (notification.object.get() != window_.get()) {
    return;
  }
  // Saved before the minimum is overwritten below. With a minimum of 640 x 360, the memo keeps 640
  // x 360 while the window itself goes to 0 x 0, and windowDidExitFullScreen puts it back.
  windowMinSizeMemo_ = window_->minSize();
  window_->setMaxSize(pal::Size{FLT_MAX, FLT_MAX});
  window_->setMinSize(pal::Size{0, 0});
}

void KVPMainWindowController::windowDidExitFullScreen(const pal::Notification& notification) {
  if (notification.object.get() != window_.get()) {
    return;
  }
  // The maximum is measured anew, not remembered: windowDidChangeScreen skips changes made in full
  // screen, so the window may now be on another display.
  window_->setMaxSize(screenVisibleSize());
  window_->setMinSize(windowMinSizeMemo_);
}

void KVPMainWindowController::windowDidChangeScreen(const pal::Notification& notification) {
  // In full screen the limits stay lifted; setting the maximum here would bring back the
  // visible-frame limit too early.
  if (notification.object.get() != window_.get() || WindowTop::isFullScreen(*window_)) {
    return;
  }
  window_->setMaxSize(screenVisibleSize());
}

void KVPMainWindowController::keyDown(const pal::Event& event) {
  if (event.keyCode() == kReturnKeyCode && window_ && !WindowTop::isFullScreen(*window_)) {
    WindowTop::toggleFullScreen(*window_, sharedFrom<pal::Object>());
  }
}

bool KVPMainWindowController::respondsToAction(std::string_view action) const {
  // False until the window is loaded. performAction and validateMenuItem use content_ without
  // testing it, so they need a loaded window.
  return content_ && (action == KVPMainWindowContentViewController::kStopPlayAction ||
                      action == KVPMainWindowContentViewController::kTogglePlaylistAction);
}

void KVPMainWindowController::performAction(std::string_view action, pal::Object* sender) {
  // Turns the bare pointer into a shared one; a sender not owned by a shared pointer gives null.
  const pal::Ref<pal::Object> source = sender ? sender->weak_from_this().lock() : nullptr;
  if (action == KVPMainWindowContentViewController::kStopPlayAction) {
    content_->stopPlay(source);
  } else if (action == KVPMainWindowContentViewController::kTogglePlaylistAction) {
    content_->togglePlaylist(source);
  }
}

std::optional<bool> KVPMainWindowController::validateMenuItem(pal::MenuItem& item) {
  return content_->validateMenuItem(item, item.actionName());
}
