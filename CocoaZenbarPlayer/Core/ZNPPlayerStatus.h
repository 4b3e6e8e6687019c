#pragma once
// ZNPPlayerStatus: the player's status, the value of ZNPPlayerStatusPropertyKey, and the one mapping from the
// engine's status (MZPlayer::VORTA_PLAYER_STATUS: 0 idle, 1 opening, 2 opened, 3 prepared, 4 playing,
// 5 paused, 6 stopped). On the player bus and in logs the status stays its number (ZNPPlayerStatusValue);
// code compares the enum.

#include <cstdint>
#include <optional>

#include "pal/foundation/Value.h"

enum class ZNPPlayerStatus : std::int64_t {
  EngineError = -100,  // the engine adapter holds an error
  Idle = -1,           // nothing loaded, or a status the engine does not define
  Opening = 0,
  Opened = 1,
  Prepared = 2,
  Playing = 3,
  Paused = 4,
  Stopped = -1000,
};

// The number the bus carries.
constexpr std::int64_t ZNPPlayerStatusValue(ZNPPlayerStatus status) {
  return static_cast<std::int64_t>(status);
}
// A status property's value; nothing when it is not a number or no status has that number.
std::optional<ZNPPlayerStatus> ZNPPlayerStatusFromValue(const pal::Value& value);
// The engine's status as the player's: 1..6 are opening, opened, prepared, playing, paused and stopped;
// idle (0) and any other number are Idle.
ZNPPlayerStatus ZNPPlayerStatusFromEngineStatus(std::int64_t engineStatus);

// Opened, prepared, playing or paused.
constexpr bool ZNPPlayerStatusIsRunning(ZNPPlayerStatus status) {
  return status == ZNPPlayerStatus::Opened || status == ZNPPlayerStatus::Prepared ||
         status == ZNPPlayerStatus::Playing || status == ZNPPlayerStatus::Paused;
}
// Anything but idle and stopped.
constexpr bool ZNPPlayerStatusIsActive(ZNPPlayerStatus status) {
  return status != ZNPPlayerStatus::Idle && status != ZNPPlayerStatus::Stopped;
}
// Prepared, playing or paused: the media is loaded and has a position.
constexpr bool ZNPPlayerStatusHasLoadedMedia(ZNPPlayerStatus status) {
  return status == ZNPPlayerStatus::Prepared || status == ZNPPlayerStatus::Playing ||
         status == ZNPPlayerStatus::Paused;
}
