#pragma once
// KVPPlayerAudioFileViewController: the audio-only scene: the scene background with a picture in the
// middle that turns half a turn every 5 seconds while the scene is on screen. Main thread only.

#include <cstdint>

#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerAudioDiscView.h"
#include "KVPView/View/MZRImageView.h"
#include "pal/dispatch/Clock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/ViewController.h"

class KVPPlayerAudioFileViewController : public pal::ViewController {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerAudioFileViewController";
  static constexpr const char* kBackgroundImageName = "bg_main_frame_background_static";
  static constexpr const char* kDiscImageName = "image_audio_only_disc";
  static constexpr const char* kAnimationKey = "loadingAnimation";
  static constexpr pal::Size kDiscSize{160, 160};
  // Half a turn takes this long; the turn goes on without end.
  static constexpr double kHalfTurnDuration = 5.0;
  // How often the turning picture is redrawn.
  static constexpr double kFrameInterval = 1.0 / 30;

  KVPPlayerAudioFileViewController() = default;
  ~KVPPlayerAudioFileViewController() override;

  // The scene view with the background filling it and the picture centred.
  void loadView() override;
  // Background image and gravity, frame-change observation.
  void viewDidLoad() override;
  void viewDidAppear() override { beginLoading(); }
  void viewDidDisappear() override { stopLoading(); }

  // Starts the turn unless it is already turning.
  void beginLoading();
  // Stops the turn; the picture stays where it is.
  void stopLoading();
  bool isLoading() const { return turnTimer_.isValid(); }
  // Centres the picture in the scene.
  void viewFrameDidChanged();
  // Keeps the picture's angle in step with the clock.
  void updateRotation();

  pal::Ref<MZRImageView> imageView() const { return imageView_.lock(); }
  pal::Ref<KVPPlayerAudioDiscView> animatorView() const { return animatorView_.lock(); }

  std::string className() const override { return "KVPPlayerAudioFileViewController"; }

 private:
  pal::Weak<MZRImageView> imageView_;
  pal::Weak<KVPPlayerAudioDiscView> animatorView_;
  std::uint64_t frameObserver_ = 0;
  pal::RunLoop::Timer turnTimer_;
  pal::Clock::TimePoint turnStart_{};
  double startAngle_ = 0;
};
