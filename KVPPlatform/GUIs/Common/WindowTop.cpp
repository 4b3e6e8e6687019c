/*
 * Ties a window's pin flag, its level and its full-screen bit together. The flag records what the
 * user wants, while the level follows it outside full screen. setFontTop changes both,
 * toggleFullScreen lowers the level around the desktop's toggle, and the observers of
 * followFullScreenNotices restore it when leaving full screen ends after that toggle has returned.
 */
#include "KVPPlatform/GUIs/Common/WindowTop.h"

#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/ui/WindowHost.h"
#include "pal/ui/WindowNotifications.h"

namespace WindowTop {

namespace {

constexpr char kFontTopKey[] = "WindowTop.fontTop";

pal::Ref<pal::Object> objectOf(pal::Window& window) {
  return window.sharedFrom<pal::Object>();
}

}  // namespace

bool isFullScreen(const pal::Window& window) {
  return (window.styleMask() & kWindowStyleMaskFullScreen) != 0;
}

int windowLevel(const pal::Window& window) {
  return window.level();
}

void setWindowLevel(pal::Window& window, int level) {
  window.setLevel(level);
}

bool fontTop(const pal::Window& window) {
  return pal::runtime::associatedObject(window, kFontTopKey).boolValue();
}

void setFontTop(pal::Window& window, bool top) {
  pal::WindowHost* host = pal::Window::host();
  // Unpinning is not refused, and without a host a pin is accepted. A refusal returns before the
  // flag is written, so fontTop() keeps its former value.
  if (top && host && !host->canKeepWindowAbove(window)) {
    // The desktop cannot keep it above the others: the window stays as it is, and whoever shows the pin
    // hears that it was refused rather than a pin that does nothing.
    MZR_LOG_INFO(std::string("keep on top refused: this desktop cannot keep a window above the others"));
    pal::NotificationCenter::defaultCenter().post(KVPPlayerNotifyDidChangeWindowTop, objectOf(window),
                                                  {{kWindowTopUnavailableKey, pal::Value(true)}});
    return;
  }
  pal::runtime::setAssociatedObject(window, kFontTopKey, pal::Value(top));
  // In full screen just the flag changes; the level catches up when the window leaves full screen.
  if (!isFullScreen(window)) {
    setWindowLevel(window, top ? KVPScreenWindow::kFloatingWindowLevel : KVPScreenWindow::kNormalWindowLevel);
  }
  // Posted last, so observers already read the new flag and level. It is also sent when the flag
  // had this value before.
  pal::NotificationCenter::defaultCenter().post(KVPPlayerNotifyDidChangeWindowTop, objectOf(window));
}

void toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) {
  // Hold the window: observers of the transition may let go of it meanwhile.
  const pal::Ref<pal::Object> keep = objectOf(window);
  setWindowLevel(window, KVPScreenWindow::kNormalWindowLevel);
  KVPDesktop::current()->toggleFullScreen(window, sender);
  // The style mask is looked at once, after the platform's toggle has returned.
  if (fontTop(window) && !isFullScreen(window)) {
    setWindowLevel(window, KVPScreenWindow::kFloatingWindowLevel);
  }
}

void headlessToggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>&) {
  // Worked out once, before the bit flips. Asking again afterwards would give the opposite answer
  // and post the wrong closing notice.
  const bool entering = !isFullScreen(window);
  auto& center = pal::NotificationCenter::defaultCenter();
  const pal::Ref<pal::Object> object = objectOf(window);
  center.post(
      entering ? pal::kWindowWillEnterFullScreenNotification : pal::kWindowWillExitFullScreenNotification,
      object);
  // Just the one bit changes: a mask of 3 becomes 16387 on entering and 3 again on leaving.
  window.setStyleMask(entering ? window.styleMask() | kWindowStyleMaskFullScreen
                               : window.styleMask() & ~kWindowStyleMaskFullScreen);
  center.post(
      entering ? pal::kWindowDidEnterFullScreenNotification : pal::kWindowDidExitFullScreenNotification,
      object);
}

void followFullScreenNotices() {
  static std::once_flag once;
  // Repeated calls add no second pair of observers.
  std::call_once(once, [] {
    auto& center = pal::NotificationCenter::defaultCenter();
    // Kept for the life of the process, as the platform's own bookkeeping would be.
    static pal::ObservationToken willEnter = center.addObserver(
        pal::kWindowWillEnterFullScreenNotification, nullptr, [](const pal::Notification& n) {
          if (auto* window = dynamic_cast<pal::Window*>(n.object.get())) {
            window->setStyleMask(window->styleMask() | kWindowStyleMaskFullScreen);
          }
        });
    static pal::ObservationToken didExit = center.addObserver(
        pal::kWindowDidExitFullScreenNotification, nullptr, [](const pal::Notification& n) {
          // Notices whose object is not a window, or is null, are ignored.
          if (auto* window = dynamic_cast<pal::Window*>(n.object.get())) {
            window->setStyleMask(window->styleMask() & ~kWindowStyleMaskFullScreen);
            if (fontTop(*window)) {
              setWindowLevel(*window, KVPScreenWindow::kFloatingWindowLevel);
            }
          }
        });
  });
}

}  // namespace WindowTop
