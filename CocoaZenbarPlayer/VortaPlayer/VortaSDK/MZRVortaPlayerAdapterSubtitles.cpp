// The adapter's subtitles: tokens for subtitle items, internal and outside subtitles, the main item and the
// offsets.

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPTrackDescription.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"
#include "pal/foundation/WidePath.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

// ---- Subtitles ----

std::int64_t MZRVortaPlayerAdapter::hashWithSubtitleItem(const pal::Ref<pal::Object>& item) {
  // A null item uses up no token and leaves the table as it was.
  if (!item) {
    return kNotFound;
  }
  const std::string identifier = item->valueForKey("identifier").stringValue();
  std::lock_guard lock(mutex_);
  // try_emplace leaves an existing entry alone, so an identifier keeps its first token. With the
  // counter at 5, "a" gets 5 and moves it to 6, "a" again gets 5, and "b" gets 6. Different item
  // objects with the same identifier therefore share one token. The lookup and the increment must
  // stay under one lock, or two identifiers could get the same number.
  auto [entry, inserted] = subtitleTokens_.try_emplace(identifier, nextSubtitleToken_);
  if (inserted) {
    ++nextSubtitleToken_;
  }
  return entry->second;
}

// Answers at once with true when the subtitles are already loaded, and with false when the service
// is missing or the engine refuses. Otherwise the block waits in loadCompletionHandler_, which has
// room for one request.
void MZRVortaPlayerAdapter::loadInternalSubTitlesWithURL(const std::string& url,
                                                         const LoadCompletionHandler& completionHandler) {
  {
    std::unique_lock lock(mutex_);
    if (didLoadInternalSubtitles_.load()) {
      // Blocks are run without mutex_ held, here and below, so that they can call adapter methods
      // which lock it.
      lock.unlock();
      if (completionHandler) {
        completionHandler(true);
      }
      return;
    }
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    // Without a player a missing service is to be expected, so only the caller's block is told and
    // nothing is logged.
    if (vortaPlayer_) {
      ZNP_LOG(ZNPLogLevelWarning,
              "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    }
    if (completionHandler) {
      completionHandler(false);
    }
    return;
  }
  // The block is in place before the engine is asked, so an answer that comes at once finds it.
  LoadCompletionHandler replaced;
  // The flag is read a second time because mutex_ was free while the service was fetched, and a
  // load may have finished meanwhile. Check and store share one lock, so the block is not parked
  // once the flag is seen set.
  bool alreadyLoaded = false;
  {
    std::lock_guard lock(mutex_);
    alreadyLoaded = didLoadInternalSubtitles_.load();
    if (!alreadyLoaded) {
      // A newer request takes the slot from an older one still waiting. The older block is moved
      // out here and told false after the lock is released.
      replaced = std::exchange(loadCompletionHandler_, completionHandler);
    }
  }
  if (replaced) {
    replaced(false);
  }
  if (alreadyLoaded) {
    if (completionHandler) {
      completionHandler(true);
    }
    return;
  }
  const std::u32string wideUrl = wide(url);
  if (subtitle->LoadInternalSubtitles(wideUrl.c_str()) < 0) {
    // No answer is to be expected after a refusal, so the block is taken back out of the slot. An
    // empty slot, as when the caller gave no block, means nothing is run.
    LoadCompletionHandler refused;
    {
      std::lock_guard lock(mutex_);
      refused = std::exchange(loadCompletionHandler_, nullptr);
    }
    if (refused) {
      refused(false);
    }
  }
}

// Title and language are both read out of the one description text; the identifier is taken over
// unchanged.
MZRVortaSubtitleDescription MZRVortaPlayerAdapter::subtitleDescription(const std::string& description,
                                                                       const std::string& identifier) {
  MZRVortaSubtitleDescription result;
  result.identifier = identifier;
  result.name = ZNPTrackDescription::value(description, "title");
  result.language = ZNPTrackDescription::value(description, "language");
  return result;
}

// An empty optional means the list could not be asked for: not running, not loaded yet, or no
// service. An empty vector means the engine was asked and gave no usable entry.
std::optional<std::vector<MZRVortaSubtitleDescription>> MZRVortaPlayerAdapter::internalSubtitles() const {
  if (!isRunningStatus()) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid running status.");
    return std::nullopt;
  }
  if (!didLoadInternalSubtitles_.load()) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of internal subtitles loaded.");
    return std::nullopt;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return std::nullopt;
  }
  std::vector<MZRVortaSubtitleDescription> items;
  const std::int32_t count = subtitle->GetSubtitleCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const char32_t* description = nullptr;
    const char32_t* identifier = nullptr;
    if (subtitle->GetSubtitleInfo(index, &description, &identifier) < 0) {
      ZNP_LOG(ZNPLogLevelWarning, "'" + logName() + "' can not get subtitle detail.");
      // A failing entry is left out and the rest are still read, so a position in the result need
      // not equal the engine's index. With three entries and index 1 failing, the engine's index 2
      // lands at position 1.
      continue;
    }
    items.push_back(subtitleDescription(stringFromWide(description).value_or(""),
                                        stringFromWide(identifier).value_or("")));
  }
  return items;
}

