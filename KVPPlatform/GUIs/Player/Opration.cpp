/*
 * Remembers the last seek target and its send time on the controller itself, as associated
 * objects, so that quick steps add up even while the player still reports the old time. The step
 * functions read that base through currentPlayTimeToSeek, and seekPlayTime clamps, stores and
 * sends the result. A signal registered with the controller ends the memory at the next load.
 */
#include "KVPPlatform/GUIs/Player/Opration.h"

#include <algorithm>
#include <chrono>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerSignal.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "pal/dispatch/Clock.h"
#include "pal/runtime/AssociatedObjects.h"

namespace Opration {

namespace {

constexpr char kCurrentPlayTimeToSeekKey[] = "Opration.currentPlayTimeToSeek";
constexpr char kSeekPlayDateKey[] = "Opration.seekPlayDate";
constexpr char kPendingSeekSignalKey[] = "Opration.pendingSeekSignal";

std::int64_t storedPlayTimeToSeek(const ZNPPlayerController& controller) {
  return pal::runtime::associatedObject(controller, kCurrentPlayTimeToSeekKey).intValue();
}

// Ready from a remembered seek until the controller's next load resets it: a target sent for one media
// is no base for steps in the next one, even within the second (a repeat reopening the finished file
// after a step to its end would otherwise send the next step back from the old end).
class PendingSeekSignal : public ZNPPlayerSignal {
 public:
  void arm() { setReady(true); }
};

// Each controller gets one signal, made and registered at its first seek; later seeks only arm it
// again.
void armPendingSeek(ZNPPlayerController& controller) {
  auto signal = pal::runtime::associatedObjectAs<PendingSeekSignal>(controller, kPendingSeekSignalKey);
  if (!signal) {
    signal = std::make_shared<PendingSeekSignal>();
    pal::runtime::setAssociatedObject(controller, kPendingSeekSignalKey, pal::Value(signal));
    controller.addPlayerSignal(signal);
  }
  signal->arm();
}

// No signal means that no seek was ever remembered, which counts as outlived too.
bool pendingSeekOutlivedALoad(const ZNPPlayerController& controller) {
  auto signal = pal::runtime::associatedObjectAs<PendingSeekSignal>(controller, kPendingSeekSignalKey);
  return !signal || !signal->isReady();
}

}  // namespace

double currentDate() {
  pal::Clock& clock = pal::Clock::current();
  if (&clock == &pal::Clock::system()) {
    return pal::Date::now().secondsSince1970;
  }
  return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

// With 65000 sent 0.4 seconds ago the answer is 65000; after 1.2 seconds it is the player's own
// time. At exactly 1.0 the target still counts. Before any seek the date is 0, which a manual
// clock near 0 would take for recent, but the missing signal still leads to the player's time.
std::int64_t currentPlayTimeToSeek(const ZNPPlayerController& controller) {
  if (currentDate() - seekPlayDate(controller) > kPendingSeekLifetime ||
      pendingSeekOutlivedALoad(controller)) {
    return controller.valueForPropertyKey(ZNPPlayerCurrentTimePropertyKey).intValue();
  }
  return storedPlayTimeToSeek(controller);
}

void setCurrentPlayTimeToSeek(const ZNPPlayerController& controller, std::int64_t milliseconds) {
  pal::runtime::setAssociatedObject(controller, kCurrentPlayTimeToSeekKey, pal::Value(milliseconds));
}

double seekPlayDate(const ZNPPlayerController& controller) {
  return pal::runtime::associatedObject(controller, kSeekPlayDateKey).doubleValue();
}

// Storing a target alone does not make it pending; it is this setter that arms the signal.
void setSeekPlayDate(ZNPPlayerController& controller, double secondsSince1970) {
  pal::runtime::setAssociatedObject(controller, kSeekPlayDateKey, pal::Value(secondsSince1970));
  armPendingSeek(controller);
}

void seekPlayTime(ZNPPlayerController& controller, std::int64_t target, const pal::Ref<pal::Object>& source) {
  const std::int64_t duration = controller.valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).intValue();
  if (target == currentPlayTimeToSeek(controller)) {
    return;
  }
  std::int64_t clamped = std::max<std::int64_t>(target, 0);
  // An unknown duration (0 before the media is prepared) must not pull every seek back to the start.
  if (duration > 0) {
    clamped = std::min(clamped, duration);
  }
  // Both values are stored before the action goes out, so code that handles the action and asks
  // for the pending target gets the new one.
  setSeekPlayDate(controller, currentDate());
  setCurrentPlayTimeToSeek(controller, clamped);
  controller.sendActionType(ZNPPlayerSeekActionType, source, pal::Value(clamped));
}

// From a pending 3000 a step of -5000 asks for -2000, which seekPlayTime raises to 0.
void seekPlayTimeStepByStep(ZNPPlayerController& controller,
                            std::int64_t step,
                            const pal::Ref<pal::Object>& source) {
  seekPlayTime(controller, currentPlayTimeToSeek(controller) + step, source);
}

// The step is in the volume's own units, not in percent.
void seekVolumeStepByStep(ZNPPlayerController& controller,
                          std::int64_t step,
                          const pal::Ref<pal::Object>& source) {
  const double volume = PropertyConvenience::playVolumn(controller) + static_cast<double>(step);
  PropertyConvenience::setPlayVolumn(controller, volume, source);
}

// On a range of 0 to 200, 5 percent adds 10; a negative percent lowers the volume.
void increasePercentVolume(ZNPPlayerController& controller,
                           std::int64_t percent,
                           const pal::Ref<pal::Object>& source) {
  const double span = PropertyConvenience::playVolumnMaxValue(controller) -
                      PropertyConvenience::playVolumnMinValue(controller);
  const double volume =
      PropertyConvenience::playVolumn(controller) + static_cast<double>(percent) / 100.0 * span;
  PropertyConvenience::setPlayVolumn(controller, volume, source);
}

// The answer is the value just sent, not one read back from the player.
bool toggleMutedSource(ZNPPlayerController& controller, const pal::Ref<pal::Object>& source) {
  const bool muted = !controller.valueForPropertyKey(ZNPPlayerMutedPropertyKey).boolValue();
  controller.sendActionType(ZNPPlayerMuteActionType, source, pal::Value(muted));
  return muted;
}

}  // namespace Opration
