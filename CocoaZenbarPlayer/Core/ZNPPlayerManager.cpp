/*
 * Drives one player through a playlist: it listens to the player's messages, tells a delegate and
 * the notification centre what happens, and loads another entry when one ends. A load message
 * leads to the play action, a Playing status to the did-play notice, and a completion message to a
 * task on the main queue that picks the next entry by play mode and hands it to the controller.
 * The playlist, play mode, shuffled copy and delegate share one mutex. Instances come from
 * managerWithPlayerController, which also registers the monitors.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/NotificationCenter.h"

pal::Ref<ZNPPlayerManager> ZNPPlayerManager::managerWithPlayerController(
    const pal::Ref<ZNPPlayerController>& controller) {
  if (!controller) {
    return nullptr;
  }
  auto manager = std::make_shared<ZNPPlayerManager>(controller);
  // These links need a shared pointer to the manager, which does not exist yet while its
  // constructor runs; hence the factory. The controller holds the manager weakly here.
  controller->setPlayerManager(manager);
  manager->playlist()->setPlayerManager(manager);
  const pal::Ref<ZNPPlayerMonitor> monitor = manager;
  controller->addMonitor(monitor, ZNPPlayerMediaLoaderComponentKey);
  controller->addMonitor(monitor, ZNPPlayerSubtitleComponentKey);
  controller->addMonitor(monitor, ZNPPlayerStatusComponentKey);
  return manager;
}

ZNPPlayerManager::ZNPPlayerManager(pal::Ref<ZNPPlayerController> controller)
    : playerController_(std::move(controller)), playlist_(std::make_shared<ZNPPlaylist>()) {}

ZNPPlayerManager::~ZNPPlayerManager() = default;

// ---- Playlist and mode ----

pal::Ref<ZNPPlaylist> ZNPPlayerManager::playlist() const {
  std::lock_guard lock(mutex_);
  return playlist_;
}

void ZNPPlayerManager::setPlaylist(const pal::Ref<ZNPPlaylist>& playlist) {
  // Null stands for a new empty playlist, so playlist() keeps returning an object and callers need
  // no null check.
  auto incoming = playlist ? playlist : std::make_shared<ZNPPlaylist>();
  pal::Ref<ZNPPlaylist> old;
  {
    std::lock_guard lock(mutex_);
    // Without this return, setting the same playlist again in shuffle mode would build a new
    // shuffled order.
    if (incoming == playlist_) {
      return;
    }
    old = playlist_;
    playlist_ = incoming;
    if (playMode_ == ZNPPlayModeShuffle) {
      shufflePlaylist_ = incoming->shufflePlaylist();
      shufflePlaylist_->setPlayerManager(sharedFrom<ZNPPlayerManager>());
    }
  }
  // The old list is detached only after playlist_ has been replaced. A late call from it is
  // ignored anyway, as didAdd and didRemove compare the sender with playlist_.
  if (old) {
    old->setPlayerManager(nullptr);
  }
  incoming->setPlayerManager(sharedFrom<ZNPPlayerManager>());
}

pal::Ref<ZNPPlaylist> ZNPPlayerManager::shufflePlaylist() const {
  std::lock_guard lock(mutex_);
  return shufflePlaylist_;
}

pal::Ref<ZNPPlaylist> ZNPPlayerManager::validPlaylist() const {
  std::lock_guard lock(mutex_);
  // Falls back to the plain playlist when shuffle mode has no shuffled copy.
  return playMode_ == ZNPPlayModeShuffle && shufflePlaylist_ ? shufflePlaylist_ : playlist_;
}

std::uint64_t ZNPPlayerManager::playMode() const {
  std::lock_guard lock(mutex_);
  return playMode_;
}

void ZNPPlayerManager::setPlayMode(std::uint64_t mode) {
  if (mode == playMode()) {
    return;
  }
  changeValueForKey("playMode", [&] {
    // Mode and shuffled copy change under one lock, so validPlaylist on another thread sees both
    // old or both new.
    std::lock_guard lock(mutex_);
    playMode_ = mode;
    if (mode == ZNPPlayModeShuffle) {
      shufflePlaylist_ = playlist_->shufflePlaylist();
      shufflePlaylist_->setPlayerManager(sharedFrom<ZNPPlayerManager>());
    } else {
      shufflePlaylist_.reset();
    }
  });
}

pal::Ref<ZNPPlayerManagerDelegate> ZNPPlayerManager::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void ZNPPlayerManager::setDelegate(const pal::Ref<ZNPPlayerManagerDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

pal::Value ZNPPlayerManager::valueForKey(std::string_view key) const {
  if (key == "playMode") {
    return playMode();
  }
  if (key == "playlist") {
    return pal::Value(playlist());
  }
  if (key == "autoPlayAfterLoaded") {
    return autoPlayAfterLoaded();
  }
  if (key == "autoPlayNext") {
    return autoPlayNext();
  }
  return pal::Object::valueForKey(key);
}

// ---- Entries ----

pal::Ref<ZNPPlayerItem> ZNPPlayerManager::currentPlayerItem() const {
  // Null when the controller has no current entry or holds one that is not a ZNPPlayerItem.
  return std::dynamic_pointer_cast<ZNPPlayerItem>(playerController_->currentPlayerItem());
}

pal::Ref<ZNPPlayerItem> ZNPPlayerManager::nextItemOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item,
                                                               const pal::Ref<ZNPPlaylist>& playlist) {
  if (!item || !playlist) {
    return nullptr;
  }
  const auto items = playlist->allItems();
  // Entries are compared by identity in a snapshot of the list, and the first match counts. In A,
  // B, C the entry after B is C, and C has none.
  auto it = std::find(items.begin(), items.end(), item);
  // The first test must come first: stepping past end() would be undefined.
  if (it == items.end() || it + 1 == items.end()) {
    return nullptr;
  }
  return *(it + 1);
}

pal::Ref<ZNPPlayerItem> ZNPPlayerManager::previousItemOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item,
                                                                   const pal::Ref<ZNPPlaylist>& playlist) {
  if (!item || !playlist) {
    return nullptr;
  }
  const auto items = playlist->allItems();
  auto it = std::find(items.begin(), items.end(), item);
  // The mirror case: the first entry has no predecessor, and begin() must not be stepped back.
  if (it == items.end() || it == items.begin()) {
    return nullptr;
  }
  return *(it - 1);
}

pal::Ref<ZNPPlayerItem> ZNPPlayerManager::nextPlayerItem() const {
  const auto list = validPlaylist();
  const auto items = list->allItems();
  if (items.size() < 2) {
    return nullptr;
  }
  if (auto next = nextItemOfPlayerItem(currentPlayerItem(), list)) {
    return next;
  }
  // Reached when the current entry is the last one or is not in the list. With A, B, C and C
  // current, sequential mode gives null and the other modes wrap to A. Repeat-one wraps as well,
  // because its repeating is done in playerDidFinishPlaying and not here.
  return playMode() == ZNPPlayModeSequential ? nullptr : items.front();
}

pal::Ref<ZNPPlayerItem> ZNPPlayerManager::previousPlayerItem() const {
  const auto list = validPlaylist();
  const auto items = list->allItems();
  if (items.size() < 2) {
    return nullptr;
  }
  if (auto previous = previousItemOfPlayerItem(currentPlayerItem(), list)) {
    return previous;
  }
  // Wraps the other way: with A, B, C and A current, modes other than sequential give C.
  return playMode() == ZNPPlayModeSequential ? nullptr : items.back();
}

pal::Ref<ZNPMediaInfoGenerator> ZNPPlayerManager::mediaInfoGeneratorForMediaItem(
    const pal::Ref<ZNPMediaItem>& mediaItem) const {
  auto maker = playerController_->player()->mediaInfoGeneratorClassForMediaItem(mediaItem);
  return maker ? maker(mediaItem) : nullptr;
}

// ---- Remote play ----

void ZNPPlayerManager::startRemotePlayer(const pal::Ref<ZNPPlayer>& player, const pal::Dictionary&) {
  // One remote player at a time: a second start throws until stopRemotePlayer has cleared the
  // proxy. This is checked before the null test, so even a null player throws while one is
  // running.
  if (auto running = playerController_->proxyController()) {
    throw pal::InternalInconsistencyException(
        "Please stop current remote player '" + running->player()->description() +
        "' before start new remote player '" + (player ? player->description() : std::string("(null)")) +
        "'.");
  }
  if (!player) {
    return;
  }
  // The local player is paused first. The proxy is set before startRemote, so code that runs
  // during the start already sees isRemoting as true.
  playerController_->sendActionType(ZNPPlayerPauseActionType, shared_from_this());
  auto remote = ZNPPlayerController::controllerWithPlayer(player);
  remote->setPlayerManager(shared_from_this());
  playerController_->setProxyController(remote);
  player->startRemote();
}

void ZNPPlayerManager::stopRemotePlayer() {
  // The remote player is stopped while it is still the proxy; clearing the proxy afterwards turns
  // isRemoting false and allows a new start.
  if (auto remote = playerController_->proxyController()) {
    remote->player()->stopRemote();
  }
  playerController_->setProxyController(nullptr);
}

pal::Ref<ZNPPlayerController> ZNPPlayerManager::remotePlayerController() const {
  return playerController_->proxyController();
}

bool ZNPPlayerManager::isRemoting() const {
  return remotePlayerController() != nullptr;
}

// ---- Monitor ----

void ZNPPlayerManager::receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor&) {
  // All three conditions must hold. With autoPlayAfterLoaded off nothing below runs, the did-load
  // notice included.
  if (message.actionType() != ZNPPlayerLoadMediaActionType || message.aspect() != 1 ||
      !autoPlayAfterLoaded()) {
    return;
  }
  // The entry is read again for the second notice, since a delegate may have loaded another one
  // during the first. The play action goes last, after both notices.
  didLoadDelegate(currentPlayerItem());
  willPlayDelegate(currentPlayerItem());
  playerController_->sendActionType(ZNPPlayerPlayActionType, shared_from_this());
}

void ZNPPlayerManager::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                              const ZNPPlayerActor&) {
  if (message.keyPath() == ZNPPlayerStatusPropertyKey) {
    if (ZNPPlayerStatusFromValue(message.value()) == ZNPPlayerStatus::Playing) {
      // Read once, so that the did-play notice and the subtitle action concern the same entry even
      // if the delegate changes the current one.
      auto current = currentPlayerItem();
      didPlayDelegate(current);
      playerController_->sendActionType(
          ZNPPlayerInitializeInternalSubtitlesActionType, shared_from_this(),
          current && current->mediaItem() ? pal::Value(current->mediaItem()) : pal::Value());
    }
    return;
  }
  // A false value just says that the media is not at its end, and is ignored.
  if (message.keyPath() == ZNPPlayerPlayDidCompletePropertyKey && message.value().boolValue()) {
    auto finished = currentPlayerItem();
    didFinishPlayingDelegate(finished);
    schedulePlayerDidFinishPlaying(finished);
  }
}

void ZNPPlayerManager::schedulePlayerDidFinishPlaying(const pal::Ref<ZNPPlayerItem>& finished) {
  // Messages are delivered synchronously, so loading here would unload the entry while its
  // completion message is still being handled; the main queue defers it. The weak reference keeps
  // the waiting task from prolonging the manager's life.
  pal::Weak<ZNPPlayerManager> weakSelf = sharedFrom<ZNPPlayerManager>();
  pal::DispatchQueue::main()->async([weakSelf, finished] {
    auto self = weakSelf.lock();
    if (!self) {
      return;
    }
    // Someone chose another entry meanwhile: that choice stands.
    if (self->currentPlayerItem() != finished) {
      ZNP_LOG(ZNPLogLevelInfo, "Player manager '" + self->description() +
                                   "' skips the automatic next entry: the current entry changed.");
      return;
    }
    self->playerDidFinishPlaying();
  });
}

// ---- End of the media ----

void ZNPPlayerManager::playerDidFinishPlaying() {
  switch (playMode()) {
    case ZNPPlayModeSequential: {
      // Null at the last entry and for a list of fewer than two, which ends the playlist.
      auto next = nextPlayerItem();
      if (!next) {
        didFinishPlayingList();
        return;
      }
      loadNextPlayerItem(next);
      return;
    }
    case ZNPPlayModeRepeatOne:
      // The engine has let the media go at its end (a seek to the start would find nothing loaded), so the
      // finished entry is loaded again; an entry remembered at its end opens from the start.
      loadNextPlayerItem(currentPlayerItem());
      return;
    case ZNPPlayModeRepeatList: {
      // nextPlayerItem already wraps, but gives null for a list with one entry. Index 0 then makes
      // that single entry repeat.
      auto next = nextPlayerItem();
      if (!next) {
        next = playlist()->playerItemAtIndex(0);
      }
      loadNextPlayerItem(next);
      return;
    }
    case ZNPPlayModeShuffle: {
      auto shuffled = validPlaylist();
      // Searches the shuffled copy directly and starts it again from index 0 at its end, in the
      // same order; nothing is reshuffled.
      auto next = nextItemOfPlayerItem(currentPlayerItem(), shuffled);
      if (!next) {
        next = shuffled->playerItemAtIndex(0);
      }
      loadNextPlayerItem(next);
      return;
    }
    // setPlayMode accepts any number, so an unknown mode ends up here and playback stops after the
    // entry.
    default:
      return;
  }
}

void ZNPPlayerManager::loadNextPlayerItem(const pal::Ref<ZNPPlayerItem>& item) {
  // The one place where autoPlayNext is checked for automatic loading, so the mode branches need
  // not test it. The will-load notice precedes loadPlayerItem, which unloads the current entry.
  if (!item || !autoPlayNext()) {
    return;
  }
  willLoadDelegate(item);
  playerController_->loadPlayerItem(item);
}

// ---- Playlist delegate ----

void ZNPPlayerManager::didAdd(ZNPPlaylist& playlist,
                              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                              const pal::IndexSet&) {
  pal::Ref<ZNPPlaylist> shuffled;
  {
    std::lock_guard lock(mutex_);
    // The shuffled copy has this manager too, so changing it below may call back here. The
    // identity test ends that second call at once, and the lock is already released by then.
    if (&playlist != playlist_.get()) {
      return;
    }
    shuffled = shufflePlaylist_;
  }
  if (shuffled) {
    shuffled->addPlayerItems(items);
  }
}

void ZNPPlayerManager::didRemove(ZNPPlaylist& playlist,
                                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                                 const pal::IndexSet&) {
  pal::Ref<ZNPPlaylist> shuffled;
  {
    std::lock_guard lock(mutex_);
    if (&playlist != playlist_.get()) {
      return;
    }
    shuffled = shufflePlaylist_;
  }
  if (shuffled) {
    // Removed by entry and not by index, because the given indexes count positions in the plain
    // playlist, which differ from those in the shuffled one.
    for (const auto& item : items) {
      shuffled->removePlayerItem(item);
    }
  }
}

// ---- Notices ----

void ZNPPlayerManager::notify(const char* name, const pal::Ref<ZNPPlayerItem>& item) {
  pal::Dictionary userInfo;
  // Without an entry the dictionary stays empty, so receivers must expect the key to be absent.
  if (item) {
    userInfo.emplace(ZNPPlayerManagerUserInfoKeyPlayerItem, pal::Value(item));
  }
  pal::NotificationCenter::defaultCenter().post(name, shared_from_this(), std::move(userInfo));
}

// Tells the delegate first, then posts the matching notification with the entry.
void ZNPPlayerManager::tellDelegate(ItemCallback callback,
                                    const char* notification,
                                    const pal::Ref<ZNPPlayerItem>& item) {
  // The local strong reference keeps the weakly held delegate alive for the length of the call.
  if (auto d = delegate()) {
    ((*d).*callback)(*this, item);
  }
  notify(notification, item);
}

void ZNPPlayerManager::willLoadDelegate(const pal::Ref<ZNPPlayerItem>& item) {
  tellDelegate(&ZNPPlayerManagerDelegate::willLoad, ZNPPlayerManagerWillLoadNotification, item);
}

void ZNPPlayerManager::didLoadDelegate(const pal::Ref<ZNPPlayerItem>& item) {
  tellDelegate(&ZNPPlayerManagerDelegate::didLoad, ZNPPlayerManagerDidLoadNotification, item);
}

void ZNPPlayerManager::willPlayDelegate(const pal::Ref<ZNPPlayerItem>& item) {
  tellDelegate(&ZNPPlayerManagerDelegate::willPlay, ZNPPlayerManagerWillPlayNotification, item);
}

void ZNPPlayerManager::didPlayDelegate(const pal::Ref<ZNPPlayerItem>& item) {
  tellDelegate(&ZNPPlayerManagerDelegate::didPlay, ZNPPlayerManagerDidPlayNotification, item);
}

void ZNPPlayerManager::didFinishPlayingDelegate(const pal::Ref<ZNPPlayerItem>& item) {
  tellDelegate(&ZNPPlayerManagerDelegate::didFinishPlaying, ZNPPlayerManagerDidFinishPlayingNotification,
               item);
}

void ZNPPlayerManager::didFinishPlayingList() {
  // Kept apart from tellDelegate because this callback takes no entry.
  if (auto d = delegate()) {
    d->didFinishPlayingList(*this);
  }
  notify(ZNPPlayerManagerDidFinishPlayingListNotification, nullptr);
}
