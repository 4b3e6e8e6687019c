#pragma once
// Seeking and volume steps on the player controller, shared by the menus, the scene's scroll handling and
// the progress slider so that they all step from the same pending seek target: seeks are coalesced (a
// request for the target already pending sends nothing) and clamped to the media, volume steps go through
// the clamping volume setter, and mute toggles. Main thread only: the remembered seek is not guarded.

#include <cstdint>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "pal/foundation/Object.h"

namespace Opration {

// How long a sent seek stays the base of further steps before the player's reported time takes over.
inline constexpr double kPendingSeekLifetime = 1.0;

// Seeks to target (ms) unless it equals the pending target (compared before clamping). The target is kept
// at 0 or above, and at the media's duration or below while the duration is known; then the target and the
// send time are remembered and the seek action is sent with the source.
void seekPlayTime(ZNPPlayerController& controller, std::int64_t target, const pal::Ref<pal::Object>& source);
// seekPlayTime with the pending target plus the signed step (ms).
void seekPlayTimeStepByStep(ZNPPlayerController& controller,
                            std::int64_t step,
                            const pal::Ref<pal::Object>& source);
// Sets the volume to the current volume plus the step; the volume setter keeps it within range.
void seekVolumeStepByStep(ZNPPlayerController& controller,
                          std::int64_t step,
                          const pal::Ref<pal::Object>& source);
// Sets the volume to the current volume plus percent / 100 of (maximum - minimum).
void increasePercentVolume(ZNPPlayerController& controller,
                           std::int64_t percent,
                           const pal::Ref<pal::Object>& source);
// Sends the mute action with the negation of the muted property; answers the new muted state.
bool toggleMutedSource(ZNPPlayerController& controller, const pal::Ref<pal::Object>& source);

// The pending seek target: the last target sent through seekPlayTime while it was sent at most
// kPendingSeekLifetime seconds ago and the controller has loaded nothing since, the player's current time
// otherwise.
std::int64_t currentPlayTimeToSeek(const ZNPPlayerController& controller);
void setCurrentPlayTimeToSeek(const ZNPPlayerController& controller, std::int64_t milliseconds);
// When the last seek was sent, in seconds since 1970 (0 before any). Setting it makes the stored target
// pending until the controller's next load.
double seekPlayDate(const ZNPPlayerController& controller);
void setSeekPlayDate(ZNPPlayerController& controller, double secondsSince1970);

// Now, in seconds since 1970, on the current pal::Clock: the wall clock normally; under a test's manual
// clock that clock's own time counted from 1970, so that only differences between two readings mean
// anything.
double currentDate();

}  // namespace Opration
