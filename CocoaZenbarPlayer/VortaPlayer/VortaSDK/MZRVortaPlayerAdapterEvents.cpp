// The adapter's engine events: player events into properties and delegate calls, and subtitle events.

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

// ---- Player events ----

void MZRVortaPlayerAdapter::dispatchPlayerEvent(MZPlayer::ICoreEvent* event) {
  if (event == nullptr) {
    return;
  }
  const std::int32_t id = event->GetEventId();
  // Read once here and handed to the handlers that need it. It is null when the event's major
  // error is 0; otherwise the code is the absolute value, so a major error of -12 is passed on as
  // 12.
  const pal::Ref<pal::Error> error = eventError(event);
  if (error) {
    ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive " + eventName(id) +
                                 " Event with an Error.<NSError: " + error->description() + ">");
  }
  switch (id) {
    case MZPlayer::VORTA_PLAYER_EVENT_StatusChanged:
      handleStatusChanged(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_VideoInfo:
      handleVideoInfo(event, error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Progress: {
      MZPlayer::ProgressValue value{};
      const HRESULT result = event->GetValue(&value, sizeof value);
      if (result < 0) {
        ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>", id, result));
        // A failed read leaves the last known time in place, where using the zeroed value would
        // throw currentTime back to 0.
        break;
      }
      setCurrentTime(value.position);
      break;
    }
    case MZPlayer::VORTA_PLAYER_EVENT_Complete:
      handleComplete();
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Error:
      ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive Error Event. <Error:" +
                                   (error ? error->description() : "(null)") + ">");
      // The error property takes whatever the event carried, so an Error event with a major error
      // of 0 sets it to null.
      setError(error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_BufferingStart:
      ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive BufferingStart Event.");
      setBuffering(true);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_BufferingEnd:
      ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive BufferingEnd Event.");
      setBuffering(false);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo:
      handleDownloadInfo(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_ChangeFormatEnd:
      handleChangeFormatEnd(event, error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Capture:
      handleCapture(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_SkippedHeader:
      ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive SkippedHeader Event.");
      // The adapter holds its delegate weakly. The reference taken here keeps the delegate alive
      // for the length of the call, and a delegate that is already gone is passed over.
      if (auto target = delegate()) {
        target->vortaPlayerDidTruncateHeader(*this);
      }
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_WillSkipTail:
      ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive WillSkipTail Event.");
      if (auto target = delegate()) {
        target->vortaPlayerWillTruncateTailer(*this);
      }
      break;
    // Other ids change no state. An error they carry has been logged above but does not reach the
    // error property, which this switch sets for the Error event alone.
    default:
      break;
  }
}

void MZRVortaPlayerAdapter::handleStatusChanged(MZPlayer::ICoreEvent* event) {
  MZPlayer::StatusChangedValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_StatusChanged, result));
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s receive StatusChanged Event. <previous:%d, current:%d>",
                                  tickedName().c_str(), value.previousStatus, value.currentStatus));
  // Subtitle events are hooked up before the new status is announced, so an observer that reacts
  // to the prepared status by asking for subtitles finds the handler already in place.
  if (value.currentStatus == MZPlayer::VORTA_PLAYER_STATUS_PREPARED) {
    registerSubtitleHandler();
  }
  setStatus(value.currentStatus);
}

void MZRVortaPlayerAdapter::handleVideoInfo(MZPlayer::ICoreEvent* event, const pal::Ref<pal::Error>& error) {
  MZPlayer::VideoInfoValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_VideoInfo, result));
    return;
  }
  // An event without video info is looked up as task 0.
  const std::int32_t taskId = value.videoInfo ? value.videoInfo->GetTaskId() : 0;
  VideoInfoCompletionHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (auto found = videoInfoRequestCompletionHandles_.find(taskId);
        found != videoInfoRequestCompletionHandles_.end()) {
      // Taken out under the lock and called after it is released, so the handler runs once and may
      // store another one from inside its call.
      handler = std::move(found->second);
      videoInfoRequestCompletionHandles_.erase(found);
    }
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s receive VideoInfo Event. <taskId:%d>", tickedName().c_str(), taskId));
  if (handler) {
    if (error) {
      ZNP_LOG(ZNPLogLevelInfo, format("%s receive videoInfo. <MajorError:%ld>", tickedName().c_str(),
                                      static_cast<long>(error->code())));
    }
    handler(pal::Value(), error);
  }
}

void MZRVortaPlayerAdapter::handleComplete() {
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive Complete Event.");
  // The flag and the final time change between the will and did calls, so an observer told that
  // playDidComplete changed also finds currentTime at the end. If the last progress event said
  // 59800 of a duration of 60000, the time is moved to 60000 first.
  willChangeValueForKey(kPlayDidCompleteKey);
  playDidComplete_.store(true);
  setCurrentTime(duration());
  didChangeValueForKey(kPlayDidCompleteKey);
  // Told last, when the properties already show the finished state.
  if (auto target = delegate()) {
    target->vortaPlayerAdapterPlayDidCompleted(*this);
  }
}

