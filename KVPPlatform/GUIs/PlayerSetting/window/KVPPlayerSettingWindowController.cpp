/*
 * Runs a panel window from creation to closing. The factories build the controller and start the
 * will-close observation; window() creates the window on first use, observes its loss of key
 * status and fills it through windowDidLoad. showWindow goes through window(), so showing is
 * enough to load everything. Both notices end in detachAndClose.
 */
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindowController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"
#include "pal/ui/WindowNotifications.h"

namespace {

// The panel's first size, before the root list gives it its own.
constexpr pal::Size kInitialContentSize{150, 108};

}  // namespace

pal::Ref<KVPPlayerSettingWindowController> KVPPlayerSettingWindowController::initWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager) {
  return initWithDataSource(KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(manager));
}

pal::Ref<KVPPlayerSettingWindowController> KVPPlayerSettingWindowController::initWithDataSource(
    pal::Ref<KVPPlayerSettingDataSource> dataSource) {
  auto controller = std::make_shared<KVPPlayerSettingWindowController>(PrivateTag{}, std::move(dataSource));
  // Done after construction because the observation needs a shared pointer to the controller,
  // which does not exist yet inside the constructor.
  controller->observeWillClose();
  return controller;
}

KVPPlayerSettingWindowController::KVPPlayerSettingWindowController(
    PrivateTag,
    pal::Ref<KVPPlayerSettingDataSource> dataSource)
    : settingDataSource_(std::move(dataSource)) {}

void KVPPlayerSettingWindowController::observeWillClose() {
  // Weak, so that the registered block does not keep the controller alive.
  pal::Weak<KVPPlayerSettingWindowController> weakSelf = sharedFrom<KVPPlayerSettingWindowController>();
  // No window is named here because the parent can be set or changed later; windowWillClose picks
  // out the parent's notice.
  willCloseObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowWillCloseNotification, nullptr, [weakSelf](const pal::Notification& notification) {
        if (auto self = weakSelf.lock()) {
          self->windowWillClose(notification);
        }
      });
}

const pal::Ref<KVPPlayerSettingWindow>& KVPPlayerSettingWindowController::window() {
  if (!window_) {
    window_ = KVPPlayerSettingWindow::make(kInitialContentSize);
    pal::Weak<KVPPlayerSettingWindowController> weakSelf = sharedFrom<KVPPlayerSettingWindowController>();
    // Limited to this window, so it can only be registered once the window exists.
    resignKeyObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
        pal::kWindowDidResignKeyNotification, window_, [weakSelf](const pal::Notification& notification) {
          if (auto self = weakSelf.lock()) {
            self->windowDidResignKey(notification);
          }
        });
    // window_ is already set here, so a call to window() during loading returns it instead of
    // making a second one.
    windowDidLoad();
  }
  return window_;
}

void KVPPlayerSettingWindowController::windowDidLoad() {
  window_->setBackgroundColor(KVPPlayerSettingLayouts::colorWithHex(kBackgroundColorHex));
  // The window draws no title bar (see KVPPlayerSettingWindow::make); neither title nor buttons show.
  window_->setTitle("");
  window_->setStandardButtonsHidden(true, true);
  rootViewController_ = KVPPlayerSettingRootViewController::initWithDataSource(settingDataSource_);
  window_->setContentViewController(rootViewController_);
}

void KVPPlayerSettingWindowController::showWindow() {
  const pal::Ref<KVPPlayerSettingWindow>& panel = window();
  // Saved before the window shrinks, since the last step restores it. A frame of 150 x 108 at (40,
  // 60) becomes 0 x 0 at (40, 60), then grows back.
  const pal::Rect frame = panel->screenFrame();
  panel->setFrame({frame.origin, {0, 0}}, false, false);
  panel->makeKeyAndOrderFront();
  panel->setFrame(frame, true, true);
}

void KVPPlayerSettingWindowController::windowDidResignKey(const pal::Notification& notification) {
  if (window_ && notification.object == window_) {
    detachAndClose();
  }
}

void KVPPlayerSettingWindowController::windowWillClose(const pal::Notification& notification) {
  if (!window_ || !notification.object) {
    return;
  }
  // Looked up at each notice. With no parent, or when another window closes, the panel stays open.
  const pal::Ref<pal::Window> parent = window_->parentWindow();
  if (parent && notification.object == parent) {
    detachAndClose();
  }
}

void KVPPlayerSettingWindowController::detachAndClose() {
  // Detached first, so that from here on windowWillClose finds no parent to match.
  window_->setParentWindow(nullptr);
  window_->close();
}
