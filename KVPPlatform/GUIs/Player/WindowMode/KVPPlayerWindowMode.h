#pragma once
// KVPPlayerWindowMode: sizes the player window after every completed load by the window-mode preference
// (leave it, fit it to the video, or enter full screen) and fits it again when any window begins to leave
// full screen. A monitor of the media loader; the player scene makes one and hands it the context.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Window.h"

class KVPPlayerWindowMode : public pal::Object, public ZNPPlayerMonitor {
 public:
  // The values of KVPPreferencePlayerWindowMode; any other value leaves the window alone.
  enum WindowMode : std::int64_t {
    kWindowModeVideoFitsWindow = 0,
    kWindowModeWindowFitsVideo = 1,
    kWindowModeFullScreen = 2,
  };

  // Keeps the context weakly, monitors the media loader of the context's player controller and observes
  // every window's will-exit-full-screen notice (until this object goes).
  static pal::Ref<KVPPlayerWindowMode> initWithPlayerContext(
      const std::shared_ptr<KVPPlayerContext>& context);

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  KVPPlayerWindowMode(PrivateTag, const std::shared_ptr<KVPPlayerContext>& context);

  std::shared_ptr<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }

  // A completed load (did) with a current entry lays the window out. A notice from another thread is
  // moved to the main queue first.
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;

  // The player window by the preference, unless it is missing ("window is nil" is logged) or in full
  // screen.
  void windowModeLayout();
  void adjustWindowFrameWithMode(std::int64_t mode);
  // Enters full screen unless the window is there already.
  void windowFullScreenMode();
  // Fits the window to the current entry's first video stream, asking the media-info generator when the
  // streams were never read; the frame changes on the main thread.
  void windowAdaptVideoMode();
  // The will-exit-full-screen notice of any window: in a later turn of the main queue, the preference is
  // applied again unless it is full screen.
  void windowDidExitFullScreen(const pal::Notification& notification);

  // The window frame that fits a video of the size: at least the minimum size, scaled into the screen
  // with its aspect kept when larger, centred on the old frame. Empty when no sensible size remains (a side
  // of 0 with no minimum to lift it).
  static std::optional<pal::Rect> frameFittingVideo(pal::Rect frame,
                                                    pal::Size video,
                                                    pal::Size minSize,
                                                    pal::Size screen);

  std::string className() const override { return "KVPPlayerWindowMode"; }

 private:
  pal::Window* playerWindow() const;
  static std::int64_t windowModePreference();
  // Main thread: sizes the window to the first stream of the list (nil or empty: logged, nothing).
  void adaptWindowToVideoInfos(const pal::Value& videoInfos);

  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::ObservationToken willExitFullScreenObservation_;
};
