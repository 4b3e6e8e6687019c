#pragma once
// KVPPlayerControlSkipElement: what the previous-entry and next-entry buttons share. The button is enabled
// exactly while the manager has an entry in its direction (by play mode and wrap rules); that is checked
// again on every load-media message, every change of the playlist and every change of the play mode. A
// click loads that entry.

#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"

class KVPPlayerControlSkipElement : public KVPPlayerControlButtonElement,
                                    public ZNPPlayerMonitor,
                                    public ZNPPlaylistDelegate {
 public:
  enum class Direction { Previous, Next };

  // Evaluates the state, then monitors the loader component and follows the manager's current playlist
  // and its play mode.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Enabled exactly when the manager has an entry in this element's direction.
  void updateButtonState();
  // Loads the entry in this element's direction; nothing when there is none (loading none would stop the
  // player).
  void clickSkip(pal::Control& sender);

  void didAdd(ZNPPlaylist& playlist,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet& indexes) override;
  void didRemove(ZNPPlaylist& playlist,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet& indexes) override;
  void didMove(ZNPPlaylist& playlist, const pal::IndexSet& indexes, std::int64_t toIndex) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;

 protected:
  KVPPlayerControlSkipElement(Direction direction, std::string action, Look look)
      : KVPPlayerControlButtonElement(std::move(action), look), direction_(direction) {}
  void buttonClicked(pal::Control& sender) override { clickSkip(sender); }

 private:
  pal::Ref<ZNPPlayerItem> targetItem() const;
  // updateButtonState on the main thread.
  void scheduleButtonStateUpdate();

  const Direction direction_;
  pal::ObservationToken playModeObservation_;
};
