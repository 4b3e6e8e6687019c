/*
 * Moves playback state between the player, the playlist entries and the stored preferences.
 * Opening merges URLs into the playlist, loads the first resulting entry and can then drop the
 * older ones. synchronize copies the controller's live values into the current entry's attributes
 * and hands the playlist to PlaylistStorage. The two ItemStatus functions carry those attributes
 * the other way, rate, picture and colours apart from the audio track, because a track can only be
 * compared and chosen once the media is loaded.
 */
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"

#include <algorithm>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "pal/foundation/StringUtils.h"

namespace PlayerManagerFile {

void openFile(ZNPPlayerManager& manager, const std::optional<pal::URL>& url) {
  if (!url) {
    return;
  }
  openFiles(manager, {*url});
}

// Adds first, loads second and prunes last, so the opened entry is already loaded when old ones
// go. With clearing on, a list [A, B] and files [B, C], addFiles returns [B, C] and the list
// becomes [A, B, C]; B is loaded, only A counts as stale, and [B, C] remains.
void openFiles(ZNPPlayerManager& manager, const std::vector<pal::URL>& urls) {
  if (urls.empty()) {
    return;
  }
  auto playlist = manager.playlist();
  const bool clearOnOpen =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlayerDragFileClearList).boolValue();
  // Remembered as entries rather than positions: the load below may already change the list (an unload
  // that ends a play), and entries stay what they are.
  const PlaylistFile::ItemList previous = clearOnOpen ? playlist->allItems() : PlaylistFile::ItemList();

  const PlaylistFile::ItemList opened = PlaylistFile::addFiles(*playlist, urls);
  if (!opened.empty()) {
    const auto& first = opened.front();
    if (auto generator = manager.mediaInfoGeneratorForMediaItem(first->mediaItem())) {
      // The handler ignores the result; its capture is there to keep the generator alive while the
      // request is pending.
      generator->generateMediaInfoWithCompletionHandler(
          [generator](const pal::Dictionary&, const pal::Ref<pal::Error>&) {});
    }
    manager.playerController()->loadPlayerItem(first);
  }
  if (!clearOnOpen || previous.empty()) {
    return;
  }
  // Stale positions come from the list as it stands after the load, matched by entry identity.
  // They are collected and removed in one call, since removing one at a time would shift the
  // positions still to come.
  pal::IndexSet stale;
  const auto now = playlist->allItems();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool wasThere = std::find(previous.begin(), previous.end(), now[i]) != previous.end();
    const bool reopened = std::find(opened.begin(), opened.end(), now[i]) != opened.end();
    if (wasThere && !reopened) {
      stale.addIndex(i);
    }
  }
  if (stale.count() > 0) {
    playlist->removePlayerItemsAtIndexes(stale);
  }
}

}  // namespace PlayerManagerFile

