/*
 * Audio-track choice for the Vorta engine, reached through the player's adapter. The two getters
 * read the adapter live and keep no state here. A switch runs in order: announce phase 0, try the
 * engine, announce phase 1 with the track that resulted.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerAudioComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "pal/foundation/Exception.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerAudioComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerAudioComponent>(
      "ZNPVortaPlayerAudioComponent", &ZNPPlayerAudioComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerAudioComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

pal::Value ZNPVortaPlayerAudioComponent::audioTrackItems() const {
  auto adapter = this->adapter();
  auto infos = adapter ? adapter->audioTrackItems() : std::nullopt;
  // No list from the engine gives an empty value, while a list without tracks gives an empty
  // array, so callers can tell the two apart.
  if (!infos) {
    return {};
  }
  pal::Array items;
  for (std::size_t i = 0; i < infos->size(); ++i) {
    auto item = std::make_shared<ZNPAudioTrackItem>((*infos)[i]);
    // The position in the list becomes the stream index: the third track gets 2.
    item->setStreamIndex(static_cast<std::int64_t>(i));
    items.emplace_back(item);
  }
  return items;
}

std::int64_t ZNPVortaPlayerAudioComponent::currentAudioTrackIndex() const {
  auto adapter = this->adapter();
  return adapter ? adapter->currentAudioTrackIndex() : 0;
}

void ZNPVortaPlayerAudioComponent::switchWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const std::int64_t index = action->payload().intValue();
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  // Stays false when there is no adapter or when the setter throws, so both cases end like a plain
  // refusal.
  bool accepted = false;
  if (adapter) {
    try {
      accepted = adapter->setAudioTrackIndex(index);
    } catch (const pal::RangeException& e) {
      ZNP_LOG(ZNPLogLevelError, "Audio component '" + description() + "' refused track " +
                                    std::to_string(index) + ": " + e.what());
    }
  }
  // After a refusal the body is the track still in use: if 7 is refused while track 1 plays, phase
  // 1 carries 1, not 7.
  player->announceAction(action, 1, accepted ? action->payload() : pal::Value(currentAudioTrackIndex()));
}
