/*
 * Turns outside numbers into the player's status, by checking a boxed bus number against the known
 * statuses or by translating the engine's own numbering. The two numberings differ, so they must
 * not be mixed: 4 means playing to the engine but Paused on the bus.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"

#include "outside/vxengine/MZPlayerTypes.h"

std::optional<ZNPPlayerStatus> ZNPPlayerStatusFromValue(const pal::Value& value) {
  if (!value.isNumber()) {
    return std::nullopt;
  }
  // The cast can give a number that no status has; 7, for instance, matches no case and falls
  // through to nullopt.
  switch (const auto status = static_cast<ZNPPlayerStatus>(value.intValue())) {
    case ZNPPlayerStatus::EngineError:
    case ZNPPlayerStatus::Idle:
    case ZNPPlayerStatus::Opening:
    case ZNPPlayerStatus::Opened:
    case ZNPPlayerStatus::Prepared:
    case ZNPPlayerStatus::Playing:
    case ZNPPlayerStatus::Paused:
    case ZNPPlayerStatus::Stopped:
      return status;
  }
  return std::nullopt;
}

ZNPPlayerStatus ZNPPlayerStatusFromEngineStatus(std::int64_t engineStatus) {
  switch (engineStatus) {
    case MZPlayer::VORTA_PLAYER_STATUS_OPENING:
      return ZNPPlayerStatus::Opening;
    case MZPlayer::VORTA_PLAYER_STATUS_OPENED:
      return ZNPPlayerStatus::Opened;
    case MZPlayer::VORTA_PLAYER_STATUS_PREPARED:
      return ZNPPlayerStatus::Prepared;
    case MZPlayer::VORTA_PLAYER_STATUS_PLAYING:
      return ZNPPlayerStatus::Playing;
    case MZPlayer::VORTA_PLAYER_STATUS_PAUSED:
      return ZNPPlayerStatus::Paused;
    case MZPlayer::VORTA_PLAYER_STATUS_STOPPED:
      return ZNPPlayerStatus::Stopped;
    default:
      return ZNPPlayerStatus::Idle;
  }
}
