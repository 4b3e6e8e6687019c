// The adapter's captures: asking the engine for a picture and matching its answers to the requests.

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

// ---- Captures ----

void MZRVortaPlayerAdapter::captureWithCompletionHandle(const CaptureCompletionHandler& completionHandler) {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The size test doubles as the test for a picture to take: without a player, with a failed size
  // call or with a side of 0, control falls through to the end, where the handler gets null on the
  // caller's thread.
  if (vortaPlayer_ && vortaPlayer_->GetVideoSize(&width, &height) >= 0 && width > 0 && height > 0) {
    ZNP_LOG(ZNPLogLevelInfo, format("%s call Capture. <width: %ld, height: %ld>", tickedName().c_str(),
                                    static_cast<long>(width), static_cast<long>(height)));
    {
      // Raised before the engine is asked, because its answer can arrive before Capture has
      // returned the request id. While the count is above 0, handleCapture does not discard an
      // answer just because its id is unknown.
      std::lock_guard lock(mutex_);
      ++capturesStarting_;
    }
    // Called without the lock: handleCapture takes the same non-recursive mutex, so an answer
    // delivered inside this call would otherwise deadlock.
    const std::int64_t requestId = vortaPlayer_->Capture(1, 0, 0, 0);
    bool answered = false;
    pal::Ref<pal::Image> earlyImage;
    {
      std::lock_guard lock(mutex_);
      --capturesStarting_;
      if (requestId > 0) {
        const auto id = static_cast<std::uint64_t>(requestId);
        if (auto early = earlyCaptures_.find(id); early != earlyCaptures_.end()) {
          // The engine answered before Capture returned.
          answered = true;
          earlyImage = early->second.image;
          earlyCaptures_.erase(early);
        } else if (completionHandler) {
          captureCompletionHandles_[id] = completionHandler;
        }
      }
      // Parked answers are dropped only when no request is still waiting for its id. If two
      // captures are starting and the first returns, the count goes from 2 to 1 and a picture
      // parked for the second stays until that one looks for it.
      if (capturesStarting_ == 0) {
        earlyCaptures_.clear();
      }
    }
    // An id of 0 or less means the engine took no request and no event will match it, so it counts
    // as answered at once, with a null picture.
    if (requestId <= 0) {
      ZNP_LOG(ZNPLogLevelError, format("%s Capture Failed. <qr: %lld>", tickedName().c_str(),
                                       static_cast<long long>(requestId)));
      answered = true;
    }
    // Run after the lock is released, so the handler may itself ask for another capture.
    if (answered && completionHandler) {
      completionHandler(earlyImage);
    }
    return;
  }
  if (completionHandler) {
    completionHandler(nullptr);
  }
}

std::size_t MZRVortaPlayerAdapter::pendingCaptureCount() const {
  // Counts stored handlers, so a capture asked for without a handler, or one still inside the
  // engine call, is not included.
  std::lock_guard lock(mutex_);
  return captureCompletionHandles_.size();
}

void MZRVortaPlayerAdapter::handleCapture(MZPlayer::ICoreEvent* event) {
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " receive Capture Event.");
  MZPlayer::CaptureValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError,
            format("GetValue From %d Event Failed.<ret: %d>", MZPlayer::VORTA_PLAYER_EVENT_Capture, result));
    return;
  }
  CaptureCompletionHandler handler;
  bool keepForRequest = false;
  {
    std::lock_guard lock(mutex_);
    if (auto found = captureCompletionHandles_.find(value.requestId);
        found != captureCompletionHandles_.end()) {
      // Moved out and erased in one locked step, so a second event with the same id finds nothing
      // and the handler cannot run twice.
      handler = std::move(found->second);
      captureCompletionHandles_.erase(found);
    } else {
      // A capture whose request has not stored its block yet may be this one's.
      keepForRequest = capturesStarting_ > 0;
    }
  }
  if (!handler && !keepForRequest) {
    return;
  }
  pal::Ref<pal::Image> image;
  if (value.result == 1 && value.width > 0 && value.height > 0 && value.image != nullptr) {
    std::uint8_t* pixels = nullptr;
    std::int32_t stride = 0;
    std::int64_t byteCount = 0;
    if (value.image->GetImageData(&pixels, &stride, &byteCount) >= 0 && byteCount > 0) {
      // A stride of 0 or less falls back to tightly packed rows of 4 bytes a pixel: a width of
      // 1920 gives 7680 bytes a row.
      const std::size_t rowBytes =
          stride > 0 ? static_cast<std::size_t>(stride) : static_cast<std::size_t>(value.width) * 4;
      image = pal::Image::makeWithPixels(value.width, value.height, rowBytes, pixels,
                                         static_cast<std::size_t>(byteCount));
      if (!image) {
        ZNP_LOG(ZNPLogLevelError,
                format("%s Capture pixels do not match their size. <%lldx%lld, %lld bytes>",
                       tickedName().c_str(), static_cast<long long>(value.width),
                       static_cast<long long>(value.height), static_cast<long long>(byteCount)));
      }
    }
    value.image->FreeImageData();
  }
  if (handler) {
    handler(image);
    return;
  }
  std::lock_guard lock(mutex_);
  if (capturesStarting_ > 0) {
    earlyCaptures_[value.requestId] = EarlyCapture{image};
  }
}
