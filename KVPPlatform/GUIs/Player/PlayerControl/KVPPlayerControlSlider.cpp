/*
 * Connects the progress bar to the player in both directions. Time, seek, load and error messages
 * update the bar on the main thread, while dragging and scrolling become seek, pause, play and
 * volume actions. Hovering and dragging also show a preview, either the time alone or a thumbnail
 * that is decoded after a short delay. Thumbnail work is asynchronous, so previewTime_ and the
 * preview's hidden state serve as its validity check: a step that finds another time or a hidden
 * view gives up. The thumbnail size is worked out once per load and kept in imageSize_.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSlider.h"

#include <cmath>
#include <limits>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Player/Opration.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/Image.h"

namespace {

constexpr unsigned kAspectWill = 0;
constexpr unsigned kAspectDid = 1;
// The direction decides what a scroll does: vertical changes the volume, horizontal seeks.
constexpr long kScrollVertical = 1;
constexpr long kScrollHorizontal = 2;

// Whole milliseconds toward zero; a time that is no number (a hover over a track of no width) is 0.
std::int64_t truncatedTime(double time) {
  if (!std::isfinite(time)) {
    return 0;
  }
  constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  // The largest 64-bit integer is rounded up to 2^63 when converted to double, hence the >= test.
  // Casting a double at or beyond that limit would be undefined behaviour, so such times are
  // clamped to the integer range instead.
  if (std::fabs(time) >= kLimit) {
    return time < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(time);
}

// Read at each preview, so a changed preference takes effect with the next hover. Without a
// storage space the answer is false and only the time is shown.
bool showsThumbnails() {
  const auto space = KVPPStorageManager::shared()->getGlobalStorageSpace();
  return space && space->preferenceValueForKey(KVPPreferencePlayerSliderShowPreview).boolValue();
}

}  // namespace

// ---- View ----

pal::Ref<pal::View> KVPPlayerControlSlider::elementView() {
  // Asks the base class for the stored view; calling this override here would recurse without end.
  // The view is made on first use and not in a constructor, because sharedFrom needs an element
  // that is already owned by a shared pointer.
  if (!KVPPlayerControlElement::elementView()) {
    auto view = KVPPlayerSliderControlView::make({});
    view->setDelegate(sharedFrom<KVPPlayerControlSlider>());
    const auto slider = view->slider()->sharedFrom<pal::Object>();
    MZRDataReportResponder::setDataReportActionName(slider, std::string("点击进度"));
    MZRDataReportResponder::setDataReportActionParentName(slider, std::string("进度条"));
    setElementView(view);
  }
  return KVPPlayerControlElement::elementView();
}

// The static cast relies on the view being the one elementView made. Storing a view of another
// type through setElementView would break it.
KVPPlayerSliderControlView& KVPPlayerControlSlider::sliderControlView() {
  return static_cast<KVPPlayerSliderControlView&>(*elementView());
}

// Made on first use, with the player context as it is at that moment.
const pal::Ref<KVPPlayerSliderPreviewViewController>& KVPPlayerControlSlider::previewViewController() {
  if (!previewViewController_) {
    previewViewController_ = std::make_shared<KVPPlayerSliderPreviewViewController>(playerContext());
  }
  return previewViewController_;
}

// One object monitors two components, so the receive methods must tell messages apart by key path,
// action type or actor.
void KVPPlayerControlSlider::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = playerController()) {
    const auto self = sharedFrom<KVPPlayerControlSlider>();
    controller->addMonitor(self, ZNPPlayerTimeComponentKey);
    controller->addMonitor(self, ZNPPlayerMediaLoaderComponentKey);
  }
}

void KVPPlayerControlSlider::setUserInfo(std::optional<pal::Dictionary> userInfo) {
  KVPPlayerControlElement::setUserInfo(std::move(userInfo));
  bool showTime = false;
  // Read back from the base class because the argument has been moved from. Missing options or a
  // missing "showTime" turn the time display off, so a mode without the entry does not inherit the
  // setting of the previous one.
  if (const auto& info = this->userInfo()) {
    if (auto it = info->find("showTime"); it != info->end()) {
      showTime = it->second.boolValue();
    }
  }
  pal::MainThread::run([weak = weakSelf(), showTime] {
    if (auto self = weak.lock()) {
      self->sliderControlView().setShowTime(showTime);
    }
  });
}

void KVPPlayerControlSlider::updatePlayerSlider(std::int64_t time) {
  pal::MainThread::run([weak = weakSelf(), time] {
    if (auto self = weak.lock()) {
      self->sliderControlView().setCurrentPlayTime(time);
    }
  });
}

void KVPPlayerControlSlider::hidePreview() {
  // Made here if need be, so that a result that comes later finds it hidden.
  const auto& container = previewViewController()->view();
  container->removeFromSuperview();
  container->setHidden(true);
}

// ---- Player messages ----

void KVPPlayerControlSlider::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                    const ZNPPlayerActor& /*actor*/) {
  if (message.keyPath() != ZNPPlayerMediaDurationPropertyKey &&
      message.keyPath() != ZNPPlayerCurrentTimePropertyKey) {
    return;
  }
  if (auto controller = playerController()) {
    // The message is only a trigger. Whichever of the two properties changed, the current time is
    // read again from the controller, so a duration value never ends up as the play time.
    updatePlayerSlider(controller->valueForPropertyKey(ZNPPlayerCurrentTimePropertyKey).intValue());
  }
}