void MZRVortaPlayerAdapter::handleDownloadInfo(MZPlayer::ICoreEvent* event) {
  MZPlayer::DownloadInfoValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo, result));
    // Unlike a failed progress read, this one does not end the handler. The value is cleared in
    // case it was partly filled, so loadedTime becomes 0 and the delegate is told a speed of 0.
    value = {};
  }
  setLoadedTime(value.bufferedPosition);
  if (auto target = delegate()) {
    target->didCacheDataWithSpeed(*this, value.speed);
  }
}

void MZRVortaPlayerAdapter::handleChangeFormatEnd(MZPlayer::ICoreEvent* event,
                                                  const pal::Ref<pal::Error>& error) {
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive ChangeFormatEnd Event.");
  MZPlayer::ChangeFormatValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  // The value read here serves only this check. The delegate is told either way, since the
  // definition name comes from the adapter's own changingToDefinition and the outcome from the
  // event's error.
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_ChangeFormatEnd, result));
  }
  if (auto target = delegate()) {
    target->didChangeDefinitionTo(*this, changingToDefinition().value_or(""), error);
  }
}

void MZRVortaPlayerAdapter::registerSubtitleHandler() {
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning, "'" + logName() + "' can not get subtitle object.");
    return;
  }
  // The closure is kept by a handler object that the adapter itself owns. A strong reference in it
  // would form a cycle and the adapter would never be destroyed.
  pal::Weak<MZRVortaPlayerAdapter> weak = sharedFrom<MZRVortaPlayerAdapter>();
  subtitleEventHandler_->setHandler([weak](MZPlayer::ICoreEvent* event) {
    // Holds the adapter for the whole event, so it cannot be destroyed halfway through the
    // dispatch; once it is gone, late events are ignored.
    if (auto strong = weak.lock()) {
      strong->dispatchSubtitleEvent(event);
    }
  });
  // Handed to the engine only after the closure is set, so the first subtitle event already has
  // somewhere to go.
  subtitle->SetEventHandler(subtitleEventHandler_.get());
}

// ---- Subtitle events ----

void MZRVortaPlayerAdapter::dispatchSubtitleEvent(MZPlayer::ICoreEvent* event) {
  if (event == nullptr) {
    return;
  }
  const std::int32_t id = event->GetEventId();
  const pal::Ref<pal::Error> error = eventError(event);
  // The failure ids are tested as one range, which relies on their numeric order: an id added
  // between these two would be reported to the subtitle delegate as an error too.
  if (id >= MZPlayer::SUBTITLE_EVENT_LoadFailed && id <= MZPlayer::SUBTITLE_EVENT_Other) {
    if (auto target = subtitleDelegate()) {
      target->receiveSubtitleError(*this, error);
    }
    return;
  }
  if (id == MZPlayer::SUBTITLE_EVENT_InternalLoaded) {
    LoadCompletionHandler handler;
    {
      std::lock_guard lock(mutex_);
      // Set before the handler runs, so a handler that asks didLoadInternalSubtitles gets true.
      // The exchange empties the stored handler, and a repeated event therefore calls nothing.
      didLoadInternalSubtitles_.store(true);
      handler = std::exchange(loadCompletionHandler_, nullptr);
    }
    if (handler) {
      handler(true);
    }
    return;
  }
  if (id == MZPlayer::SUBTITLE_EVENT_Enabled) {
    // The event's value is the token that named the subtitle to the engine, and it is the key
    // under which the completion handler was stored.
    std::int64_t token = 0;
    if (event->GetValue(&token, sizeof token) < 0) {
      ZNP_LOG(ZNPLogLevelError, "'" + logName() + "' can not get value and this may cause memory leak.");
      return;
    }
    SubtitleCompletionHandler handler;
    bool found = false;
    {
      std::lock_guard lock(mutex_);
      // Tokens are not reused from one media to the next, so a late event for an earlier subtitle
      // cannot pick up the handler of a newer one.
      if (auto entry = subtitleCompletionHandlers_.find(token); entry != subtitleCompletionHandlers_.end()) {
        handler = std::move(entry->second);
        subtitleCompletionHandlers_.erase(entry);
        found = true;
      }
    }
    // An entry that was stored with an empty handler has been erased by now and ends in the same
    // warning as an unknown token.
    if (!found || !handler) {
      ZNP_LOG(ZNPLogLevelWarning,
              format("'%s' can not get subtitle completion handler for hash value '%lld'.", logName().c_str(),
                     static_cast<long long>(token)));
      return;
    }
    // A null error reports success. The call comes after the lock is released, so the handler may
    // enable another subtitle.
    handler(nullptr);
  }
}
