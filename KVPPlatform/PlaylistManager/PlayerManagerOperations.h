#pragma once
// The player manager's application-side operations: opening files into the playlist and playing the first
// (File), writing the player's state back into the current entry and saving the archive (synchronize),
// keeping the play mode as a preference (Preference), and restoring an entry's remembered state into the
// player (the controller's ItemStatus operations).

#include <optional>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "pal/foundation/URL.h"

namespace PlayerManagerFile {

// Nothing for no URL; else openFiles with the one URL.
void openFile(ZNPPlayerManager& manager, const std::optional<pal::URL>& url);
// Adds the files (no duplicates of entries already present), starts media information for the first entry
// of the result and loads it; with the clear-on-open preference on, the entries that were in the playlist
// before and are not among the opened files are then removed. An empty list does nothing.
void openFiles(ZNPPlayerManager& manager, const std::vector<pal::URL>& urls);

}  // namespace PlayerManagerFile

namespace PlayerManagerSynchronize {

// Only while the player is prepared, playing or paused (status 2, 3 or 4): stores the audio track, rate,
// progress (the duration once playback has completed), subtitle, picture transform and colours in the
// current entry, then saves the playlist archive; true when it did. Any other status is logged and changes
// nothing.
bool synchronize(ZNPPlayerManager& manager);

}  // namespace PlayerManagerSynchronize

namespace PlayerManagerPreference {

// The play mode under KVPPreferencePlaybackMode.
void savePreferences(ZNPPlayerManager& manager);
// The stored play mode, or repeat-list (2) when none is stored.
void loadPreferences(ZNPPlayerManager& manager);

}  // namespace PlayerManagerPreference

namespace ItemStatus {

// At the start of a load: the entry's rate (clamped), picture transform and colour values, sent with the
// entry as source (the transform with the controller as source).
void loadPlayAttributesForm(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item);
// Once loaded: the entry's audio track, when one was stored and it differs from the player's.
void loadMediaAttributesForm(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item);

}  // namespace ItemStatus
