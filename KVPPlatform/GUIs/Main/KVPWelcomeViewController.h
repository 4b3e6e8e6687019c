#pragma once
// KVPWelcomeViewController: the page of the main window while the playlist is empty: a full-window picture
// with a corner logo, a logo animation that gives way to a looping wave animation, and the add and open
// buttons through which the user chooses media files. It keeps the main window at least 980 x 552. Main
// thread only.

#include <optional>
#include <string>
#include <vector>

#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/View/MZRImageView.h"
#include "pal/foundation/URL.h"
#include "pal/ui/VectorAnimationView.h"
#include "pal/ui/ViewController.h"

class KVPWelcomeViewController;

class KVPWelcomeViewControllerDelegate {
 public:
  virtual ~KVPWelcomeViewControllerDelegate() = default;
  virtual void welcomeViewControllerDidSelectFiles(KVPWelcomeViewController& controller,
                                                   const std::vector<pal::URL>& urls) = 0;
};

class KVPWelcomeViewController : public pal::ViewController {
 public:
  static constexpr pal::Size kWindowMinSize{980, 552};
  static constexpr double kLogoMargin = 12;
  static constexpr const char* kBackgroundImageName = "bg_main_frame_background_static";
  static constexpr const char* kLogoImageName = "logo_left_small";
  static constexpr const char* kLogoAnimationName = "logoAnimation";
  // The folder of the resources that holds the animations that are not localized.
  static constexpr const char* kAnimationFolder = "animation";
  static constexpr const char* kWaveAnimationFolder = "circlewaveAnimation";

  static pal::Ref<KVPWelcomeViewController> init();

  const pal::Ref<KVPWelcomeViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const pal::Ref<KVPWelcomeViewControllerDelegate>& delegate) { delegate_ = delegate; }

  void loadView() override;
  void viewDidLoad() override;
  // Sets the window's minimum size and grows a smaller window to it.
  void viewDidAppear() override;

  // The buttons' action: the media open panel as a sheet; the chosen files go to the delegate.
  void clickAddButton();

  void playLogoAnimation();
  void playWaveAnimation();
  void updateAddButtonImage();
  // The JSON animation file of the name in the resources ("@2x" added on a screen scaled above 1).
  std::optional<std::string> animationFilePathNamed(const std::string& name);
  std::optional<std::string> waveAnimationFilePath() const;

  const pal::Ref<MZRHoverButton>& addButton() const { return addButton_; }
  const pal::Ref<MZRHoverButton>& openButton() const { return openButton_; }
  const pal::Ref<MZRImageView>& backgroundImageView() const { return backgroundImageView_; }
  const pal::Ref<MZRImageView>& logoImageView() const { return logoImageView_; }
  const pal::Ref<pal::View>& offsetContainerView() const { return offsetContainerView_; }
  const pal::Ref<pal::VectorAnimationView>& logoAnimtionView() const { return logoAnimtionView_; }
  const pal::Ref<pal::VectorAnimationView>& waveAnimtionView() const { return waveAnimtionView_; }

  std::string className() const override { return "KVPWelcomeViewController"; }

 private:
  void placeAnimationView(pal::VectorAnimationView& view) const;

  pal::Weak<KVPWelcomeViewControllerDelegate> delegate_;
  pal::Ref<MZRHoverButton> addButton_;
  pal::Ref<MZRHoverButton> openButton_;
  pal::Ref<MZRImageView> backgroundImageView_;
  pal::Ref<MZRImageView> logoImageView_;
  pal::Ref<pal::View> offsetContainerView_;
  pal::Ref<pal::VectorAnimationView> logoAnimtionView_;
  pal::Ref<pal::VectorAnimationView> waveAnimtionView_;
};
