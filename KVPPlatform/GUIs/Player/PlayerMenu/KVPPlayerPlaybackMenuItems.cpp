/*
 * Runs the rows of the Playback submenu against the player that the row's context leads to. Set-up
 * fills a row and then adds its tick, title or enabled state, and a click looks the manager or
 * controller up again and sends the change to it. The speed label also listens to the player and
 * redraws itself when the rate changes. Rows do nothing on a click when the player object they
 * need is missing.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlaybackMenuItems.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/StringUtils.h"

namespace support = KVPPlayerMenuSupport;

namespace {

// Serves both as the lookup key and as the fallback template, so it must itself hold exactly one
// rate conversion.
constexpr char kSpeedTemplateKey[] = "Speed: %0.1fX";
constexpr std::string_view kRateConversion = "%0.1f";

}  // namespace

// ---- Play modes ----

void KVPPlayerPlayModeMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  const auto manager = support::playerManager(*this);
  // Ticking comes after the base has filled the row; with no manager no mode is ticked.
  menuItemView()->setSelected(manager && manager->playMode() == mode_);
}

void KVPPlayerPlayModeMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const auto manager = support::playerManager(*this);
  if (manager && manager->playMode() != mode_) {
    manager->setPlayMode(mode_);
  }
}

// ---- Speed label ----

std::string KVPPlayerSpeedValueMenuItem::speedTitle(const std::string& localizedTemplate, float rate) {
  // Only "%0.1f" once and "%%" are accepted in the template; anything else is not trusted.
  auto accepted = [](const std::string& text) {
    // "Speed: %0.1fX" counts one conversion and passes. "%d" fails at once, and "%%0.1f" fails
    // with a count of zero because its percent sign is escaped.
    int conversions = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        continue;
      }
      if (text.compare(i, 2, "%%") == 0) {
        // Steps over the second percent sign, which could otherwise be taken for the start of a
        // conversion.
        ++i;
      } else if (text.compare(i, kRateConversion.size(), kRateConversion) == 0) {
        ++conversions;
        // Moves four characters on, and the loop's own increment makes it the full five of
        // "%0.1f".
        i += kRateConversion.size() - 1;
      } else {
        return false;
      }
    }
    return conversions == 1;
  };
  // The two branches differ in value category, so the result is a temporary string; binding it to
  // a const reference keeps it alive until the function ends.
  const std::string& format =
      accepted(localizedTemplate) ? localizedTemplate : std::string(kSpeedTemplateKey);
  std::string result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%%") == 0) {
      result += '%';
      ++i;
    } else if (format.compare(i, kRateConversion.size(), kRateConversion) == 0) {
      // Only this fixed literal reaches the formatter, never the translated text. A rate of 1.5
      // turns "Speed: %0.1fX" into "Speed: 1.5X".
      result += pal::format("%0.1f", static_cast<double>(rate));
      i += kRateConversion.size() - 1;
    } else {
      result += format[i];
    }
  }
  return result;
}

void KVPPlayerSpeedValueMenuItem::menuItemViewDidLoad() {
  // The base fill is left out because this row's look is empty and its title comes from the rate.
  updateSpeed();
}

void KVPPlayerSpeedValueMenuItem::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = support::playerController(*this)) {
    controller->addMonitor(sharedFrom<KVPPlayerSpeedValueMenuItem>(), ZNPPlayerRateComponentKey);
  }
  // Reading the rate after subscribing shows the current value without waiting for a first
  // message.
  updateSpeed();
}

void KVPPlayerSpeedValueMenuItem::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                         const ZNPPlayerActor& /*actor*/) {
  // The subscription is made with the component key, so messages for its other properties are
  // dropped here.
  if (message.keyPath() != ZNPPlayerRatePropertyKey) {
    return;
  }
  // The rate may be reported from another thread; the row is only touched on the main thread.
  pal::MainThread::run(sharedFrom<KVPPlayerSpeedValueMenuItem>(),
                       [](KVPPlayerSpeedValueMenuItem& self) { self.updateSpeed(); });
}

void KVPPlayerSpeedValueMenuItem::updateSpeed() {
  const auto controller = support::playerController(*this);
  // Without a controller the label shows the normal rate, 1.0.
  const float rate = controller ? static_cast<float>(PropertyConvenience::playRate(*controller)) : 1.0f;
  menuItemView()->setTitle(speedTitle(support::localized(kSpeedTemplateKey), rate));
  setRowEnable(false);
}

// ---- Speed steps ----

void KVPPlayerSpeedStepMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  updateEnabled();
}

void KVPPlayerSpeedStepMenuItem::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  updateEnabled();
}

// The comparisons are strict: with a maximum of 2.0, Speed Up is enabled at 1.9 and disabled at
// 2.0. Without a controller the row keeps its state.
void KVPPlayerSpeedStepMenuItem::updateEnabled() {
  const auto controller = support::playerController(*this);
  if (!controller) {
    return;
  }
  const double rate = PropertyConvenience::playRate(*controller);
  const bool enabled = step_ > 0 ? PropertyConvenience::playRateMaxValue(*controller) > rate
                                 : rate > PropertyConvenience::playRateMinValue(*controller);
  support::setRowEnabled(*this, enabled);
}

void KVPPlayerSpeedStepMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (auto controller = support::playerController(*this)) {
    // The rate is read at the click, so the step applies to the rate in force then: from 1.0 the
    // two rows send 1.1 and 0.9.
    const double rate = PropertyConvenience::playRate(*controller);
    controller->sendActionType(ZNPPlayerRateActionType, sharedFrom<pal::Object>(), pal::Value(rate + step_));
  }
}

// ---- Speed reset, screenshots ----

void KVPPlayerSpeedResetMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (auto controller = support::playerController(*this)) {
    controller->sendActionType(ZNPPlayerRateActionType, sharedFrom<pal::Object>(), pal::Value(1));
  }
}

void KVPPlayerScreenshotMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  // Must follow the base fill's set-up of the row; the state may change later, when the streams
  // are known.
  enableByVideoStreams();
}

void KVPPlayerScreenshotMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (auto controller = support::playerController(*this)) {
    controller->sendActionType(ZNPPlayerScreenshotActionType, sharedFrom<pal::Object>());
  }
}

void KVPPlayerScreenshotFinderMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const pal::Value folder =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceScreenShotPicturePath);
  // A preference that is not a string leaves the click without effect.
  if (folder.isString()) {
    // Before the first screenshot the folder does not exist yet; the user asking for it makes it.
    MZRFileAccess::createFolderIfNeededAtPath(folder.stringValue());
    KVPDesktop::current()->revealFile(folder.stringValue());
  }
}
