#pragma once
// KVPPlayerAudioTrackMenuItem: the Audio Track row of the context menu. Its submenu has one row per audio
// track of the current media, the current one ticked; it is rebuilt whenever the Audio menu opens and when
// the audio component reports new tracks, and re-ticked when the current track changes.

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlacedMenuItem.h"

class KVPPlayerAudioTrackMenuItem : public KVPPlayerPlacedMenuItem, public ZNPPlayerMonitor {
 public:
  KVPPlayerAudioTrackMenuItem()
      : KVPPlayerPlacedMenuItem({0, false, std::nullopt}, {"音轨", "Audio Track"}) {}
  void menuItemViewDidLoad() override;
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Rebuilds the track rows (no submenu and disabled without tracks).
  void updateAudioTrack();
  // Ticks the row of the player's current track only.
  void updateSubAudioTrackIndex();
  // A ticked row sends nothing; another sends the switching action with its track index.
  void switchAudioTrackAction(pal::MenuItem& sender);
  // The track rows send this action to this item.
  static constexpr const char* kSwitchAudioTrackAction = "switchAudioTrackAction:";
  bool respondsToAction(std::string_view action) const override {
    return action == kSwitchAudioTrackAction || KVPPlayerPlacedMenuItem::respondsToAction(action);
  }
  void performAction(std::string_view action, pal::Object* sender) override {
    if (auto* row = dynamic_cast<pal::MenuItem*>(sender); row && action == kSwitchAudioTrackAction) {
      switchAudioTrackAction(*row);
      return;
    }
    KVPPlayerPlacedMenuItem::performAction(action, sender);
  }
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

  std::string className() const override { return "KVPPlayerAudioTrackMenuItem"; }
};
