#pragma once
// KVPPlayerSliderPreviewViewController: the hover preview of the progress slider. Its view is a container
// that holds either the thumbnail card (picture and time) or the time tip (time only) and floats in the
// player scene's content view over the point of the slider that stands for the time. Whether a preview is
// wanted and which picture is current is the caller's business; this only shows what it is given. Calls
// from other threads are moved to the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderPreviewView.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderTimeTipsView.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/ui/Image.h"
#include "pal/ui/ViewController.h"

class KVPPlayerSliderPreviewViewController : public pal::ViewController {
 public:
  // The layout this controller stands for; it is built in code by loadView.
  static constexpr const char* kLayoutName = "KVPPlayerSliderPreviewViewController";
  // How far above the slider's origin the preview stands.
  static constexpr double kOffsetAboveSlider = 16;

  // The context is held weakly.
  explicit KVPPlayerSliderPreviewViewController(const std::shared_ptr<KVPPlayerContext>& playerContext);

  // The container, the card and the tip.
  void loadView() override;

  // A missing slider view shows nothing.
  // Shows the card with the image (nullptr: a black picture) and the time's text, centred over the
  // slider's point for time (ms). Nothing shows while the container is hidden or the duration is unknown.
  void showPreviewAtPlaytimer(std::int64_t time,
                              const pal::Ref<pal::View>& sliderView,
                              const pal::Ref<pal::Image>& image);
  // Shows the tip with the time's text, its left edge at the slider's point for time. Without a duration
  // the container leaves the screen.
  void showPlayTimeAtPlaytimer(std::int64_t time, const pal::Ref<pal::View>& sliderView);

  // The slider's time text.
  static std::string timeString(double milliseconds);

  // Both are kept here: each mode takes the other's view out of the container, and a view that only the
  // container held would be gone by the next switch.
  const pal::Ref<KVPPlayerSliderPreviewView>& preImageView();
  const pal::Ref<KVPPlayerSliderTimeTipsView>& timeTipsView();
  std::shared_ptr<KVPPlayerContext> playerContext() const { return playerContext_.lock(); }

  std::string className() const override { return "KVPPlayerSliderPreviewViewController"; }

 private:
  // The media's duration in ms; 0 without a context.
  std::int64_t mediaDuration() const;
  // Puts content (card or tip) into the container, taking its frame, unless it is there already.
  void holdInContainer(pal::View& container, const pal::Ref<pal::View>& content);
  // Moves the container so that its point anchorX (from its left edge) stands over the slider's point for
  // time, kOffsetAboveSlider above the slider's origin in the content view, and puts it there.
  void placeOverSlider(pal::View& container,
                       std::int64_t time,
                       std::int64_t duration,
                       const pal::View& sliderView,
                       double anchorX);
  void showPreview(std::int64_t time, const pal::View& sliderView, const pal::Ref<pal::Image>& image);
  void showPlayTime(std::int64_t time, const pal::View& sliderView);

  std::weak_ptr<KVPPlayerContext> playerContext_;
  pal::Ref<KVPPlayerSliderPreviewView> preImageView_;
  pal::Ref<KVPPlayerSliderTimeTipsView> timeTipsView_;
};
