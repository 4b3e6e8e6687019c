/*
 * Two events drive the window's frame: a media-load message from the player and a window's notice
 * that it will leave full screen. Both end in adjustWindowFrameWithMode with the preference read
 * at that moment, but only the load path first stops for a window already in full screen. Fitting
 * to the video runs in two steps: windowAdaptVideoMode obtains the stream list, at once or through
 * a generator's callback, and adaptWindowToVideoInfos turns it into a frame on the main thread.
 * Context and window are looked up again at each step, since either may have gone in between.
 */
#include "KVPPlatform/GUIs/Player/WindowMode/KVPPlayerWindowMode.h"

#include <algorithm>
#include <utility>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/ui/WindowNotifications.h"

// Registration happens here and not in the constructor because the monitor list and the weak
// reference both need an object already owned by a shared pointer. A null context or manager skips
// the monitor, yet the notification is still observed.
pal::Ref<KVPPlayerWindowMode> KVPPlayerWindowMode::initWithPlayerContext(
    const std::shared_ptr<KVPPlayerContext>& context) {
  auto mode = std::make_shared<KVPPlayerWindowMode>(PrivateTag{}, context);
  if (context) {
    if (const auto manager = context->playerManager()) {
      manager->playerController()->addMonitor(mode, ZNPPlayerMediaLoaderComponentKey);
    }
  }
  // The object owns the observation, so a strong capture in its handler would form a cycle and
  // keep both alive.
  pal::Weak<KVPPlayerWindowMode> weakMode = mode;
  mode->willExitFullScreenObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kWindowWillExitFullScreenNotification, nullptr, [weakMode](const pal::Notification& notification) {
        if (const auto strong = weakMode.lock()) {
          strong->windowDidExitFullScreen(notification);
        }
      });
  return mode;
}

KVPPlayerWindowMode::KVPPlayerWindowMode(PrivateTag, const std::shared_ptr<KVPPlayerContext>& context)
    : playerContext_(context) {}

void KVPPlayerWindowMode::receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor&) {
  if (message.actionType() != ZNPPlayerLoadMediaActionType || message.aspect() != 1) {
    return;
  }
  const auto context = playerContext();
  const auto manager = context ? context->playerManager() : nullptr;
  if (!manager || !manager->playerController()->currentPlayerItem()) {
    return;
  }
  // The window is only ever touched on the main thread.
  pal::MainThread::run(sharedFrom<KVPPlayerWindowMode>(),
                       [](KVPPlayerWindowMode& self) { self.windowModeLayout(); });
}

// Null when the context has gone, has no content view, or that view is in no window. The pointer
// is not owned, so callers fetch it anew instead of storing it.
pal::Window* KVPPlayerWindowMode::playerWindow() const {
  const auto context = playerContext();
  const auto content = context ? context->playerContentView() : nullptr;
  return content ? content->window() : nullptr;
}

std::int64_t KVPPlayerWindowMode::windowModePreference() {
  return KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferencePlayerWindowMode).intValue();
}

void KVPPlayerWindowMode::windowModeLayout() {
  pal::Window* window = playerWindow();
  if (!window) {
    MZR_LOG_ERROR("window is nil");
    return;
  }
  if (WindowTop::isFullScreen(*window)) {
    return;
  }
  adjustWindowFrameWithMode(windowModePreference());
}

void KVPPlayerWindowMode::adjustWindowFrameWithMode(std::int64_t mode) {
  if (mode == kWindowModeFullScreen) {
    windowFullScreenMode();
  } else if (mode == kWindowModeWindowFitsVideo) {
    windowAdaptVideoMode();
  }
}

void KVPPlayerWindowMode::windowFullScreenMode() {
  pal::Window* window = playerWindow();
  // The call is a toggle: without this check, a window already in full screen would be taken out
  // of it.
  if (window && !WindowTop::isFullScreen(*window)) {
    WindowTop::toggleFullScreen(*window, nullptr);
  }
}