namespace PlayerManagerSynchronize {

bool synchronize(ZNPPlayerManager& manager) {
  ZNPPlayerController& controller = *manager.playerController();
  const pal::Value status = controller.valueForPropertyKey(ZNPPlayerStatusPropertyKey);
  const auto known = ZNPPlayerStatusFromValue(status);
  const bool completed = controller.valueForPropertyKey(ZNPPlayerPlayDidCompletePropertyKey).boolValue();
  // The engine may have stopped at the end before this runs; a finished entry is still remembered at its
  // end, or it would keep the position last noted while it played and be played again from there.
  if (!(known && ZNPPlayerStatusHasLoadedMedia(*known)) && !completed) {
    MZR_LOG_WARN(pal::format("Player Status is %lld, shouldn't synchronize item.",
                             static_cast<long long>(status.intValue())));
    return false;
  }
  auto item = manager.currentPlayerItem();
  if (!item) {
    MZR_LOG_WARN("No current entry to synchronize.");
    return false;
  }
  namespace pc = PropertyConvenience;
  // From here the attributes are overwritten one by one, which is why both checks above return
  // before anything is touched.
  PlayAttributes::setSelectedAudioTrackIndex(*item, pc::currentAudioTrackIndex(controller));
  PlayAttributes::setPlayRate(*item, pc::playRate(controller));
  // A completed entry of 90000 ms is stored at 90000, whatever time the controller reports.
  // Without a media item there is no duration to use, so the current time is stored even then.
  PlayAttributes::setProgress(
      *item, completed && item->mediaItem() ? item->mediaItem()->duration() : pc::currentTime(controller));
  auto subtitle = pc::currentSubtitleIdentifier(controller);
  // A null value removes the stored key, so switching subtitles off also forgets an earlier
  // choice.
  PlayAttributes::setSelectedSubtitleIdentifier(*item, subtitle ? pal::Value(*subtitle) : pal::Value());
  PlayAttributes::setScreenTranslateMatrixData(*item, pc::currentTranslateMatrixData(controller));
  PlayAttributes::setBrightness(*item, pc::brightness(controller));
  PlayAttributes::setSaturation(*item, pc::saturation(controller));
  PlayAttributes::setContrast(*item, pc::contrast(controller));
  PlayAttributes::setHue(*item, pc::hue(controller));
  // Saving comes last so that the archive holds the values just set. It may first zero the
  // progress of the whole list, this entry included, when the preference for remembering positions
  // is off.
  PlaylistStorage::save(*manager.playlist());
  return true;
}

}  // namespace PlayerManagerSynchronize

namespace PlayerManagerPreference {

void savePreferences(ZNPPlayerManager& manager) {
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(manager.playMode()), KVPPreferencePlaybackMode);
}

void loadPreferences(ZNPPlayerManager& manager) {
  const pal::Value mode = KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlaybackMode);
  // The type is tested first so that a missing or non-numeric preference selects repeat-list
  // instead of whatever it would convert to.
  manager.setPlayMode(mode.isNumber() ? static_cast<std::uint64_t>(mode.intValue()) : ZNPPlayModeRepeatList);
}

}  // namespace PlayerManagerPreference

namespace ItemStatus {

// Values are sent whether or not the entry stored them: one without attributes sends rate 1.0, a
// null matrix and colour values of 0, so the settings of the entry played before do not carry
// over.
void loadPlayAttributesForm(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item) {
  if (!item) {
    return;
  }
  const pal::Value matrix = PlayAttributes::screenTranslateMatrixData(*item);
  MZR_LOG_INFO(pal::format("Restore atributs for item(%s). matrix: %s, playRate:%.1f", item->title().c_str(),
                           matrix.description().c_str(), PlayAttributes::playRate(*item)));
  namespace pc = PropertyConvenience;
  pc::setPlayRate(controller, PlayAttributes::playRate(*item), item);
  controller.sendActionType(ZNPPlayerPictureMatrixActionType, controller.sharedFrom<ZNPPlayerController>(),
                            matrix);
  pc::setBrightness(controller, PlayAttributes::brightness(*item), item);
  pc::setSaturation(controller, PlayAttributes::saturation(*item), item);
  pc::setContrast(controller, PlayAttributes::contrast(*item), item);
  pc::setHue(controller, PlayAttributes::hue(*item), item);
}

// Presence has to be tested apart from the value, because an absent track reads as 0 and could not
// be told from a stored 0. With 1 stored and the player on 0, track 1 is sent; with the player
// already on 1, nothing is.
void loadMediaAttributesForm(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item) {
  // An entry that never stored a track keeps the engine's own choice.
  if (!item || !PlayAttributes::hasSelectedAudioTrackIndex(*item)) {
    return;
  }
  const std::int64_t index = PlayAttributes::selectedAudioTrackIndex(*item);
  if (index == PlayAttributes::kNotFound ||
      index == PropertyConvenience::currentAudioTrackIndex(controller)) {
    return;
  }
  MZR_LOG_INFO(pal::format("Restore atributs for item(%s). AudioTrackIndex: %lld", item->title().c_str(),
                           static_cast<long long>(index)));
  PropertyConvenience::setCurrentAudioTrackIndex(controller, index, item);
}

}  // namespace ItemStatus
