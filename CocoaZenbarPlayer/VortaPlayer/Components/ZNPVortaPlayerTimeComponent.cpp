/*
 * Supplies seeking, duration and current time for a Vorta player by going through the player to
 * its engine adapter. Reads and seeks look the adapter up afresh on every call, and the reads give
 * 0 when there is none. Time changes travel the other way: an observation on the adapter builds a
 * property message and sends it through the player. Joining a controller takes two steps, first
 * dropping the old observation, then starting one on the new player's adapter; mutex_ guards just
 * that token.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerTimeComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerTimeComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerTimeComponent>(
      "ZNPVortaPlayerTimeComponent", &ZNPPlayerTimeComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

ZNPVortaPlayerTimeComponent::~ZNPVortaPlayerTimeComponent() = default;

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerTimeComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

std::int64_t ZNPVortaPlayerTimeComponent::duration() const {
  auto adapter = this->adapter();
  return adapter ? adapter->duration() : 0;
}

std::int64_t ZNPVortaPlayerTimeComponent::currentTime() const {
  auto adapter = this->adapter();
  return adapter ? adapter->currentTime() : 0;
}

bool ZNPVortaPlayerTimeComponent::didObserve() const {
  std::lock_guard lock(mutex_);
  return currentTimeObservation_.isActive();
}

// The argument is ignored, so the old observation ends whether the controller is a new one, the
// same one or null.
void ZNPVortaPlayerTimeComponent::willAddToPlayerController(const pal::Ref<ZNPPlayerController>&) {
  pal::ObservationToken ending;
  {
    std::lock_guard lock(mutex_);
    ending = std::move(currentTimeObservation_);
  }
  // Ended outside the lock: ending waits for a callback running on the engine's thread.
}

void ZNPVortaPlayerTimeComponent::didAddToPlayerController(const pal::Ref<ZNPPlayerController>& controller) {
  auto player = controller ? std::dynamic_pointer_cast<ZNPVortaPlayer>(controller->player()) : nullptr;
  auto adapter = player ? player->playerAdapter() : nullptr;
  if (!adapter) {
    return;
  }
  // The callback holds the player weakly, since a strong reference would keep it alive as long as
  // the observation lasts. The adapter is kept as a bare address that is compared but never
  // dereferenced.
  pal::Weak<ZNPVortaPlayer> weakPlayer = player;
  const MZRVortaPlayerAdapter* observed = adapter.get();
  auto token = adapter->addObserver(
      MZRVortaPlayerAdapter::kCurrentTimeKey, pal::KeyValueObservingOptionNew,
      [weakPlayer, observed](pal::Object& object, const std::string&, const pal::KeyValueChange& change) {
        auto player = weakPlayer.lock();
        if (!player || &object != observed) {
          return;
        }
        player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerCurrentTimePropertyKey,
                                                                            change.newValue));
      });
  // Locked after addObserver has returned, so registering with the adapter never runs under
  // mutex_.
  std::lock_guard lock(mutex_);
  currentTimeObservation_ = std::move(token);
}

void ZNPVortaPlayerTimeComponent::seekWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  // Announced before the adapter is looked up, so a seek on a player without an adapter still has
  // its message.
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  if (!adapter) {
    return;
  }
  // The adapter announces nothing when a seek is done, so a seek has only its will-message; the current-time
  // messages show where it landed.
  adapter->seekToTime(action->payload().intValue());
}
