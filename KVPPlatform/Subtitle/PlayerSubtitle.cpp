/*
 * Makes subtitle items from file paths, keeps them in an attribute of the current playlist entry,
 * and selects or unloads subtitles by sending actions to the player. loadSubtitleFiles builds
 * items with makeItems, merges them into the entry's list and may then select the first;
 * subtitleItems joins that list with the embedded subtitles. loadSubtitleFrom brings restoreOnMain
 * to the main thread, where it chooses between same-named files, the remembered subtitle and the
 * first embedded one. Embedded subtitles are listed only after setReadyForSubtitle(true), so that
 * call must come before a lookup that should find them.
 */
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"

#include <algorithm>
#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/FileManage/KVPDoubleLocalSubtitleItem.h"
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/StringUtils.h"
#include "pal/runtime/AssociatedObjects.h"

namespace PlayerSubtitle {
namespace {

constexpr char kReadyForSubtitleKey[] = "PlayerSubtitle.readyForSubtitle";
// sameNameCaptionFiles reports its finds in this order, which therefore affects which file is
// selected first.
constexpr const char* kCaptionExtensions[] = {"ass", "sub", "idx", "srt", "ssa", "sup"};

std::mutex& sandboxMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read or replace the returned function only while holding sandboxMutex.
std::function<bool()>& sandboxQuery() {
  static std::function<bool()> query;
  return query;
}

// Null when nothing is current or the current item is of another type, so callers test the result
// before using the entry's attributes.
pal::Ref<ZNPPlayerItem> currentEntry(const ZNPPlayerController& controller) {
  return std::dynamic_pointer_cast<ZNPPlayerItem>(controller.currentPlayerItem());
}

// The subtitle items of an array value (anything else is none).
std::vector<pal::Ref<ZNPSubtitleItem>> subtitlesIn(const pal::Value& value) {
  std::vector<pal::Ref<ZNPSubtitleItem>> items;
  if (const pal::Array* array = value.asArray()) {
    for (const pal::Value& element : *array) {
      if (auto item = element.asObject<ZNPSubtitleItem>()) {
        items.push_back(std::move(item));
      }
    }
  }
  return items;
}

// Gives a fresh vector; adding or removing items has no effect on the entry until
// storeExternalList writes the vector back.
std::vector<pal::Ref<ZNPSubtitleItem>> externalList(const ZNPPlayerItem& entry) {
  return subtitlesIn(entry.valueForPlayerItemAttributeKey(PlayerItemAttributesExternalSubtitleList));
}

void storeExternalList(ZNPPlayerItem& entry, const std::vector<pal::Ref<ZNPSubtitleItem>>& items) {
  pal::Array array;
  array.reserve(items.size());
  for (const auto& item : items) {
    array.emplace_back(item);
  }
  entry.setValueForPlayerItemAttributeKey(pal::Value(std::move(array)),
                                          PlayerItemAttributesExternalSubtitleList);
}

std::vector<pal::Ref<ZNPSubtitleItem>> internalSubtitles(const ZNPPlayerController& controller) {
  return subtitlesIn(controller.valueForPropertyKey(ZNPPlayerInternalSubtitlesPropertyKey));
}

bool isVobSubPath(const std::string& path) {
  const std::string extension = pal::pathExtension(path);
  return extension == "idx" || extension == "sub";
}

// Removes every copy, so an idx path given twice is handled once.
void eraseAll(std::vector<std::string>& list, const std::string& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Collects the outcome of makeItems. A file that passes the check but whose item cannot be made
// appears in none of the three lists.
struct MadeItems {
  std::vector<pal::Ref<KVPLocalSubtitleItem>> items;
  std::vector<std::string> unpaired;
  std::vector<std::string> refused;
};

// Only a regular file may become a subtitle: a folder, FIFO, device or kernel file handed to the player
// would hang or mislead it, and a missing file would be listed only to be dropped at the next listing.
bool acceptable(const std::string& path, MadeItems& made) {
  std::string why;
  if (KVPLocalSubtitleItem::isSubtitleFile(path, &why)) {
    return true;
  }
  MZR_LOG_ERROR(pal::format("Subtitle file (%s) is refused: %s", path.c_str(), why.c_str()));
  made.refused.push_back(path);
  return false;
}

void appendPair(MadeItems& made, const std::string& idx, const std::string& sub) {
  if (auto pair = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(idx, sub)) {
    made.items.push_back(std::move(pair));
  }
}

// Single files become items at once, while idx and sub paths wait in `pending` to be paired, so
// single files come before pairs whatever the input order. For a.idx, b.srt, a.sub and c.sub the
// items are b.srt, then the a pair; c.sub then needs a c.idx on disk, or is reported as unpaired.
MadeItems makeItems(const std::vector<std::string>& paths, bool sandboxed) {
  MadeItems made;
  std::vector<std::string> pending;
  for (const std::string& path : paths) {
    if (!acceptable(path, made)) {
      continue;
    }
    if (isVobSubPath(path)) {
      pending.push_back(path);
    } else if (auto item = KVPLocalSubtitleItem::itemWithFilePath(path)) {
      made.items.push_back(std::move(item));
    }
  }

  // Pairs within the input, in the order of their idx paths.
  std::vector<std::string> unpairedIdx;
  // The loop erases from `pending`, so it walks a copy; the search in `pending` then skips an idx
  // path that an earlier round has already handled.
  const std::vector<std::string> snapshot = pending;
  for (const std::string& path : snapshot) {
    if (pal::pathExtension(path) != "idx" ||
        std::find(pending.begin(), pending.end(), path) == pending.end()) {
      continue;
    }
    // Taken out before the search, since the idx path has the same stem and would otherwise be
    // found as its own partner.
    eraseAll(pending, path);
    const std::string stem = pal::stringByDeletingPathExtension(path);
    auto partner = std::find_if(pending.begin(), pending.end(), [&](const std::string& other) {
      return pal::stringByDeletingPathExtension(other) == stem;
    });
    if (partner != pending.end()) {
      // Copied first because erase invalidates the iterator and the string it points to.
      const std::string sub = *partner;
      pending.erase(partner);
      appendPair(made, path, sub);
    } else {
      unpairedIdx.push_back(path);
    }
  }
  // `pending` now holds only sub paths without a partner in the input.

  if (sandboxed) {
    made.unpaired = unpairedIdx;
    made.unpaired.insert(made.unpaired.end(), pending.begin(), pending.end());
    return made;
  }
  for (const std::string& idx : unpairedIdx) {
    const std::string candidate = pal::stringByDeletingPathExtension(idx) + ".sub";
    // Asks isSubtitleFile directly and not through acceptable(), so a partner that does not exist
    // is neither logged nor counted as a refused path.
    if (KVPLocalSubtitleItem::isSubtitleFile(candidate)) {
      appendPair(made, idx, candidate);
    } else {
      made.unpaired.push_back(idx);
    }
  }
  for (const std::string& sub : pending) {
    const std::string candidate = pal::stringByDeletingPathExtension(sub) + ".idx";
    if (KVPLocalSubtitleItem::isSubtitleFile(candidate)) {
      // The idx path goes first in either loop; here it is the candidate found on disk and not the
      // path that was passed in.
      appendPair(made, candidate, sub);
    } else {
      made.unpaired.push_back(sub);
    }
  }
  return made;
}

// The earliest match wins when identifiers repeat. The items must not be null, which subtitlesIn
// ensures for lists it builds.
pal::Ref<ZNPSubtitleItem> firstWithIdentifier(const std::vector<pal::Ref<ZNPSubtitleItem>>& items,
                                              const std::string& identifier) {
  for (const auto& item : items) {
    if (item->identifier() == identifier) {
      return item;
    }
  }
  return nullptr;
}

// The remembered subtitle is looked up before same-named files are attached, because whether it
// was found decides if those files may be selected.
void restoreOnMain(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item) {
  pal::Ref<ZNPSubtitleItem> remembered;
  if (item) {
    const pal::Value stored = PlayAttributes::selectedSubtitleIdentifier(*item);
    if (const std::string* identifier = stored.asString(); identifier && !identifier->empty()) {
      // Found only among what subtitleItems lists now, so a remembered embedded subtitle is missed
      // while the ready flag is off.
      remembered = firstWithIdentifier(subtitleItems(controller), *identifier);
    }
  }
  pal::Weak<ZNPPlayerController> weakController =
      std::static_pointer_cast<ZNPPlayerController>(controller.shared_from_this());
  // Sends the remembered subtitle, or else the first embedded one; with neither, nothing is sent.
  // The embedded list is read straight from the player here, without regard to the ready flag. The
  // weak reference keeps this function object from prolonging the controller's life.
  auto fallback = [weakController, remembered] {
    auto strong = weakController.lock();
    if (!strong) {
      return;
    }
    pal::Ref<ZNPSubtitleItem> chosen = remembered;
    if (!chosen) {
      auto internal = internalSubtitles(*strong);
      if (internal.empty()) {
        return;
      }
      chosen = internal.front();
    }
    userSubtitleItem(*strong, chosen);
  };

  if (isSandboxed()) {
    fallback();
    return;
  }
  auto entry = currentEntry(controller);
  const std::optional<pal::URL> url = entry && entry->mediaItem() ? entry->mediaItem()->URL() : std::nullopt;
  // Only a file URL has a folder to search for neighbours; other media go straight to the
  // fallback.
  if (!url || url->scheme() != "file") {
    fallback();
    return;
  }
  const std::vector<std::string> sameNamed = sameNameCaptionFiles(url->path());
  if (sameNamed.empty()) {
    fallback();
    return;
  }
  // Same-named files are attached in either case but selected only when nothing is remembered. If
  // a subtitle is remembered, or no item could be made, the completion gets false and the fallback
  // chooses. The completion runs before loadSubtitleFiles returns, which is what allows `fallback`
  // to be captured by reference; it would dangle if loading became asynchronous.
  loadSubtitleFiles(controller, sameNamed, remembered == nullptr,
                    [&fallback](bool selected, const std::vector<std::string>&) {
                      if (!selected) {
                        fallback();
                      }
                    });
}

}  // namespace

void setSandboxQuery(std::function<bool()> query) {
  std::lock_guard lock(sandboxMutex());
  sandboxQuery() = std::move(query);
}

bool isSandboxed() {
  std::function<bool()> query;
  {
    // The query is copied under the lock and called after it is released, so it may take its time
    // or even call setSandboxQuery without blocking on this non-recursive mutex.
    std::lock_guard lock(sandboxMutex());
    query = sandboxQuery();
  }
  return query ? query() : KVPConfig::appSandBox();
}

LoadResult loadSubtitleFiles(ZNPPlayerController& controller,
                             const std::vector<std::string>& paths,
                             bool autoSelectFirst,
                             const LoadCompletion& completion) {
  MadeItems made = makeItems(paths, isSandboxed());
  // With no item made the entry's list stays untouched, but the completion still runs so that
  // callers hear about unpaired files. Refused paths are only in the returned result.
  if (made.items.empty()) {
    if (completion) {
      completion(false, made.unpaired);
    }
    return {false, made.unpaired, made.refused};
  }

  // The first new subtitle as the entry lists it: a file listed already stays the listed item, so the
  // subtitle in use is always one the list (and the remembered identifier) can name.
  pal::Ref<ZNPSubtitleItem> first = made.items.front();
  if (auto entry = currentEntry(controller)) {
    auto list = externalList(*entry);
    for (std::size_t i = 0; i < made.items.size(); ++i) {
      const auto& item = made.items[i];
      // The search covers items added earlier in this loop as well, so two equal items from one
      // call are listed once.
      auto listed = std::find_if(list.begin(), list.end(), [&](const pal::Ref<ZNPSubtitleItem>& existing) {
        return existing->isEqual(item);
      });
      if (listed == list.end()) {
        // Only the item at index 0 can be selected below, so only for it does the already listed
        // object have to take the new one's place.
        list.push_back(item);
      } else if (i == 0) {
        first = *listed;
      }
    }
    // Stored before the selection is sent, so the subtitle is already in the entry's list when the
    // player acts on it. Without a current entry nothing is stored, yet the first item can still
    // be selected.
    storeExternalList(*entry, list);
  }

  bool selected = false;
  if (autoSelectFirst) {
    userSubtitleItem(controller, first);
    // Tells that the action was sent, not that the player managed to load the subtitle.
    selected = true;
  }
  if (completion) {
    completion(selected, made.unpaired);
  }
  return {selected, made.unpaired, made.refused};
}

std::string subtitleTitle(const ZNPSubtitleItem* item, std::size_t index) {
  if (item && !item->name().empty()) {
    return item->name();
  }
  // The number is the position in the whole list, not among the embedded subtitles: after two
  // attached files, an untitled first stream has index 2 and is shown with 3. The cast makes the
  // argument match %ld.
  return pal::format("(内嵌)字幕 %ld", static_cast<long>(index + 1));
}

// Not a pure read: attached files that can no longer be opened are removed from the entry itself.
// Items that are not local files are kept without a check.
std::vector<pal::Ref<ZNPSubtitleItem>> subtitleItems(ZNPPlayerController& controller) {
  std::vector<pal::Ref<ZNPSubtitleItem>> items;
  if (auto entry = currentEntry(controller)) {
    items = externalList(*entry);
    std::vector<pal::Ref<ZNPSubtitleItem>> failed;
    for (const auto& item : items) {
      auto local = std::dynamic_pointer_cast<KVPLocalSubtitleItem>(item);
      if (local && !local->accessFilePermission()) {
        MZR_LOG_ERROR(
            pal::format("Subtitle in path(%s) has no permission, so ignore it", local->filePath().c_str()));
        failed.push_back(item);
      }
    }
    // The entry is written only when something failed, so an ordinary listing changes nothing.
    if (!failed.empty()) {
      const pal::Value remembered = PlayAttributes::selectedSubtitleIdentifier(*entry);
      if (const std::string* identifier = remembered.asString()) {
        if (firstWithIdentifier(failed, *identifier)) {
          // Cleared so that a later restore does not search for a subtitle that has just left the
          // list.
          PlayAttributes::setSelectedSubtitleIdentifier(*entry, pal::Value());
        }
      }
      // Compares references, not contents; `failed` holds the very objects taken from `items`.
      std::erase_if(items, [&](const pal::Ref<ZNPSubtitleItem>& item) {
        return std::find(failed.begin(), failed.end(), item) != failed.end();
      });
      storeExternalList(*entry, items);
    }
  }
  // Added after the list has been stored, so embedded subtitles are returned to the caller but
  // never saved as attached ones.
  if (readyForSubtitle(controller)) {
    auto internal = internalSubtitles(controller);
    items.insert(items.end(), internal.begin(), internal.end());
  }
  return items;
}

void switchSubtitle(ZNPPlayerController& controller, const std::string& identifier) {
  // Attached subtitles are searched before embedded ones, in the order of subtitleItems.
  if (auto item = firstWithIdentifier(subtitleItems(controller), identifier)) {
    userSubtitleItem(controller, item);
    return;
  }
  // Asking the player for no subtitle would only come back as an error message.
  MZR_LOG_WARN("No subtitle with identifier " + identifier + " to switch to");
}

void nonuseSubtitle(ZNPPlayerController& controller) {
  // shared_from_this requires that the controller is already owned by a shared pointer; the other
  // functions that send or post it rely on this too.
  controller.sendActionType(ZNPPlayerUnloadSubtitleActionType, controller.shared_from_this());
}

// Only sends the action and leaves the entry's remembered identifier as it is. A null item is sent
// as an empty value.
void userSubtitleItem(ZNPPlayerController& controller, const pal::Ref<ZNPSubtitleItem>& item) {
  controller.sendActionType(ZNPPlayerLoadSubtitleActionType, controller.shared_from_this(),
                            item ? pal::Value(item) : pal::Value());
}

pal::Ref<ZNPSubtitleItem> currentSubtitleItem(const ZNPPlayerController& controller) {
  // Asks the player, so the answer is the subtitle it reports and not necessarily the one last
  // sent.
  return controller.valueForPropertyKey(ZNPPlayerCurrentSubtitlePropertyKey).asObject<ZNPSubtitleItem>();
}

bool readyForSubtitle(const ZNPPlayerController& controller) {
  return pal::runtime::associatedObject(controller, kReadyForSubtitleKey).boolValue();
}

void setReadyForSubtitle(ZNPPlayerController& controller, bool ready) {
  // The flag belongs to the controller, not to an entry, so it keeps its value when the entry
  // changes until it is set again.
  pal::runtime::setAssociatedObject(controller, kReadyForSubtitleKey, pal::Value(ready));
}

bool readyForAudioChannel(const ZNPPlayerController& controller) {
  const auto status = ZNPPlayerStatusFromValue(controller.valueForPropertyKey(ZNPPlayerStatusPropertyKey));
  // A status value that cannot be converted counts as not ready.
  return status && ZNPPlayerStatusHasLoadedMedia(*status);
}

void loadSubtitleFrom(ZNPPlayerController& controller, const pal::Ref<ZNPPlayerItem>& item) {
  // On the main thread the restore is finished when this returns; from another thread it is only
  // queued, and the captured reference keeps the item alive until then.
  if (pal::MainThread::isCurrent()) {
    restoreOnMain(controller, item);
    return;
  }
  pal::MainThread::post(std::static_pointer_cast<ZNPPlayerController>(controller.shared_from_this()),
                        [item](ZNPPlayerController& strong) { restoreOnMain(strong, item); });
}

std::vector<std::string> sameNameCaptionFiles(const std::string& mediaPath) {
  std::vector<std::string> found;
  if (mediaPath.empty() || !pal::FileUtils::fileExists(mediaPath) || pal::FileUtils::isDirectory(mediaPath)) {
    return found;
  }
  const std::string stem = pal::stringByDeletingPathExtension(mediaPath);
  for (const char* extension : kCaptionExtensions) {
    const std::string candidate = stem + "." + extension;
    // The media may itself have one of these extensions and must not be listed as its own
    // subtitle. For film.mkv, film.ass and film.srt are found in that order, but film.en.srt is
    // not, since the stem must match exactly.
    if (candidate != mediaPath && pal::FileUtils::fileExists(candidate) &&
        !pal::FileUtils::isDirectory(candidate)) {
      found.push_back(candidate);
    }
  }
  return found;
}

}  // namespace PlayerSubtitle