bool MZRVortaPlayerAdapter::addSubtitleItem(const pal::Ref<pal::Object>& item) {
  if (!item) {
    return false;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  // A non-empty string under "filePath" wins; otherwise the identifier itself serves as the path.
  const pal::Value filePath = item->valueForKey("filePath");
  const std::string path = filePath.isString() && !filePath.stringValue().empty()
                               ? filePath.stringValue()
                               : item->valueForKey("identifier").stringValue();
  // The token follows the identifier even when the path came from "filePath".
  // enableMainSubtitleItem computes it the same way, which is how the engine can match the two
  // calls.
  const std::int64_t token = hashWithSubtitleItem(item);
  const std::u32string widePath = pal::widePathFromBytes(path);
  // Only 0 counts as success here, while the other subtitle calls accept every result that is not
  // negative.
  return subtitle->AddSubtitle(widePath.c_str(), token) == 0;
}

// Each early exit runs the block with an error. Once the engine has accepted the request, the
// block stays in subtitleCompletionHandlers_ under the item's token.
void MZRVortaPlayerAdapter::enableMainSubtitleItem(const pal::Ref<pal::Object>& item,
                                                   const SubtitleCompletionHandler& completionHandler) {
  if (!item) {
    if (completionHandler) {
      completionHandler(vortaPlayerError(-99, "subtitle item is nil."));
    }
    return;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    if (completionHandler) {
      completionHandler(vortaPlayerError(-102, "get subtitle service failed."));
    }
    return;
  }
  const std::int64_t token = hashWithSubtitleItem(item);
  // The block is in place before the engine is asked, so an answer that comes at once finds it.
  {
    std::lock_guard lock(mutex_);
    if (completionHandler) {
      subtitleCompletionHandlers_[token] = completionHandler;
    } else {
      // With no block given, an entry left by an earlier request for this token is removed, so
      // that this request's answer cannot reach it.
      subtitleCompletionHandlers_.erase(token);
    }
  }
  if (subtitle->EnableSubtitle(token) < 0) {
    SubtitleCompletionHandler refused;
    {
      std::lock_guard lock(mutex_);
      // The entry can be absent, for instance when the caller passed no block. It is moved out
      // under the lock and run after it.
      if (auto entry = subtitleCompletionHandlers_.find(token); entry != subtitleCompletionHandlers_.end()) {
        refused = std::move(entry->second);
        subtitleCompletionHandlers_.erase(entry);
      }
    }
    if (refused) {
      refused(vortaPlayerError(-102, "enable subtitle failed."));
    }
    return;
  }
  // The item becomes the main one as soon as the engine accepts the request, without waiting for
  // the completion block.
  std::lock_guard lock(mutex_);
  mainSubtitleItem_ = item;
}

bool MZRVortaPlayerAdapter::disableMainSubtitleItem() {
  // mainSubtitleItem() takes and releases mutex_ itself, so it must be called before this method
  // locks. With no main item the engine is not asked at all.
  if (!mainSubtitleItem()) {
    return false;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  if (subtitle->DisableSubtitle() < 0) {
    return false;
  }
  // Cleared only after the engine has agreed; after a refusal the item stays the main one and the
  // call can be repeated.
  std::lock_guard lock(mutex_);
  mainSubtitleItem_ = nullptr;
  return true;
}

bool MZRVortaPlayerAdapter::setSubtitleOffset(std::int64_t milliseconds, bool main) {
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  // The same narrowed number goes to the engine and into the stored field, so the getters return
  // what was sent and not necessarily what was asked for.
  const std::int32_t offset = clampedInt32(milliseconds);
  const HRESULT result = main ? subtitle->SetMainOffset(offset) : subtitle->SetMinorOffset(offset);
  if (result < 0) {
    return false;
  }
  std::lock_guard lock(mutex_);
  (main ? mainSubtitleOffset_ : minorSubtitleOffset_) = offset;
  return true;
}

bool MZRVortaPlayerAdapter::setMainSubtitleTimeOffset(std::int64_t milliseconds) {
  return setSubtitleOffset(milliseconds, true);
}

bool MZRVortaPlayerAdapter::setMinorSubtitleTimeOffset(std::int64_t milliseconds) {
  return setSubtitleOffset(milliseconds, false);
}

// The last offset the engine accepted; a refused change leaves it as it was.
std::int64_t MZRVortaPlayerAdapter::mainSubtitleTimeOffset() const {
  std::lock_guard lock(mutex_);
  return mainSubtitleOffset_;
}

std::int64_t MZRVortaPlayerAdapter::minorSubtitleTimeOffset() const {
  std::lock_guard lock(mutex_);
  return minorSubtitleOffset_;
}

// Returns a reference of the caller's own, taken under the lock, so the item outlives a later
// change of the main item.
pal::Ref<pal::Object> MZRVortaPlayerAdapter::mainSubtitleItem() const {
  std::lock_guard lock(mutex_);
  return mainSubtitleItem_;
}
