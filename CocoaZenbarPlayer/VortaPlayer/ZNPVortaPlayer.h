#pragma once
// ZNPVortaPlayer: the player bound to the playback engine. It owns the engine adapter drawing into a video
// view inside the player view, and turns the adapter's observable state into bus messages: status changes
// reach the status component on the main queue, errors and play-complete go out at once on the engine's
// thread.

#include <mutex>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterDelegate.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterSubtitleDelegate.h"

class ZNPPlayerComponent;

// The event type of the status event.
inline constexpr char ZNPVortaPlayerStatusChangedEventType[] = "vortaPlayer.event.status";
// Codes in ZNPVortaPlayerErrorDomain: the media cannot be opened by this player (not a file URL, or no
// media item), and there is no engine to open it with.
inline constexpr std::int64_t ZNPVortaPlayerRefusedMediaErrorCode = -103;
inline constexpr std::int64_t ZNPVortaPlayerNoEngineErrorCode = -104;

class ZNPVortaPlayer : public ZNPPlayer,
                       public MZRVortaPlayerAdapterDelegate,
                       public MZRVortaPlayerAdapterSubtitleDelegate {
 public:
  // Null unless the output object is a ZNPPlayerView. The player puts a new video view into it and makes an
  // adapter drawing there; when the engine cannot make one the player has no adapter.
  static pal::Ref<ZNPVortaPlayer> playerWithOutputObject(const pal::Ref<pal::Object>& outputObject);
  // Registers the ten engine-bound component classes with the registry, in their fixed order: rate,
  // subtitle, time, volume, audio, status, picture, screenshot, loader, play/pause. Once per process.
  static void registerComponentClasses();
  // Whether components of the binding serve the player (a ZNPVortaPlayer or a subclass).
  static bool servesPlayer(const ZNPPlayer& player);

  ~ZNPVortaPlayer() override;

  const pal::Ref<MZRVortaPlayerAdapter>& playerAdapter() const { return playerAdapter_; }
  // Stops observing the old adapter and observes the new one (its "error", "status" and "playDidComplete").
  void setPlayerAdapter(const pal::Ref<MZRVortaPlayerAdapter>& adapter);
  // The adapter of the player a component belongs to; null when there is none.
  static pal::Ref<MZRVortaPlayerAdapter> adapterForComponent(const ZNPPlayerComponent& component);

  // YES for a media item with a file URL.
  bool testFlight(const pal::Ref<pal::Object>& mediaItem) override;
  // Action messages only when their scheme is this player's; every other message.
  bool isValidMessage(const ZNPPlayerMessage& message) const override;
  MediaInfoGeneratorMaker mediaInfoGeneratorClassForMediaItem(
      const pal::Ref<ZNPMediaItem>& mediaItem) const override;

  // Sends the action's will- (0) or did-message (1) with the body.
  void announceAction(const pal::Ref<ZNPPlayerAction>& action, unsigned aspect, const pal::Value& body = {});

  // Subtitle errors become error messages for the subtitle component's monitors.
  void receiveSubtitleError(MZRVortaPlayerAdapter& adapter, const pal::Ref<pal::Error>& error) override;

  explicit ZNPVortaPlayer(pal::Ref<pal::Object> outputObject);  // use playerWithOutputObject

 private:
  void adapterDidChange(const MZRVortaPlayerAdapter& adapter, const std::string& key);

  pal::Ref<MZRVortaPlayerAdapter> playerAdapter_;
  std::vector<pal::ObservationToken> adapterObservations_;
};
