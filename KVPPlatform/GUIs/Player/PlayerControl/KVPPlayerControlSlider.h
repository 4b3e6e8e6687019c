#pragma once
// KVPPlayerControlSlider: the control bar's progress element. It keeps its slider view in step with the
// player (load, duration, time, seek announcements, load failures), turns a drag into pause, seeks and
// resume, shows the hover preview (a thumbnail after the pointer has rested 300 ms, or a time tip), and
// turns scrolls over the slider into seek steps (horizontal) and volume steps (vertical).

#include <chrono>
#include <cstdint>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlView.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlViewDelegate.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderPreviewViewController.h"
#include "pal/ui/Event.h"
#include "pal/ui/Geometry.h"

class KVPPlayerControlSlider : public KVPPlayerControlElement,
                               public ZNPPlayerMonitor,
                               public KVPPlayerSliderControlViewDelegate {
 public:
  // How long the pointer rests over one time before its thumbnail is decoded.
  static constexpr std::chrono::milliseconds kPreviewDelay{300};
  // The thumbnail box in points; thumbnails are decoded at twice its size.
  static constexpr std::int64_t kPreviewBoxWidth = 120;
  static constexpr std::int64_t kPreviewBoxHeight = 90;

  // The slider view, made on first use with the element as its delegate.
  pal::Ref<pal::View> elementView() override;
  // Monitors the time component, then the media loader.
  void registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& context) override;
  // Also shows the time labels exactly when the options hold "showTime" true.
  void setUserInfo(std::optional<pal::Dictionary> userInfo) override;

  // Shows the time (ms) on the slider, on the main thread.
  void updatePlayerSlider(std::int64_t time);
  // Takes the preview off the screen, then asks for a thumbnail or shows the time tip by the preference.
  void showPreviewWindow(std::int64_t time, const pal::Ref<pal::View>& sliderView);
  // Asks for the thumbnail of the time once the pointer has rested over it; nothing without a video stream.
  void showPreview(std::int64_t time, const pal::Ref<pal::View>& sliderView);
  void showPlayTimeTip(std::int64_t time, const pal::Ref<pal::View>& sliderView);
  // The thumbnail target for the current entry's first video stream; answered on the main thread.
  void updateImageSize();

  // The thumbnail target for a video of w x h pixels: 120 x 90 when a side is 0 (or less), otherwise a
  // 120-point-wide box with the height by aspect (at least one point), doubled.
  static pal::Size imageSizeForVideo(std::int64_t width, std::int64_t height);
  // Signed steps of a scroll: milliseconds for a horizontal delta, volume units for a vertical one.
  // inverted: the device reports its deltas in the direction of the content (natural scrolling).
  static std::int64_t seekStepForScroll(double deltaX, bool inverted);
  static std::int64_t volumeStepForScroll(double deltaY, bool inverted);
  // The same for a scroll event: a touchpad's points as above; a wheel's notch (a line) seeks 1 s and
  // steps the volume by kWheelVolumeStep, as the volume keys do.
  static constexpr double kWheelVolumeStep = 5;
  static std::int64_t seekStepForScroll(const pal::Event& event, bool inverted);
  static std::int64_t volumeStepForScroll(const pal::Event& event, bool inverted);

  const pal::Ref<KVPPlayerSliderPreviewViewController>& previewViewController();
  std::int64_t previewTime() const { return previewTime_; }
  pal::Size imageSize() const { return imageSize_; }
  bool playPaused() const { return playPaused_; }
  KVPPlayerSliderControlView& sliderControlView();

  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;

  void beginSeekToTime(KVPPlayerSliderControlView& view) override;
  void sliderToTime(KVPPlayerSliderControlView& view, double time) override;
  void endSeekToTime(KVPPlayerSliderControlView& view) override;
  void hoverAtSliderTime(KVPPlayerSliderControlView& view, double time) override;
  void sliderControlViewDidmouserExit(KVPPlayerSliderControlView& view) override;
  void mouseScrolled(KVPPlayerSliderControlView& view,
                     const pal::Event& event,
                     long scrollDirection) override;
  // The same with the device's direction given (the platform's scroll events do not carry it).
  void mouseScrolled(const pal::Event& event, long scrollDirection, bool invertedFromDevice);

  std::string className() const override { return "KVPPlayerControlSlider"; }

 private:
  pal::Weak<KVPPlayerControlSlider> weakSelf() { return sharedFrom<KVPPlayerControlSlider>(); }
  void hidePreview();
  void applyLoadAspect(unsigned aspect, std::int64_t duration);
  void requestThumbnail(std::int64_t time, const pal::Ref<pal::View>& sliderView);

  pal::Ref<KVPPlayerSliderPreviewViewController> previewViewController_;
  std::int64_t previewTime_ = 0;
  pal::Size imageSize_;
  bool playPaused_ = false;
};
