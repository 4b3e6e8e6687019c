#pragma once
// ZNPPlayerManager: plays a playlist on one player controller. It owns the playlist and the play mode,
// keeps a shuffled copy in shuffle mode, answers the previous and next entries, starts playback after a
// load, asks for embedded subtitles once playing, and loads the next entry when the media has ended.
//
// Threads: load and status messages reach it on the main thread. The play-complete message arrives on the
// engine's event thread: the did-finish-playing notice is sent there, and the choice and load of what
// follows are posted to the main queue, so the engine is never stopped and reopened from inside its own
// callback and the playlist is only walked beside the main thread's changes under the playlist's lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManagerDelegate.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "pal/foundation/Object.h"

class ZNPPlayer;
class ZNPPlayerController;

inline constexpr char ZNPPlayerManagerWillLoadNotification[] = "ZNPPlayerManagerWillLoadNotification";
inline constexpr char ZNPPlayerManagerDidLoadNotification[] = "ZNPPlayerManagerDidLoadNotification";
inline constexpr char ZNPPlayerManagerWillPlayNotification[] = "ZNPPlayerManagerWillPlayNotification";
inline constexpr char ZNPPlayerManagerDidPlayNotification[] = "ZNPPlayerManagerDidPlayNotification";
inline constexpr char ZNPPlayerManagerDidFinishPlayingNotification[] =
    "ZNPPlayerManagerDidFinishPlayingNotification";
inline constexpr char ZNPPlayerManagerDidFinishPlayingListNotification[] =
    "ZNPPlayerManagerDidFinishPlayingListNotification";
inline constexpr char ZNPPlayerManagerUserInfoKeyPlayerItem[] = "playerItem";

// Play modes.
enum ZNPPlayerManagerPlayMode : std::uint64_t {
  ZNPPlayModeSequential = 0,
  ZNPPlayModeRepeatOne = 1,
  ZNPPlayModeRepeatList = 2,
  ZNPPlayModeShuffle = 3,
};

class ZNPPlayerManager : public pal::Object, public ZNPPlayerMonitor, public ZNPPlaylistDelegate {
 public:
  // Null for a null controller. The manager becomes the controller's and the playlist's manager and
  // monitors the loader, subtitle and status components (which makes them).
  static pal::Ref<ZNPPlayerManager> managerWithPlayerController(
      const pal::Ref<ZNPPlayerController>& controller);
  explicit ZNPPlayerManager(pal::Ref<ZNPPlayerController> controller);  // use the factory
  ~ZNPPlayerManager() override;

  const pal::Ref<ZNPPlayerController>& playerController() const { return playerController_; }

  // ---- Playlist and mode ----
  pal::Ref<ZNPPlaylist> playlist() const;
  // Null installs a new empty playlist. A different playlist takes the old one's place (and, in shuffle
  // mode, gets a fresh shuffled copy).
  void setPlaylist(const pal::Ref<ZNPPlaylist>& playlist);
  // The shuffled copy; present only in shuffle mode.
  pal::Ref<ZNPPlaylist> shufflePlaylist() const;
  // The shuffled copy in shuffle mode, else the playlist.
  pal::Ref<ZNPPlaylist> validPlaylist() const;
  std::uint64_t playMode() const;
  // Observers of "playMode" are told around a change; the same mode again does nothing.
  void setPlayMode(std::uint64_t mode);
  bool autoPlayAfterLoaded() const { return autoPlayAfterLoaded_.load(); }
  void setAutoPlayAfterLoaded(bool on) { autoPlayAfterLoaded_.store(on); }
  bool autoPlayNext() const { return autoPlayNext_.load(); }
  void setAutoPlayNext(bool on) { autoPlayNext_.store(on); }
  pal::Ref<ZNPPlayerManagerDelegate> delegate() const;
  void setDelegate(const pal::Ref<ZNPPlayerManagerDelegate>& delegate);  // held weakly

  pal::Value valueForKey(std::string_view key) const override;

  // ---- Entries ----
  // The controller's current entry.
  pal::Ref<ZNPPlayerItem> currentPlayerItem() const;
  // Null with fewer than two entries; at the ends of the list null in sequential mode, else wrapping.
  pal::Ref<ZNPPlayerItem> previousPlayerItem() const;
  pal::Ref<ZNPPlayerItem> nextPlayerItem() const;
  // The entry after / before the given one; null at the end / start, when absent or for null arguments.
  static pal::Ref<ZNPPlayerItem> nextItemOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item,
                                                      const pal::Ref<ZNPPlaylist>& playlist);
  static pal::Ref<ZNPPlayerItem> previousItemOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item,
                                                          const pal::Ref<ZNPPlaylist>& playlist);

  // A new generator for the media item from the player's generator class; null when it has none.
  pal::Ref<ZNPMediaInfoGenerator> mediaInfoGeneratorForMediaItem(
      const pal::Ref<ZNPMediaItem>& mediaItem) const;

  // ---- Remote play ----
  // Raises InternalInconsistencyException while another remote player runs. Pauses the local player and
  // hands playback to a new controller for the remote player.
  void startRemotePlayer(const pal::Ref<ZNPPlayer>& player, const pal::Dictionary& launchUserInfo = {});
  void stopRemotePlayer();
  pal::Ref<ZNPPlayerController> remotePlayerController() const;
  bool isRemoting() const;

  // ---- Monitor ----
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

  // ---- Playlist delegate: keeps the shuffled copy in step with the playlist ----
  void didAdd(ZNPPlaylist& playlist,
              const std::vector<pal::Ref<ZNPPlayerItem>>& items,
              const pal::IndexSet& indexes) override;
  void didRemove(ZNPPlaylist& playlist,
                 const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                 const pal::IndexSet& indexes) override;

  // What follows the end of the current entry, by play mode (runs on the calling thread).
  void playerDidFinishPlaying();

 private:
  void loadNextPlayerItem(const pal::Ref<ZNPPlayerItem>& item);
  void notify(const char* name, const pal::Ref<ZNPPlayerItem>& item);
  using ItemCallback = void (ZNPPlayerManagerDelegate::*)(ZNPPlayerManager&, const pal::Ref<ZNPPlayerItem>&);
  void tellDelegate(ItemCallback callback, const char* notification, const pal::Ref<ZNPPlayerItem>& item);
  void willLoadDelegate(const pal::Ref<ZNPPlayerItem>& item);
  void didLoadDelegate(const pal::Ref<ZNPPlayerItem>& item);
  void willPlayDelegate(const pal::Ref<ZNPPlayerItem>& item);
  void didPlayDelegate(const pal::Ref<ZNPPlayerItem>& item);
  void didFinishPlayingDelegate(const pal::Ref<ZNPPlayerItem>& item);
  void didFinishPlayingList();
  // Posts what follows the end of `finished` to the main queue.
  void schedulePlayerDidFinishPlaying(const pal::Ref<ZNPPlayerItem>& finished);

  const pal::Ref<ZNPPlayerController> playerController_;
  std::atomic<bool> autoPlayAfterLoaded_{false};
  std::atomic<bool> autoPlayNext_{true};

  mutable std::mutex mutex_;  // guards the fields below
  pal::Ref<ZNPPlaylist> playlist_;
  pal::Ref<ZNPPlaylist> shufflePlaylist_;
  std::uint64_t playMode_ = 0;
  pal::Weak<ZNPPlayerManagerDelegate> delegate_;
};