void KVPPlayerControlSlider::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                  const ZNPPlayerActor& /*actor*/) {
  if (message.actionType() == ZNPPlayerSeekActionType) {
    if (message.aspect() == kAspectWill) {
      // The target time is taken from the message body before the seek is carried out, so the bar
      // moves at once and does not wait for the player's next time message.
      updatePlayerSlider(message.body().intValue());
    }
    return;
  }
  if (message.actionType() != ZNPPlayerLoadMediaActionType) {
    return;
  }
  // Read while the message is handled and passed on as a plain value, so the main-thread block
  // needs neither the message nor the controller. For other aspects it stays 0 and is not used.
  std::int64_t duration = 0;
  if (message.aspect() == kAspectDid) {
    if (auto controller = playerController()) {
      duration = controller->valueForPropertyKey(ZNPPlayerMediaDurationPropertyKey).intValue();
    }
  }
  pal::MainThread::run([weak = weakSelf(), aspect = message.aspect(), duration] {
    if (auto self = weak.lock()) {
      self->applyLoadAspect(aspect, duration);
    }
  });
}

// The will aspect empties and disables the bar and forgets the old entry's thumbnail size; the did
// aspect sets the new duration and enables the bar. A negative duration is shown as 0. Main thread
// only, since it touches views and imageSize_.
void KVPPlayerControlSlider::applyLoadAspect(unsigned aspect, std::int64_t duration) {
  KVPPlayerSliderControlView& view = sliderControlView();
  if (aspect == kAspectWill) {
    view.setDuration(0);
    view.setCurrentPlayTime(0);
    view.setEnable(false);
    imageSize_ = {};
  } else if (aspect == kAspectDid) {
    view.setDuration(duration < 0 ? 0 : duration);
    view.setCurrentPlayTime(0);
    view.setEnable(true);
  }
  // Done for every aspect, as a preview still showing could belong to the previous entry. Hiding
  // it also stops thumbnail requests that are waiting.
  hidePreview();
  if (aspect == kAspectDid) {
    updateImageSize();
  }
}

void KVPPlayerControlSlider::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                 const ZNPPlayerActor& actor) {
  // Only a failure of the loader told to every component means that nothing is loaded.
  if (message.componentKey() || actor.actorIdentifier() != ZNPPlayerMediaLoaderComponentKey) {
    return;
  }
  pal::MainThread::run([weak = weakSelf()] {
    if (auto self = weak.lock()) {
      self->sliderControlView().setEnable(false);
    }
  });
}

// ---- Thumbnail size ----

pal::Size KVPPlayerControlSlider::imageSizeForVideo(std::int64_t width, std::int64_t height) {
  // Without a usable video size the plain box is returned, not doubled as in the normal case
  // below.
  if (width <= 0 || height <= 0) {
    return {static_cast<double>(kPreviewBoxWidth), static_cast<double>(kPreviewBoxHeight)};
  }
  // height * 120 / width without overflowing for any stream size the decoder may report.
  const std::int64_t boxHeight = std::max<std::int64_t>(
      1, height / width * kPreviewBoxWidth + (height % width) * kPreviewBoxWidth / width);
  // Twice the box in both directions. For 1920 x 1080 the box height is 0 * 120 + 1080 * 120 /
  // 1920 = 67, giving 240 x 134. For 1080 x 1920 it is 1 * 120 + 840 * 120 / 1080 = 213, giving
  // 240 x 426. A very flat video such as 10000 x 10 would come to 0 and is raised to 1, giving 240
  // x 2.
  return {static_cast<double>(2 * kPreviewBoxWidth), static_cast<double>(2 * boxHeight)};
}

