/*
 * Subtitles for the Vorta engine: listing the media's own streams, loading and unloading the main
 * subtitle, and shifting its time. Loading is asynchronous, so phase 1 comes from a completion
 * handler that holds the player weakly. The offset is the only state kept here; the rest is read
 * from the adapter.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerSubtitleComponent.h"

#include <cmath>

#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerSubtitleComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerSubtitleComponent>(
      "ZNPVortaPlayerSubtitleComponent", &ZNPPlayerSubtitleComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerSubtitleComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

pal::Value ZNPVortaPlayerSubtitleComponent::internalSubtitles() const {
  auto adapter = this->adapter();
  auto descriptions = adapter ? adapter->internalSubtitles() : std::nullopt;
  // No list gives an empty value; a list that yields no items gives an empty array.
  if (!descriptions) {
    return {};
  }
  pal::Array items;
  for (const auto& description : *descriptions) {
    // A missing name or language is passed as an empty string, and a description for which no item
    // can be made is left out.
    if (auto item = ZNPInternalSubtitleItem::itemWithName(
            description.name.value_or(""), description.language.value_or(""), description.identifier)) {
      items.emplace_back(item);
    }
  }
  return items;
}

double ZNPVortaPlayerSubtitleComponent::subtitleOffset() const {
  // The last offset asked for, in seconds, not a value read from the engine.
  return mainSubtitleOffset_.load();
}

pal::Ref<pal::Object> ZNPVortaPlayerSubtitleComponent::currentSubtitle() const {
  auto adapter = this->adapter();
  return adapter ? adapter->mainSubtitleItem() : nullptr;
}

void ZNPVortaPlayerSubtitleComponent::initializeInternalSubtitlesWithAction(
    const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  auto adapter = player ? player->playerAdapter() : nullptr;
  // Checked before phase 0, so an action that arrives after the streams are loaded produces no
  // messages at all.
  if (!adapter || adapter->didLoadInternalSubtitles()) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  auto mediaItem = action->payload().asObject<ZNPMediaItem>();
  // A payload that is not a media item, or one without a URL, leads to an empty path in the call
  // below.
  auto url = mediaItem ? mediaItem->URL() : std::nullopt;
  pal::Weak<ZNPVortaPlayer> weakPlayer = player;
  adapter->loadInternalSubTitlesWithURL(url ? url->path() : std::string(), [weakPlayer, action](bool) {
    if (auto player = weakPlayer.lock()) {
      player->announceAction(action, 1);
    }
  });
}

void ZNPVortaPlayerSubtitleComponent::loadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  if (!adapter) {
    return;
  }
  auto item = action->payload().asObject();
  // A refusal is only logged. The enable call still runs, and its error decides how the action
  // ends.
  if (!adapter->addSubtitleItem(item)) {
    ZNP_LOG(ZNPLogLevelError, "'" + player->description() + "' can not add subtitle item '" +
                                  (item ? item->description() : std::string("(null)")) + "'.");
  }
  pal::Weak<ZNPVortaPlayer> weakPlayer = player;
  adapter->enableMainSubtitleItem(item, [weakPlayer, action](const pal::Ref<pal::Error>& error) {
    auto player = weakPlayer.lock();
    if (!player) {
      return;
    }
    // The action ends in one of two ways: an error message marked with the subtitle component's
    // key, or phase 1, never both.
    if (error) {
      if (auto message = player->emptyErrorMessageWithError(error)) {
        message->setComponentKey(std::string(ZNPPlayerSubtitleComponentKey));
        player->sendMessage(message);
      }
      return;
    }
    player->announceAction(action, 1, action->payload());
  });
}

void ZNPVortaPlayerSubtitleComponent::unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  // Phase 1 follows only if the adapter reports that it disabled the subtitle; otherwise phase 0
  // stands alone.
  if (adapter && adapter->disableMainSubtitleItem()) {
    player->announceAction(action, 1, action->payload());
  }
}

void ZNPVortaPlayerSubtitleComponent::syncWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const double seconds = action->payload().doubleValue();
  player->announceAction(action, 0, action->payload());
  if (auto adapter = player->playerAdapter()) {
    // The offset is stepped in tenths of a second; the engine takes milliseconds, so nothing below a
    // second is lost on the way.
    adapter->setMainSubtitleTimeOffset(std::llround(seconds * 1000.0));
  }
  // Stored even without an adapter. A payload of -0.3 sends -300 to the engine, while
  // subtitleOffset() returns -0.3. The atomic lets another thread read it during the change.
  mainSubtitleOffset_.store(seconds);
  player->announceAction(action, 1, action->payload());
}