// A missing context, manager, entry or media item falls through as null to the generator test,
// which hands on a null value; that ends in a log line with the frame unchanged. The manager is
// dereferenced only when media is set, which implies a manager.
void KVPPlayerWindowMode::windowAdaptVideoMode() {
  const auto context = playerContext();
  const auto manager = context ? context->playerManager() : nullptr;
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto media = entry ? entry->mediaItem() : nullptr;
  const pal::Ref<KVPPlayerWindowMode> self = sharedFrom<KVPPlayerWindowMode>();
  const pal::Value videoInfos = media ? media->videoInfos() : pal::Value();
  if (!videoInfos.isNull()) {
    pal::MainThread::run(
        self, [videoInfos](KVPPlayerWindowMode& mode) { mode.adaptWindowToVideoInfos(videoInfos); });
    return;
  }
  // The streams were never read: ask for them; the answer comes on the decoder queue.
  const auto generator = media ? manager->mediaInfoGeneratorForMediaItem(media) : nullptr;
  if (!generator) {
    pal::MainThread::run(self, [](KVPPlayerWindowMode& mode) { mode.adaptWindowToVideoInfos(pal::Value()); });
    return;
  }
  pal::Weak<KVPPlayerWindowMode> weakSelf = self;
  generator->generateMediaInfoWithCompletionHandler([weakSelf](const pal::Dictionary& attributes,
                                                               const pal::Ref<pal::Error>&) {
    const auto strong = weakSelf.lock();
    if (!strong) {
      return;
    }
    auto found = attributes.find(kZNPMediaVideoInfosAttributeKey);
    // Copied out because the attributes are a reference belonging to the callback, while the
    // main-thread step may run later. An absent key becomes a null value.
    pal::Value infos = found == attributes.end() ? pal::Value() : found->second;
    pal::MainThread::run(strong, [infos](KVPPlayerWindowMode& mode) { mode.adaptWindowToVideoInfos(infos); });
  });
}

void KVPPlayerWindowMode::adaptWindowToVideoInfos(const pal::Value& videoInfos) {
  const pal::Array* streams = videoInfos.asArray();
  if (!streams || streams->empty()) {
    MZR_LOG_INFO("videoInfo is nil, do not windowAdaptVideo size");
    return;
  }
  // A player window of another class also gives null here and logs the same message.
  auto* window = dynamic_cast<KVPScreenWindow*>(playerWindow());
  if (!window) {
    MZR_LOG_ERROR("window is nil");
    return;
  }
  const pal::Dictionary* first = streams->front().asDictionary();
  // An absent key, or a first entry that is no dictionary, reads as 0, which the window's minimum
  // size can still lift.
  auto side = [first](const char* key) {
    if (!first) {
      return 0.0;
    }
    auto found = first->find(key);
    return found == first->end() ? 0.0 : static_cast<double>(found->second.intValue());
  };
  const pal::Size video{side(kZNPVideoInfoWidthAttributeKey), side(kZNPVideoInfoHeightAttributeKey)};
  const auto fitted = frameFittingVideo(window->screenFrame(), video, window->minSize(),
                                        KVPScreenWindow::mainScreenVisibleFrame().size);
  if (!fitted) {
    MZR_LOG_INFO("video has no size, do not windowAdaptVideo size");
    return;
  }
  window->setFrame(*fitted, true, true);
}

std::optional<pal::Rect> KVPPlayerWindowMode::frameFittingVideo(pal::Rect frame,
                                                                pal::Size video,
                                                                pal::Size minSize,
                                                                pal::Size screen) {
  // Each side is raised separately, so a 200 x 100 video with a 400 x 300 minimum becomes 400 x
  // 300, and that is the aspect kept below.
  double w = std::max(video.width, minSize.width);
  double h = std::max(video.height, minSize.height);
  if (w <= 0 || h <= 0) {
    // A zero side has no aspect to keep and would make a window nobody can see.
    return std::nullopt;
  }
  if (w > screen.width || h > screen.height) {
    const double aspect = w / h;
    // The relatively longer side fills the screen and the other follows. For 3840 x 2160 on 1440 x
    // 900, 1.78 exceeds 1.6, so the result is 1440 x 810.
    if (aspect > screen.width / screen.height) {
      w = screen.width;
      h = screen.width / aspect;
    } else {
      w = aspect * screen.height;
      h = screen.height;
    }
  }
  // A negative inset grows the frame about its centre: 800 x 600 at (100, 100) becoming 1440 x 810
  // is inset by -320 and -105, giving the origin (-220, -5).
  return frame.inset((frame.size.width - w) / 2, (frame.size.height - h) / 2);
}

void KVPPlayerWindowMode::windowDidExitFullScreen(const pal::Notification&) {
  pal::Weak<KVPPlayerWindowMode> weakSelf = sharedFrom<KVPPlayerWindowMode>();
  // A later turn: the platform has begun the transition by then.
  pal::DispatchQueue::main()->async([weakSelf] {
    const auto self = weakSelf.lock();
    if (!self) {
      return;
    }
    const std::int64_t mode = windowModePreference();
    // Applying the full-screen mode here would send the window straight back into the full screen
    // it is leaving.
    if (mode != kWindowModeFullScreen) {
      self->adjustWindowFrameWithMode(mode);
    }
  });
}
