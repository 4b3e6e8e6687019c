/*
 * Turns the player's audio track names into submenu rows, where a row's position doubles as its
 * track index. That index is stored on the row as its represented object, compared with the
 * player's current index for the tick, and sent to the player on a click. The click does not move
 * the tick itself; that happens when the player reports the property change to
 * receivePropertyMessage. New tracks rebuild the submenu, while a new current track only updates
 * the ticks of the rows already there.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerAudioTrackMenuItem.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "pal/dispatch/MainThread.h"

namespace support = KVPPlayerMenuSupport;

namespace {

pal::Ref<KVPPlayerMenuItemView> rowView(const pal::MenuItem& row) {
  // Null when the row has no view or one of another type, so callers test the result.
  return std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(row));
}

}  // namespace

void KVPPlayerAudioTrackMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  updateAudioTrack();
}

void KVPPlayerAudioTrackMenuItem::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = support::playerController(*this)) {
    // Registering before the rebuild below means a track change between the two steps can still
    // arrive as a message.
    controller->addMonitor(sharedFrom<KVPPlayerAudioTrackMenuItem>(), ZNPPlayerAudioComponentKey);
  }
  updateAudioTrack();
}

void KVPPlayerAudioTrackMenuItem::updateAudioTrack() {
  const auto controller = support::playerController(*this);
  const std::vector<std::string> names =
      controller ? PropertyConvenience::audioTrackNames(*controller) : std::vector<std::string>{};
  // The fallback 0 ticks nothing: without a player the name list is empty as well, so no row is
  // built.
  const std::int64_t current = controller ? PropertyConvenience::currentAudioTrackIndex(*controller) : 0;

  pal::Ref<pal::Menu> submenu;
  if (!names.empty()) {
    submenu = pal::Menu::make();
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto row = pal::MenuItem::make("");
      row->setTarget(sharedFrom<pal::Object>());
      support::setRepresentedObject(row, pal::Value(static_cast<std::int64_t>(i)));
      row->setActionName(kSwitchAudioTrackAction);
      auto view = std::make_shared<KVPPlayerMenuItemView>(menuItemViewFrame());
      KVPMenuAdditions::setView(row, view);
      view->setTitle(names[i]);
      view->setSelected(static_cast<std::int64_t>(i) == current);
      submenu->addItem(row);
    }
    KVPMenuAdditions::setDelegate(submenu, sharedFrom<pal::Object>());
  }
  // With no names submenu is still null here, which also drops rows left from earlier media.
  menuItem()->setSubmenu(submenu);
  setRowEnable(!names.empty());
}

void KVPPlayerAudioTrackMenuItem::updateSubAudioTrackIndex() {
  const auto controller = support::playerController(*this);
  const auto& submenu = menuItem()->submenu();
  if (!controller || !submenu) {
    return;
  }
  const std::int64_t current =
      controller->valueForPropertyKey(ZNPPlayerCurrentAudioTrackIndexPropertyKey).intValue();
  const auto& rows = submenu->items();
  // The old tick has to go off as well, so the loop sets both states: with three rows and current
  // 1, row 1 gets true and rows 0 and 2 get false.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (auto view = rowView(*rows[i])) {
      view->setSelected(static_cast<std::int64_t>(i) == current);
    }
  }
}

void KVPPlayerAudioTrackMenuItem::switchAudioTrackAction(pal::MenuItem& sender) {
  const auto view = rowView(sender);
  if (view && view->selected()) {
    return;
  }
  const auto index = support::representedObject(sender).asInteger();
  const auto controller = support::playerController(*this);
  // The index is tested for being present, not for its value, because 0 is the valid index of the
  // first track.
  if (controller && index) {
    controller->sendActionType(ZNPPlayerAudioTrackSwitchingActionType, sharedFrom<pal::Object>(),
                               pal::Value(*index));
  }
}

void KVPPlayerAudioTrackMenuItem::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                         const ZNPPlayerActor& /*actor*/) {
  // Both flags are worked out before the change of thread, so the closure captures a plain bool
  // and does not depend on the message reference, which may no longer be valid when it runs.
  const bool tracks = message.keyPath() == ZNPPlayerAudioTrackItemsPropertyKey;
  const bool current = message.keyPath() == ZNPPlayerCurrentAudioTrackIndexPropertyKey;
  if (!tracks && !current) {
    return;
  }
  // Track messages may come from the engine's thread; the rows are only touched on the main thread.
  pal::MainThread::run(sharedFrom<KVPPlayerAudioTrackMenuItem>(),
                       [tracks](KVPPlayerAudioTrackMenuItem& self) {
                         tracks ? self.updateAudioTrack() : self.updateSubAudioTrackIndex();
                       });
}
