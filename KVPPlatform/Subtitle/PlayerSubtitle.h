#pragma once
// PlayerSubtitle: the subtitle operations of a player controller that the menus, the player monitor, the
// context menu and the effects panel share: attach subtitle files (pairing idx and sub files) to the
// current entry, list the attached and the embedded subtitles, switch and turn off, and restore an entry's
// subtitle when it has been loaded. Callers pass paths, never URLs.

#include <functional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"

namespace PlayerSubtitle {

// `selected`: whether a new subtitle was sent to the player; `unpaired`: the idx and sub paths that found
// no partner and so became no subtitle.
using LoadCompletion = std::function<void(bool selected, const std::vector<std::string>& unpaired)>;

// What attaching files did: whether a subtitle was sent to the player, the idx and sub paths without a
// partner, and the paths refused because they name no regular file (missing, a folder, a FIFO, a device,
// a kernel file); refused paths are logged and become no subtitle.
struct LoadResult {
  bool selected = false;
  std::vector<std::string> unpaired;
  std::vector<std::string> refused;
};

// Makes items of the files and adds those the current entry does not list yet. Only regular files are
// taken. Every path but an idx or sub one (extension compared case-sensitively) is a subtitle by itself;
// an idx and a sub file of the same path form one. A partner missing from the input is looked for beside
// the file on disk, except in a sandbox. With autoSelectFirst the first new subtitle is sent to the player
// (the one the entry already listed, when it was listed already). Runs synchronously; the completion may
// be empty.
LoadResult loadSubtitleFiles(ZNPPlayerController& controller,
                             const std::vector<std::string>& paths,
                             bool autoSelectFirst,
                             const LoadCompletion& completion);
inline LoadResult loadSubtitleFiles(ZNPPlayerController& controller,
                                    const std::vector<std::string>& paths,
                                    const LoadCompletion& completion) {
  return loadSubtitleFiles(controller, paths, true, completion);
}

// The current entry's attached subtitles that can still be opened (in stored order), then, once the player
// has reported them, the media's own. Attached files that fail their access check are dropped from the
// entry (and forgotten as its remembered subtitle).
std::vector<pal::Ref<ZNPSubtitleItem>> subtitleItems(ZNPPlayerController& controller);
// The title a list shows for the subtitle at the index (from 0) of subtitleItems: its name, or for a
// subtitle without one (an embedded stream nobody titled) "(内嵌)字幕 n" with n counted from 1.
std::string subtitleTitle(const ZNPSubtitleItem* item, std::size_t index);
// Sends the first listed subtitle with this identifier; an identifier nothing has is logged and ignored.
void switchSubtitle(ZNPPlayerController& controller, const std::string& identifier);
// Turns subtitles off.
void nonuseSubtitle(ZNPPlayerController& controller);
// Sends the load-subtitle action with the controller as source and the item as payload.
void userSubtitleItem(ZNPPlayerController& controller, const pal::Ref<ZNPSubtitleItem>& item);
pal::Ref<ZNPSubtitleItem> currentSubtitleItem(const ZNPPlayerController& controller);

// Whether the player has reported the embedded subtitles of the loaded media; false until first set.
bool readyForSubtitle(const ZNPPlayerController& controller);
void setReadyForSubtitle(ZNPPlayerController& controller, bool ready);
// True while the media is prepared, playing or paused.
bool readyForAudioChannel(const ZNPPlayerController& controller);

// Restores the subtitle of the entry just loaded: same-named subtitle files beside the media first (when
// nothing is remembered), else the remembered subtitle, else the media's first stream. Called from any
// thread; the work runs on the main thread, where every other user of the entry's list runs.
void loadSubtitleFrom(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item);

// The existing files beside the media named like it with the extension "ass", "sub", "idx", "srt", "ssa"
// or "sup", in that order; empty for an empty, missing or folder path.
std::vector<std::string> sameNameCaptionFiles(const std::string& mediaPath);

// Where the sandbox flag comes from: KVPConfig::appSandBox unless replaced (an empty function restores it).
void setSandboxQuery(std::function<bool()> query);
bool isSandboxed();

}  // namespace PlayerSubtitle
