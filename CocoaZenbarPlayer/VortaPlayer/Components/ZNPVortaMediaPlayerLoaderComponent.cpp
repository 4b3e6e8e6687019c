/*
 * Opens and closes media in the engine for load and unload actions. A load finishes later than the
 * call: loadWithAction() announces phase 0, opens an address built from the item and remembers the
 * item; when a status message reports Prepared, sendMessage() fills the remembered item with the
 * engine's media attributes and sends phase 1. An unload announces both phases itself. The
 * remembered item is shared state guarded by mutex_.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaMediaPlayerLoaderComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "pal/foundation/URL.h"

const ZNPPlayerComponentClass& ZNPVortaMediaPlayerLoaderComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaMediaPlayerLoaderComponent>(
      "ZNPVortaMediaPlayerLoaderComponent", &ZNPPlayerMediaLoaderComponent::classObject(),
      {.receivablePropertyKeys = {{ZNPPlayerCurrentMediaItemPropertyKey, ZNPPlayerStatusPropertyKey}},
       .respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaMediaPlayerLoaderComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

pal::Ref<pal::Object> ZNPVortaMediaPlayerLoaderComponent::currentMediaItem() const {
  // Hands out a strong reference, so the item stays alive for the caller even if an unload resets
  // the field.
  std::lock_guard lock(mutex_);
  return currentMediaItem_;
}

std::optional<std::string> ZNPVortaMediaPlayerLoaderComponent::percentString(
    const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  // The legal URL characters, less every reserved one: what remains is letters, digits and "-._~".
  static const pal::URLCharacterSet allowed =
      pal::urlLegalCharacters() & pal::everythingExcept("!*'();:@&=+$,/?%#[]");
  return pal::percentEscape(*text, allowed);
}

std::optional<std::string> ZNPVortaMediaPlayerLoaderComponent::vortaPlayerSchemaWithMediaItem(
    const pal::Ref<ZNPMediaItem>& mediaItem,
    const std::optional<pal::Dictionary>& userInfo) {
  auto url = mediaItem ? mediaItem->URL() : std::nullopt;
  if (!url) {
    return std::nullopt;
  }
  // Escaping keeps characters of the path from being read as parameters: "/a&b" becomes
  // "%2Fa%26b", so its "&" does not end localfile.
  std::string schema = "kivolive://sso/localfile=" + *percentString(url->path()) + "&pathencoded=1";
  if (userInfo) {
    auto it = userInfo->find(ZNPPlayerItemProgressAttributeKey);
    // Only a position into the media is a start position; zero and negative progress start at the top.
    if (it != userInfo->end() && it->second.isNumber() && it->second.intValue() > 0) {
      // Milliseconds become whole seconds, rounded down: 90500 gives 90, and 999 gives
      // "&startpos=0".
      schema += "&startpos=" + std::to_string(it->second.intValue() / 1000);
    }
  }
  return schema;
}

void ZNPVortaMediaPlayerLoaderComponent::loadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  auto mediaItem = action->payload().asObject<ZNPMediaItem>();
  // Phase 0 is already out, so a load that stops here or at the engine check below answers with an
  // error message in place of phase 1.
  if (!player->testFlight(mediaItem)) {
    player->sendMessage(player->emptyErrorMessageWithError(
        pal::Error::make(ZNPVortaPlayerErrorDomain, ZNPVortaPlayerRefusedMediaErrorCode)));
    return;
  }
  auto adapter = player->playerAdapter();
  if (!adapter) {
    // Without an engine nothing would ever answer the load; say so instead of staying silent.
    ZNP_LOG(ZNPLogLevelError,
            "Loader '" + description() + "' has no engine to open '" + mediaItem->description() + "'.");
    player->sendMessage(player->emptyErrorMessageWithError(
        pal::Error::make(ZNPVortaPlayerErrorDomain, ZNPVortaPlayerNoEngineErrorCode,
                         {{"NSLocalizedDescription", "The player has no playback engine."}})));
    return;
  }
  // Dereferencing the schema requires an item with a URL, as the result is empty otherwise. The
  // action's user info may add the start position.
  adapter->open(*vortaPlayerSchemaWithMediaItem(mediaItem, action->userInfo()));
  std::lock_guard lock(mutex_);
  currentMediaItem_ = mediaItem;
}

void ZNPVortaMediaPlayerLoaderComponent::unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0);
  if (auto adapter = player->playerAdapter()) {
    adapter->stop();
  }
  {
    // The lock ends before phase 1 is announced, so a receiver that calls currentMediaItem() in
    // response does not block on mutex_ and no longer finds the unloaded item.
    std::lock_guard lock(mutex_);
    currentMediaItem_.reset();
  }
  player->announceAction(action, 1);
}

void ZNPVortaMediaPlayerLoaderComponent::sendMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  auto property = std::dynamic_pointer_cast<ZNPPlayerPropertyMessage>(message);
  if (!property || property->keyPath() != ZNPPlayerStatusPropertyKey) {
    ZNPPlayerMediaLoaderComponent::sendMessage(message);
    return;
  }
  if (ZNPPlayerStatusFromValue(property->value()) != ZNPPlayerStatus::Prepared) {
    return;
  }
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  auto mediaItem = std::dynamic_pointer_cast<ZNPMediaItem>(currentMediaItem());
  auto adapter = player->playerAdapter();
  // Attributes are stored before the message is sent, so its receivers find them on the item.
  // Without an item, an engine or media infos this step is skipped and the message can still go
  // out.
  if (mediaItem && adapter) {
    if (auto infos = adapter->mediaInfos()) {
      for (const auto& [key, value] : *infos) {
        mediaItem->setValueForMediaAttributeKey(value, key);
      }
    }
  }
  auto loaded = player->emptyActionMessageWithActionType(ZNPPlayerLoadMediaActionType, 1);
  if (loaded) {
    // With no remembered item the body is an empty value, not a null item pointer.
    loaded->setBody(mediaItem ? pal::Value(mediaItem) : pal::Value());
    player->sendMessage(loaded);
  }
}