// The two failure cases differ: with no video infos the size stays zero, while a width or height
// of 0 is logged and then gets the plain box from imageSizeForVideo.
void KVPPlayerControlSlider::updateImageSize() {
  currentPlayItemVideoInfo([weak = weakSelf()](const std::optional<pal::Array>& videoInfos) {
    pal::Size size;
    if (!videoInfos || videoInfos->empty()) {
      MZR_LOG_INFO("vidoeInfos count is 0");
    } else {
      const pal::Value& first = videoInfos->front();
      const std::int64_t width = first[kZNPVideoInfoWidthAttributeKey].intValue();
      const std::int64_t height = first[kZNPVideoInfoHeightAttributeKey].intValue();
      if (width == 0 || height == 0) {
        MZR_LOG_INFO(pal::format("videoInfo error, width=%ld, height=%ld", static_cast<long>(width),
                                 static_cast<long>(height)));
      }
      size = imageSizeForVideo(width, height);
    }
    // The result is stored on the main thread, where applyLoadAspect resets the size and
    // requestThumbnail reads it.
    pal::MainThread::run([weak, size] {
      if (auto self = weak.lock()) {
        self->imageSize_ = size;
      }
    });
  });
}

// ---- Dragging ----

void KVPPlayerControlSlider::beginSeekToTime(KVPPlayerSliderControlView& /*view*/) {
  auto controller = playerController();
  if (!controller) {
    return;
  }
  // Read before the pause is sent, as afterwards it could no longer tell whether the user had
  // paused. endSeekToTime depends on this value to decide whether to resume.
  playPaused_ = controller->valueForPropertyKey(ZNPPlayerIsPausedPropertyKey).boolValue();
  if (!playPaused_) {
    controller->sendActionType(ZNPPlayerPauseActionType, sharedFrom<pal::Object>());
  }
}

// Each drag step seeks right away and does not wait for the release. The preview follows the same
// truncated time, even when there is no controller to seek.
void KVPPlayerControlSlider::sliderToTime(KVPPlayerSliderControlView& view, double time) {
  const std::int64_t target = truncatedTime(time);
  if (auto controller = playerController()) {
    Opration::seekPlayTime(*controller, target, sharedFrom<pal::Object>());
  }
  showPreviewWindow(target, view.slider());
}

void KVPPlayerControlSlider::endSeekToTime(KVPPlayerSliderControlView& /*view*/) {
  auto controller = playerController();
  // Resumes only what beginSeekToTime paused; a player that was already paused stays paused after
  // the drag.
  if (controller && !playPaused_) {
    controller->sendActionType(ZNPPlayerPlayActionType, sharedFrom<pal::Object>());
  }
}

// ---- Hover preview ----

void KVPPlayerControlSlider::hoverAtSliderTime(KVPPlayerSliderControlView& view, double time) {
  showPreviewWindow(truncatedTime(time), view.slider());
}

void KVPPlayerControlSlider::sliderControlViewDidmouserExit(KVPPlayerSliderControlView& /*view*/) {
  hidePreview();
}

// Taking the container out of its superview clears the old preview while a new thumbnail is
// pending. It must be unhidden before showPreview, whose delayed steps read a hidden view as a
// cancelled preview.
void KVPPlayerControlSlider::showPreviewWindow(std::int64_t time, const pal::Ref<pal::View>& sliderView) {
  const auto& container = previewViewController()->view();
  container->removeFromSuperview();
  container->setHidden(false);
  if (showsThumbnails()) {
    showPreview(time, sliderView);
  } else {
    showPlayTimeTip(time, sliderView);
  }
}

void KVPPlayerControlSlider::showPlayTimeTip(std::int64_t time, const pal::Ref<pal::View>& sliderView) {
  previewViewController()->showPlayTimeAtPlaytimer(time, sliderView);
}

void KVPPlayerControlSlider::showPreview(std::int64_t time, const pal::Ref<pal::View>& sliderView) {
  const auto manager = playerManager();
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto media = entry ? entry->mediaItem() : nullptr;
  // From here on an early return leaves no preview at all; there is no fallback to the time tip
  // for media without video infos.
  if (!media) {
    return;
  }
  const pal::Value videoInfos = media->videoInfos();
  if (!videoInfos.asArray() || videoInfos.asArray()->empty()) {
    return;
  }
  // Marks the latest request. If the pointer moves from 1000 to 2000 within the delay, the first
  // block finds 2000 instead of its own 1000 and stops, so only the second is decoded.
  previewTime_ = time;
  // Only the time the pointer still rests over after the delay is decoded.
  pal::DispatchQueue::main()->asyncAfter(
      std::chrono::duration_cast<pal::Clock::Duration>(kPreviewDelay),
      [weak = weakSelf(), time, weakSlider = pal::Weak<pal::View>(sliderView)] {
        auto self = weak.lock();
        if (!self || self->previewTime_ != time || self->previewViewController()->view()->isHidden()) {
          return;
        }
        self->requestThumbnail(time, weakSlider.lock());
      });
}

