/*
 * Play and pause for the Vorta engine, split into a request and a later confirmation. The action
 * methods announce phase 0 and start the engine call, but never announce phase 1. That comes from
 * sendMessage, once a status property message says that the engine is playing or paused. A status
 * change that no action asked for is therefore announced in the same way.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerPlayPauseComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "outside/vxengine/MZPlayerTypes.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerPlayPauseComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerPlayPauseComponent>(
      "ZNPVortaPlayerPlayPauseComponent", &ZNPPlayerPlayPauseComponent::classObject(),
      {.receivablePropertyKeys = {{ZNPPlayerIsPlayingPropertyKey, ZNPPlayerIsPausedPropertyKey,
                                   ZNPPlayerStatusPropertyKey}},
       .respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerPlayPauseComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

void ZNPVortaPlayerPlayPauseComponent::playWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player())) {
    // Announced before the engine call, so that phase 0 precedes any status change the call
    // causes.
    player->announceAction(action, 0);
    if (auto adapter = player->playerAdapter()) {
      adapter->play();
    }
  }
}

void ZNPVortaPlayerPlayPauseComponent::pauseWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player())) {
    player->announceAction(action, 0);
    if (auto adapter = player->playerAdapter()) {
      adapter->pause();
    }
  }
}

bool ZNPVortaPlayerPlayPauseComponent::isPlaying() const {
  auto adapter = this->adapter();
  // Compares with the one playing status, so isPlaying() and paused() are both false in any other
  // state or without an adapter.
  return adapter && adapter->status() == MZPlayer::VORTA_PLAYER_STATUS_PLAYING;
}

bool ZNPVortaPlayerPlayPauseComponent::paused() const {
  auto adapter = this->adapter();
  return adapter && adapter->status() == MZPlayer::VORTA_PLAYER_STATUS_PAUSED;
}

void ZNPVortaPlayerPlayPauseComponent::sendMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  auto property = std::dynamic_pointer_cast<ZNPPlayerPropertyMessage>(message);
  // Everything but a status property goes to the base class. Status messages are handled here
  // alone and are not passed on.
  if (!property || property->keyPath() != ZNPPlayerStatusPropertyKey) {
    ZNPPlayerPlayPauseComponent::sendMessage(message);
    return;
  }
  const auto status = ZNPPlayerStatusFromValue(property->value());
  // Other statuses confirm neither action, so they end here.
  if (status != ZNPPlayerStatus::Playing && status != ZNPPlayerStatus::Paused) {
    return;
  }
  auto player = this->player();
  if (!player) {
    return;
  }
  auto did = player->emptyActionMessageWithActionType(
      status == ZNPPlayerStatus::Playing ? ZNPPlayerPlayActionType : ZNPPlayerPauseActionType, 1);
  if (did) {
    auto mediaItem = player->currentMediaItem();
    // The body is the current media item, or an empty value when there is none.
    did->setBody(mediaItem ? pal::Value(mediaItem) : pal::Value());
    player->sendMessage(did);
  }
}
