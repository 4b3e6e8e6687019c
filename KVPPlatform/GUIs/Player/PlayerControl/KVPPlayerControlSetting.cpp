/*
 * Opens the effects panel at the button and closes it when the player's state calls for it. The
 * element holds at most one panel controller, and a click drops a visible panel before making the
 * next. Player messages reach the panel and the button only through onMainThread, which does
 * nothing once the element is gone. While the panel is open, an anchor callback gives it the
 * button's current position.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSetting.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/dispatch/MainThread.h"

namespace {

constexpr unsigned kUnloadAspectWill = 0;

// The window's base coordinates in screen coordinates: a window with a place on the screen adds its origin.
pal::Point screenPointOf(pal::Point basePoint, const pal::Window* window) {
  // A null window or one of another type leaves the point as it is. With a window origin of (100,
  // 200), a base point of (10, 20) becomes (110, 220).
  if (const auto* placed = dynamic_cast<const KVPScreenWindow*>(window)) {
    const pal::Point origin = placed->screenFrame().origin;
    return {basePoint.x + origin.x, basePoint.y + origin.y};
  }
  return basePoint;
}

}  // namespace

KVPPlayerControlSetting::~KVPPlayerControlSetting() {
  if (!settingWindowController_ || !settingWindowController_->isWindowLoaded()) {
    return;
  }
  // The block captures the window itself, not this element, because the element may no longer
  // exist when it runs.
  pal::MainThread::run([window = settingWindowController_->window()] { window->close(); });
}

void KVPPlayerControlSetting::clickButton(pal::Control& sender) {
  // Comes before the manager check, so a click closes an open panel even when there is no manager
  // to open a new one for.
  dismissSettingWindow();
  const auto manager = playerManager();
  if (!manager) {
    return;
  }
  settingWindowController_ = KVPPlayerSettingWindowController::initWithPlayerManager(manager);
  const auto& panel = settingWindowController_->window();
  MZRDataReportResponder::setDataReportActionName(panel->contentView()->sharedFrom<pal::Object>(),
                                                  std::string("播放效果调节"));
  pal::Window* buttonWindow = sender.window();
  const pal::Point base = sender.convertRectToView(sender.bounds(), nullptr).origin;
  panel->setFrameOrigin(screenPointOf(base, buttonWindow));
  if (buttonWindow) {
    // The panel stands on the button's bottom-left corner, wherever the control bar puts the button as the
    // player window changes size.
    auto anchor = [button = pal::Weak<pal::View>(sender.sharedFrom<pal::View>()), last = base]() mutable {
      // Once the button is gone or has left its window, the last known origin is returned, so the
      // panel stays where it was. The lambda is mutable because it updates that origin on each
      // call.
      if (auto view = button.lock(); view && view->window()) {
        last = view->convertRectToView(view->bounds(), nullptr).origin;
      }
      return last;
    };
    panel->setParentWindow(buttonWindow->sharedFrom<pal::Window>(), std::move(anchor));
  }
  settingWindowController_->showWindow();
}

void KVPPlayerControlSetting::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = playerController()) {
    controller->addMonitor(sharedFrom<KVPPlayerControlSetting>(), ZNPPlayerMediaLoaderComponentKey);
  }
}

void KVPPlayerControlSetting::dismissSettingWindow() {
  if (!settingWindowController_ || !settingWindowController_->isWindowLoaded()) {
    return;
  }
  const auto& panel = settingWindowController_->window();
  // A panel that is loaded but not on screen is left alone, and its controller stays held until
  // the next click replaces it.
  if (!panel->isOnScreen()) {
    return;
  }
  panel->setParentWindow(nullptr);
  panel->close();
  // Must come last: panel is a reference obtained from this controller and is used up to the line
  // above.
  settingWindowController_.reset();
}

// Holds the element weakly, so pending work neither prolongs its life nor runs after its end.
void KVPPlayerControlSetting::onMainThread(std::function<void(KVPPlayerControlSetting& self)> work) {
  pal::MainThread::run([weak = pal::Weak<KVPPlayerControlSetting>(sharedFrom<KVPPlayerControlSetting>()),
                        work = std::move(work)] {
    if (auto self = weak.lock()) {
      work(*self);
    }
  });
}

void KVPPlayerControlSetting::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                   const ZNPPlayerActor& /*actor*/) {
  if (message.actionType() == ZNPPlayerLoadMediaActionType) {
    // Reacts to a load message of any aspect, which undoes the disabling done in
    // receiveErrorMessage.
    onMainThread([](KVPPlayerControlSetting& self) { self.button()->setEnabled(true); });
  } else if (message.actionType() == ZNPPlayerUnloadMediaActionType &&
             message.aspect() == kUnloadAspectWill) {
    onMainThread([](KVPPlayerControlSetting& self) { self.dismissSettingWindow(); });
  }
}

void KVPPlayerControlSetting::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                  const ZNPPlayerActor& /*actor*/) {
  if (message.componentKey()) {
    return;
  }
  onMainThread([](KVPPlayerControlSetting& self) {
    self.dismissSettingWindow();
    self.button()->setEnabled(false);
  });
}