// The entry is looked up again and not carried over from showPreview, because another one may have
// become current during the delay.
void KVPPlayerControlSlider::requestThumbnail(std::int64_t time, const pal::Ref<pal::View>& sliderView) {
  const auto manager = playerManager();
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto media = entry ? entry->mediaItem() : nullptr;
  const auto generator = media ? manager->mediaInfoGeneratorForMediaItem(media) : nullptr;
  if (!generator) {
    return;
  }
  // The handler keeps the generator alive until the decoder has answered.
  generator->generateImageForTimes(
      {time}, imageSize_,
      [weak = weakSelf(), weakSlider = pal::Weak<pal::View>(sliderView), generator](
          std::int64_t requestedTime, const pal::Ref<pal::Object>& object, std::int64_t /*actualTime*/,
          const pal::Ref<pal::Error>& /*error*/) {
        // A failed request shows the time over an empty picture.
        auto image = std::dynamic_pointer_cast<pal::Image>(object);
        // Moves to the main thread before touching the preview. The slider is held weakly across
        // decoding, and without it there is nothing to place the preview at.
        pal::MainThread::run([weak, weakSlider, requestedTime, image] {
          auto self = weak.lock();
          auto slider = weakSlider.lock();
          if (!self || !slider) {
            return;
          }
          const auto& preview = self->previewViewController();
          // The same test as before the request, repeated because the pointer may have moved on or
          // left while the image was being decoded.
          if (self->previewTime_ != requestedTime || preview->view()->isHidden()) {
            return;
          }
          preview->showPreviewAtPlaytimer(requestedTime, slider, image);
        });
      });
}

// ---- Scrolling ----

std::int64_t KVPPlayerControlSlider::seekStepForScroll(double deltaX, bool inverted) {
  // One point is worth 100 ms. A delta of 2.5 gives -250 when not inverted and 250 when inverted.
  return truncatedTime(deltaX * 100 * (inverted ? 1 : -1));
}

std::int64_t KVPPlayerControlSlider::volumeStepForScroll(double deltaY, bool inverted) {
  // Ten points make one volume step and the fraction is dropped: 25 gives 2, and anything under 10
  // gives 0. The sign for a given inverted flag is the opposite of the one used for seeking.
  return truncatedTime(deltaY / 10 * (inverted ? -1 : 1));
}

std::int64_t KVPPlayerControlSlider::seekStepForScroll(const pal::Event& event, bool inverted) {
  // Brings wheel lines to the point scale used above: one line counts as 10 points, so a delta of
  // 1 seeks by -1000 ms when not inverted.
  const double lines = event.hasPreciseScrollingDeltas() ? 1 : 10;  // a line is 10 points
  return seekStepForScroll(event.scrollingDeltaX() * lines, inverted);
}

std::int64_t KVPPlayerControlSlider::volumeStepForScroll(const pal::Event& event, bool inverted) {
  if (event.hasPreciseScrollingDeltas()) {
    return volumeStepForScroll(event.scrollingDeltaY(), inverted);
  }
  // Wheel lines skip the division by ten and are scaled by their own step instead; the sign rule
  // is the same as for precise deltas.
  return truncatedTime(event.scrollingDeltaY() * kWheelVolumeStep * (inverted ? -1 : 1));
}

void KVPPlayerControlSlider::mouseScrolled(KVPPlayerSliderControlView& /*view*/,
                                           const pal::Event& event,
                                           long scrollDirection) {
  // The platform's scroll events carry their deltas as the device gives them, never inverted.
  mouseScrolled(event, scrollDirection, false);
}

void KVPPlayerControlSlider::mouseScrolled(const pal::Event& event,
                                           long scrollDirection,
                                           bool invertedFromDevice) {
  auto controller = playerController();
  if (!controller) {
    return;
  }
  // The given direction alone picks the axis, so the delta of the other axis is ignored, and a
  // direction that is neither of the two does nothing.
  if (scrollDirection == kScrollHorizontal) {
    Opration::seekPlayTimeStepByStep(*controller, seekStepForScroll(event, invertedFromDevice),
                                     sharedFrom<pal::Object>());
  } else if (scrollDirection == kScrollVertical) {
    Opration::seekVolumeStepByStep(*controller, volumeStepForScroll(event, invertedFromDevice),
                                   sharedFrom<pal::Object>());
  }
}
