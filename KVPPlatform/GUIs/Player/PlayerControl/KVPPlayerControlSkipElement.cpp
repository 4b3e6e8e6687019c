/*
 * Keeps a skip button's enabled state equal to whether the manager has an entry in its direction,
 * and loads that entry on a click. Playlist changes, load messages and play mode changes all lead
 * to scheduleButtonStateUpdate, which works out the state afresh on the main thread. None of these
 * callbacks uses its details, so the manager's answer is the only source of the state.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSkipElement.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/dispatch/MainThread.h"

pal::Ref<ZNPPlayerItem> KVPPlayerControlSkipElement::targetItem() const {
  const auto manager = playerManager();
  if (!manager) {
    return nullptr;
  }
  return direction_ == Direction::Previous ? manager->previousPlayerItem() : manager->nextPlayerItem();
}

void KVPPlayerControlSkipElement::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  // Runs before the manager check, so that without a manager the button ends up disabled.
  updateButtonState();
  const auto manager = playerManager();
  if (!manager) {
    return;
  }
  manager->playerController()->addMonitor(sharedFrom<KVPPlayerControlSkipElement>(),
                                          ZNPPlayerMediaLoaderComponentKey);
  // Only the playlist the manager has at this moment is followed; the element does not move to
  // another one by itself.
  if (auto playlist = manager->playlist()) {
    playlist->addDelegate(sharedFrom<KVPPlayerControlSkipElement>());
  }
  // The wrap rules change with the play mode: sequential has no entry past either end.
  const pal::Weak<KVPPlayerControlSkipElement> weak = sharedFrom<KVPPlayerControlSkipElement>();
  // The token is kept in a member so that the observation can last as long as the element. The
  // callback holds the element weakly, which avoids a cycle through that token.
  playModeObservation_ = manager->addObserver(
      "playMode", 0, [weak](pal::Object&, const std::string&, const pal::KeyValueChange&) {
        if (auto self = weak.lock()) {
          self->scheduleButtonStateUpdate();
        }
      });
}

void KVPPlayerControlSkipElement::updateButtonState() {
  button()->setEnabled(targetItem() != nullptr);
}

// The target is looked up inside the block, not when it is scheduled, so after several quick
// changes each run sees the state of its own moment.
void KVPPlayerControlSkipElement::scheduleButtonStateUpdate() {
  pal::MainThread::run(
      [weak = pal::Weak<KVPPlayerControlSkipElement>(sharedFrom<KVPPlayerControlSkipElement>())] {
        if (auto self = weak.lock()) {
          self->updateButtonState();
        }
      });
}

void KVPPlayerControlSkipElement::clickSkip(pal::Control& /*sender*/) {
  // Asked for again at the click, since the playlist or play mode may have changed after the
  // button was last updated.
  auto item = targetItem();
  auto controller = playerController();
  if (!item || !controller) {
    return;
  }
  controller->loadPlayerItem(item);
}

void KVPPlayerControlSkipElement::didAdd(ZNPPlaylist&,
                                         const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                         const pal::IndexSet&) {
  scheduleButtonStateUpdate();
}

void KVPPlayerControlSkipElement::didRemove(ZNPPlaylist&,
                                            const std::vector<pal::Ref<ZNPPlayerItem>>&,
                                            const pal::IndexSet&) {
  scheduleButtonStateUpdate();
}

void KVPPlayerControlSkipElement::didMove(ZNPPlaylist&, const pal::IndexSet&, std::int64_t) {
  scheduleButtonStateUpdate();
}

void KVPPlayerControlSkipElement::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                       const ZNPPlayerActor& /*actor*/) {
  // A load can change the current entry and with it the neighbours on both sides.
  if (message.actionType() == ZNPPlayerLoadMediaActionType) {
    scheduleButtonStateUpdate();
  }
}
