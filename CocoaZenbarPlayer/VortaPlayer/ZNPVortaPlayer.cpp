/*
 * Connects the general player to an engine adapter that draws into a video view. The adapter
 * reports back through delegates and three observed keys, which are turned into player messages:
 * status events go out through the main queue, while errors and completion are sent directly on
 * the notifying thread. The adapter can be attached only once the player is owned by a shared
 * pointer, since it registers references to the player.
 */
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaMediaInfoGenerator.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/ui/VideoView.h"

pal::Ref<ZNPVortaPlayer> ZNPVortaPlayer::playerWithOutputObject(const pal::Ref<pal::Object>& outputObject) {
  // Only a player view is accepted as output; for other objects no player is made.
  auto view = std::dynamic_pointer_cast<ZNPPlayerView>(outputObject);
  if (!view) {
    return nullptr;
  }
  auto player = std::make_shared<ZNPVortaPlayer>(view);
  auto videoView = std::make_shared<pal::VideoView>(view->bounds());
  view->setContentView(videoView);
  auto adapter = MZRVortaPlayerAdapter::make(videoView);
  // The player is still returned without an adapter, so callers must expect playerAdapter() to be
  // null.
  if (!adapter) {
    ZNP_LOG(ZNPLogLevelError, "Player '" + player->description() + "' has no engine adapter.");
    return player;
  }
  player->setPlayerAdapter(adapter);
  return player;
}

ZNPVortaPlayer::ZNPVortaPlayer(pal::Ref<pal::Object> outputObject) : ZNPPlayer(std::move(outputObject)) {}

ZNPVortaPlayer::~ZNPVortaPlayer() {
  adapterObservations_.clear();
}

bool ZNPVortaPlayer::servesPlayer(const ZNPPlayer& player) {
  return dynamic_cast<const ZNPVortaPlayer*>(&player) != nullptr;
}

void ZNPVortaPlayer::setPlayerAdapter(const pal::Ref<MZRVortaPlayerAdapter>& adapter) {
  // The old adapter is disconnected before the new one is stored, so its changes no longer arrive
  // through these observations. Passing null just disconnects.
  adapterObservations_.clear();
  if (playerAdapter_) {
    playerAdapter_->setDelegate(nullptr);
  }
  playerAdapter_ = adapter;
  if (!adapter) {
    return;
  }
  adapter->setDelegate(std::static_pointer_cast<MZRVortaPlayerAdapterDelegate>(sharedFrom<ZNPVortaPlayer>()));
  // Nothing else listens for subtitle errors, so the player does: they reach the subtitle monitors.
  adapter->setSubtitleDelegate(
      std::static_pointer_cast<MZRVortaPlayerAdapterSubtitleDelegate>(sharedFrom<ZNPVortaPlayer>()));
  // The observer blocks are stored with the adapter, which the player owns. A strong reference
  // here would form a cycle and keep both alive.
  pal::Weak<ZNPVortaPlayer> weakSelf = sharedFrom<ZNPVortaPlayer>();
  for (const char* key : {MZRVortaPlayerAdapter::kErrorKey, MZRVortaPlayerAdapter::kStatusKey,
                          MZRVortaPlayerAdapter::kPlayDidCompleteKey}) {
    adapterObservations_.push_back(adapter->addObserver(
        key, pal::KeyValueObservingOptionNew,
        [weakSelf](pal::Object& object, const std::string& changedKey, const pal::KeyValueChange&) {
          if (auto self = weakSelf.lock()) {
            self->adapterDidChange(static_cast<MZRVortaPlayerAdapter&>(object), changedKey);
          }
        }));
  }
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayer::adapterForComponent(const ZNPPlayerComponent& component) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(component.player());
  return player ? player->playerAdapter() : nullptr;
}

void ZNPVortaPlayer::adapterDidChange(const MZRVortaPlayerAdapter& adapter, const std::string& key) {
  // A notification from an adapter that has since been replaced is ignored.
  if (&adapter != playerAdapter_.get()) {
    return;
  }
  pal::Weak<ZNPVortaPlayer> weakSelf = sharedFrom<ZNPVortaPlayer>();
  if (key == MZRVortaPlayerAdapter::kStatusKey) {
    auto event = emptyEventMessageWithEventType(ZNPVortaPlayerStatusChangedEventType);
    // The status is read now, not when the main queue gets to the event, so two quick changes
    // yield two events with their own values.
    event->setBody(adapter.status());
    pal::DispatchQueue::main()->async([weakSelf, event] {
      if (auto self = weakSelf.lock()) {
        self->sendMessage(event);
      }
    });
  } else if (key == MZRVortaPlayerAdapter::kErrorKey) {
    // An error change also announces a status change, but without a status in the body. That event
    // waits for the main queue while the error message below is sent at once, so listeners may see
    // the error first.
    auto event = emptyEventMessageWithEventType(ZNPVortaPlayerStatusChangedEventType);
    pal::DispatchQueue::main()->async([weakSelf, event] {
      if (auto self = weakSelf.lock()) {
        self->sendMessage(event);
      }
    });
    if (auto error = adapter.error()) {
      sendMessage(emptyErrorMessageWithError(error));
    }
  } else if (key == MZRVortaPlayerAdapter::kPlayDidCompleteKey) {
    sendMessage(emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerPlayDidCompletePropertyKey,
                                                        adapter.playDidComplete()));
  }
}

bool ZNPVortaPlayer::testFlight(const pal::Ref<pal::Object>& mediaItem) {
  // Objects that are not media items, and items without a URL, are turned down just as non-file
  // URLs are.
  auto item = std::dynamic_pointer_cast<ZNPMediaItem>(mediaItem);
  auto url = item ? item->URL() : std::nullopt;
  return url && url->isFileURL();
}

bool ZNPVortaPlayer::isValidMessage(const ZNPPlayerMessage& message) const {
  // Only action messages are tied to a scheme; an action made for another scheme is rejected, and
  // other kinds of message pass.
  if (auto action = dynamic_cast<const ZNPPlayerActionMessage*>(&message)) {
    return action->playerScheme() == scheme();
  }
  return true;
}

ZNPPlayer::MediaInfoGeneratorMaker ZNPVortaPlayer::mediaInfoGeneratorClassForMediaItem(
    const pal::Ref<ZNPMediaItem>& mediaItem) const {
  return ZNPVortaMediaInfoGenerator::mediaInfoGeneratorClassForMediaItem(mediaItem);
}

void ZNPVortaPlayer::announceAction(const pal::Ref<ZNPPlayerAction>& action,
                                    unsigned aspect,
                                    const pal::Value& body) {
  auto message = actionMessageWithAction(action, aspect);
  if (message) {
    message->setBody(body);
    sendMessage(message);
  }
}

void ZNPVortaPlayer::receiveSubtitleError(MZRVortaPlayerAdapter&, const pal::Ref<pal::Error>& error) {
  if (auto message = emptyErrorMessageWithError(error)) {
    // The key must be set before sending, since it marks the error as the subtitle component's
    // rather than the player's.
    message->setComponentKey(std::string(ZNPPlayerSubtitleComponentKey));
    sendMessage(message);
  }
}
