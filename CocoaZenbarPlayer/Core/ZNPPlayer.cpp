/*
 * Forwards reads, writes and commands to the components of its controller and caches no playback
 * state. A property read or write asks the controller for the component by key. The typed setters
 * and commands send an action through the controller instead, while an action given to sendAction
 * is run here between two delegate calls, and logged and dropped if no component is found for it.
 * Controller and delegate are weak references under a mutex; without a controller, writes and
 * commands do nothing and property lookups answer null.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerDelegate.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/Exception.h"

ZNPPlayer::ZNPPlayer(pal::Ref<pal::Object> outputObject) : outputObject_(std::move(outputObject)) {}

ZNPPlayer::~ZNPPlayer() = default;

// Null can mean no controller, no component for the key, or a component that answered null; the
// typed getters below convert the result without telling these apart.
pal::Value ZNPPlayer::valueForPropertyKey(std::string_view key) const {
  auto controller = playerController();
  auto component = controller ? controller->componentForPropertyKey(key) : nullptr;
  return component ? component->valueForPropertyKey(key) : pal::Value();
}

void ZNPPlayer::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  auto controller = playerController();
  // Goes straight to the component, unlike the typed setters below. The component may still turn
  // the write into an action, as the volume component does for the volume key.
  if (auto component = controller ? controller->componentForPropertyKey(key) : nullptr) {
    component->setValueForPropertyKey(value, key);
  }
}

void ZNPPlayer::sendAction(const pal::Ref<ZNPPlayerAction>& action) {
  // The delegate calls dereference the action, so null has to be stopped here.
  if (action) {
    invokeAction(action);
  }
}

void ZNPPlayer::invokeAction(const pal::Ref<ZNPPlayerAction>& action) {
  willExecuteAction(action);
  executeAction(action);
  // Reached even when no component was found and the action was abandoned, so the delegate must
  // not take it as a sign of success.
  didExecuteAction(action);
}

void ZNPPlayer::executeAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto controller = playerController();
  if (auto component = controller ? controller->componentForAction(action) : nullptr) {
    // The Boolean answer is not used: forwarding depends on whether a component was found, not on
    // whether it handled the action.
    component->handleAction(action);
  } else {
    forwardAction(action);
  }
}

void ZNPPlayer::forwardAction(const pal::Ref<ZNPPlayerAction>& action) {
  // There is no further receiver at this level, so forwarding ends in the error log.
  abandonAction(action);
}

void ZNPPlayer::abandonAction(const pal::Ref<ZNPPlayerAction>& action) {
  ZNP_LOG(ZNPLogLevelError, "Player '" + description() + "' abandon action '" +
                                (action ? action->description() : std::string("(null)")) + "'.");
}

bool ZNPPlayer::testFlight(const pal::Ref<pal::Object>&) {
  return true;
}

void ZNPPlayer::willExecuteAction(const pal::Ref<ZNPPlayerAction>& action) {
  // delegate() releases the lock before it returns, so the callback runs unlocked and may call the
  // player's accessors; the local strong reference keeps the delegate alive meanwhile.
  if (auto delegate = this->delegate()) {
    delegate->willExecuteAction(*this, *action);
  }
}

void ZNPPlayer::didExecuteAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (auto delegate = this->delegate()) {
    delegate->didExecuteAction(*this, *action);
  }
}

bool ZNPPlayer::isValidMessage(const ZNPPlayerMessage&) const {
  // No message is accepted at this level.
  return false;
}

std::string ZNPPlayer::scheme() const {
  // The class name serves as the scheme that emptyActionMessageWithActionType puts into its
  // messages.
  return className();
}

pal::Ref<ZNPPlayerDelegate> ZNPPlayer::delegate() const {
  std::lock_guard lock(mutex_);
  // Yields null once the delegate has been destroyed, as the player does not keep it alive.
  return delegate_.lock();
}

void ZNPPlayer::setDelegate(const pal::Ref<ZNPPlayerDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

pal::Ref<ZNPPlayerController> ZNPPlayer::playerController() const {
  std::lock_guard lock(mutex_);
  // Callers hold the strong reference in a local, so the controller cannot be destroyed between
  // their null test and their use of it.
  return playerController_.lock();
}

void ZNPPlayer::setPlayerController(const pal::Ref<ZNPPlayerController>& controller) {
  std::lock_guard lock(mutex_);
  playerController_ = controller;
}

// ---- Messages ----

namespace {
template <class Message>
pal::Ref<Message> stampedWithPlayer(pal::Ref<Message> message, const pal::Ref<ZNPPlayer>& player) {
  // A null message is handed back as it is, so the builders below answer null when the message
  // factory does.
  if (message) {
    message->setPlayer(player);
    message->setSource(player);
  }
  return message;
}
}  // namespace

pal::Ref<ZNPPlayerActionMessage> ZNPPlayer::emptyActionMessageWithActionType(const std::string& actionType,
                                                                             unsigned aspect) {
  return stampedWithPlayer(ZNPPlayerActionMessage::messageWithPlayerScheme(scheme(), actionType, aspect),
                           sharedFrom<ZNPPlayer>());
}

pal::Ref<ZNPPlayerPropertyMessage> ZNPPlayer::emptyPropertyMessageWithPropertyKeyPath(
    const std::string& keyPath,
    const pal::Value& value) {
  return stampedWithPlayer(ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(keyPath, value),
                           sharedFrom<ZNPPlayer>());
}

pal::Ref<ZNPPlayerErrorMessage> ZNPPlayer::emptyErrorMessageWithError(const pal::Ref<pal::Error>& error) {
  return stampedWithPlayer(ZNPPlayerErrorMessage::messageWithError(error), sharedFrom<ZNPPlayer>());
}

pal::Ref<ZNPPlayerEventMessage> ZNPPlayer::emptyEventMessageWithEventType(const std::string& eventType) {
  return stampedWithPlayer(ZNPPlayerEventMessage::messageWithEventType(eventType), sharedFrom<ZNPPlayer>());
}

pal::Ref<ZNPPlayerActionMessage> ZNPPlayer::actionMessageWithAction(const pal::Ref<ZNPPlayerAction>& action,
                                                                    unsigned aspect) {
  if (!action) {
    // Throws where sendAction ignores null, because the message is built by the action itself.
    throw pal::InternalInconsistencyException("Player '" + description() + "' can NOT handle nil action.");
  }
  auto message = action->messageWithAspect(aspect);
  if (message) {
    // Player and source are taken from the action, not from this object as in the empty messages
    // above, so the message names the action's own sender.
    message->setPlayer(action->player());
    message->setSource(action->source());
  }
  return message;
}

void ZNPPlayer::sendMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  // Without a controller the message is dropped silently.
  if (auto controller = playerController()) {
    controller->sendMessage(message);
  }
}

pal::Ref<ZNPPlayerComponent> ZNPPlayer::awakeComponentWithComponentKey(std::string_view componentKey) {
  auto controller = playerController();
  return controller ? controller->awakeComponentForComponentKey(componentKey) : nullptr;
}

// ---- Typed conveniences ----

void ZNPPlayer::sendPlayerAction(const std::string& actionType, const pal::Value& payload) {
  if (auto controller = playerController()) {
    // Goes through the controller, not through this player's sendAction, and names this player as
    // the source. shared_from_this needs a player already owned by a shared pointer, so the
    // commands below cannot be used in a constructor.
    controller->sendActionType(actionType, shared_from_this(), payload);
  }
}

bool ZNPPlayer::isPlaying() const {
  // Asked afresh on each call: after play() the answer changes when the component reports it, not
  // because the action was sent.
  return valueForPropertyKey(ZNPPlayerIsPlayingPropertyKey).boolValue();
}
bool ZNPPlayer::paused() const {
  return valueForPropertyKey(ZNPPlayerIsPausedPropertyKey).boolValue();
}
void ZNPPlayer::play() {
  sendPlayerAction(ZNPPlayerPlayActionType);
}
void ZNPPlayer::pause() {
  sendPlayerAction(ZNPPlayerPauseActionType);
}

double ZNPPlayer::volume() const {
  return valueForPropertyKey(ZNPPlayerVolumePropertyKey).doubleValue();
}
bool ZNPPlayer::hasMuted() const {
  return valueForPropertyKey(ZNPPlayerMutedPropertyKey).boolValue();
}
ZNPPlayerVolumeRange ZNPPlayer::volumeRange() const {
  // Turns the packed Value back into a struct; the volume component packs its range with the
  // matching valueWithVolumeRange.
  return ZNPPlayerVolumeRange::volumeRangeValue(valueForPropertyKey(ZNPPlayerVolumeRangePropertyKey));
}
void ZNPPlayer::setVolume(double volume) {
  // Sent as given; the limits in volumeRange are not applied here.
  sendPlayerAction(ZNPPlayerVolumeActionType, volume);
}
void ZNPPlayer::setMuted(bool muted) {
  sendPlayerAction(ZNPPlayerMuteActionType, muted);
}

double ZNPPlayer::duration() const {
  return valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).doubleValue();
}
double ZNPPlayer::currentTime() const {
  // ZNPPlayerTimeComponent gives whole milliseconds as an integer, which is converted to double
  // here: 90500 becomes 90500.0. The duration above is treated alike.
  return valueForPropertyKey(ZNPPlayerCurrentTimePropertyKey).doubleValue();
}

std::int64_t ZNPPlayer::brightness() const {
  return valueForPropertyKey(ZNPPlayerPictureBrightnessPropertyKey).intValue();
}
std::int64_t ZNPPlayer::contrast() const {
  return valueForPropertyKey(ZNPPlayerPictureContrastPropertyKey).intValue();
}
std::int64_t ZNPPlayer::saturation() const {
  return valueForPropertyKey(ZNPPlayerPictureSaturationPropertyKey).intValue();
}
std::int64_t ZNPPlayer::hue() const {
  return valueForPropertyKey(ZNPPlayerPictureHuePropertyKey).intValue();
}
pal::Value ZNPPlayer::matrix() const {
  // Returned without conversion, so the caller has to know what type the value holds.
  return valueForPropertyKey(ZNPPlayerPictureMatrixPropertyKey);
}
std::uint64_t ZNPPlayer::gravity() const {
  auto controller = playerController();
  // Asks the controller itself instead of the component found for the key, so it needs its own
  // answer of 0 for a missing controller.
  return controller ? static_cast<std::uint64_t>(
                          controller->valueForPropertyKey(ZNPPlayerPictureGravityPropertyKey).intValue())
                    : 0;
}
bool ZNPPlayer::picturePerformanceEnhanced() const {
  return valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue();
}
void ZNPPlayer::setBrightness(std::int64_t value) {
  // The picture setters each send an action type of their own, and none of them checks a range.
  sendPlayerAction(ZNPPlayerPictureBrightnessActionType, value);
}
void ZNPPlayer::setContrast(std::int64_t value) {
  sendPlayerAction(ZNPPlayerPictureContrastActionType, value);
}
void ZNPPlayer::setSaturation(std::int64_t value) {
  sendPlayerAction(ZNPPlayerPictureSaturationActionType, value);
}
void ZNPPlayer::setHue(std::int64_t value) {
  sendPlayerAction(ZNPPlayerPictureHueActionType, value);
}
void ZNPPlayer::setMatrix(const pal::Value& matrix) {
  sendPlayerAction(ZNPPlayerPictureMatrixActionType, matrix);
}
void ZNPPlayer::setGravity(std::uint64_t gravity) {
  sendPlayerAction(ZNPPlayerPictureGravityActionType, gravity);
}
void ZNPPlayer::setPicturePerformanceEnhanced(bool enhanced) {
  sendPlayerAction(ZNPPlayerPictureEnhanceActionType, enhanced);
}

pal::Value ZNPPlayer::audioTrackItems() const {
  return valueForPropertyKey(ZNPPlayerAudioTrackItemsPropertyKey);
}
std::int64_t ZNPPlayer::currentAudioTrackIndex() const {
  return valueForPropertyKey(ZNPPlayerCurrentAudioTrackIndexPropertyKey).intValue();
}
void ZNPPlayer::setCurrentAudioTrackIndex(std::int64_t index) {
  // Switching is a request: the getter above goes on answering the old index until the component
  // reports the new one.
  sendPlayerAction(ZNPPlayerAudioTrackSwitchingActionType, index);
}

double ZNPPlayer::rate() const {
  return valueForPropertyKey(ZNPPlayerRatePropertyKey).doubleValue();
}
ZNPPlayerRateRange ZNPPlayer::validRateRange() const {
  return ZNPPlayerRateRange::rateRangeValue(valueForPropertyKey(ZNPPlayerValidRateRangePropertyKey));
}
void ZNPPlayer::setRate(double rate) {
  // validRateRange is not consulted, so whatever handles the action receives the rate as given.
  sendPlayerAction(ZNPPlayerRateActionType, rate);
}

std::int64_t ZNPPlayer::status() const {
  // Left as a plain number. isActive and isRunning are read under keys of their own and are not
  // derived from it here.
  return valueForPropertyKey(ZNPPlayerStatusPropertyKey).intValue();
}
bool ZNPPlayer::isActive() const {
  return valueForPropertyKey(ZNPPlayerStatusIsActivePropertyKey).boolValue();
}
bool ZNPPlayer::isRunning() const {
  return valueForPropertyKey(ZNPPlayerStatusIsRunningPropertyKey).boolValue();
}
bool ZNPPlayer::playDidComplete() const {
  return valueForPropertyKey(ZNPPlayerPlayDidCompletePropertyKey).boolValue();
}

pal::Ref<pal::Object> ZNPPlayer::currentMediaItem() const {
  // Comes back as a general object, so the caller casts it to the media item type it expects.
  return valueForPropertyKey(ZNPPlayerCurrentMediaItemPropertyKey).asObject();
}
void ZNPPlayer::loadMediaItem(const pal::Ref<pal::Object>& mediaItem) {
  // A null item still sends the load action, with a null payload instead of a value that wraps an
  // empty reference.
  sendPlayerAction(ZNPPlayerLoadMediaActionType, mediaItem ? pal::Value(mediaItem) : pal::Value());
}
void ZNPPlayer::unloadMediaItem() {
  // No item travels with this action or with reload, so the receiver has to know which one is
  // loaded.
  sendPlayerAction(ZNPPlayerUnloadMediaActionType);
}
void ZNPPlayer::reloadMediaItem() {
  sendPlayerAction(ZNPPlayerReloadMediaActionType);
}

pal::Value ZNPPlayer::internalSubtitles() const {
  return valueForPropertyKey(ZNPPlayerInternalSubtitlesPropertyKey);
}
double ZNPPlayer::subtitleOffset() const {
  return valueForPropertyKey(ZNPPlayerSubtitleOffsetPropertyKey).doubleValue();
}
pal::Ref<pal::Object> ZNPPlayer::currentSubtitle() const {
  return valueForPropertyKey(ZNPPlayerCurrentSubtitlePropertyKey).asObject();
}

ZNPPlayer::MediaInfoGeneratorMaker ZNPPlayer::mediaInfoGeneratorClassForMediaItem(
    const pal::Ref<ZNPMediaItem>&) const {
  // An empty maker means this player offers no generator for the item, so callers have to test the
  // result before using it.
  return {};
}
