#pragma once
// KVPPlayerSettingVideoColourSettingViewController: the effects panel's colour page: brightness,
// saturation, contrast and hue sliders with their value labels, and three presets (Default, Soft,
// Bright). Every change goes through the data source and the labels show what the data source reports
// back. Main thread only.

#include <array>
#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Cell/MZRHoverButton.h"
#include "pal/ui/Control.h"
#include "pal/ui/Slider.h"
#include "pal/ui/TextField.h"
#include "pal/ui/ViewController.h"

class KVPPlayerSettingVideoColourSettingViewController : public pal::ViewController,
                                                         public pal::ActionTarget,
                                                         public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingVideoColourSettingViewController";

  // Brightness, saturation, contrast, hue.
  struct Preset {
    double brightness, saturation, contrast, hue;
  };
  static constexpr Preset kDefaultPreset{0, 0, 0, 0};
  static constexpr Preset kSoftPreset{-20, -27, -6, 0};
  static constexpr Preset kBrightPreset{23, 9, 3, 1};

  void loadView() override;
  // Background, preset button looks and the sliders' bounds from the data source.
  void viewDidLoad() override;
  void viewWillAppear() override { updateColourValues(); }
  // Sliders and labels ("%.0f") on the data source's values.
  void updateColourValues();

  void brightnessAction(pal::Slider& sender);
  void saturationAction(pal::Slider& sender);
  void contrastAction(pal::Slider& sender);
  void hueAction(pal::Slider& sender);
  void clickDefautButton() { applyPreset(kDefaultPreset); }
  void clickSoftButton() { applyPreset(kSoftPreset); }
  void clickBrightButton() { applyPreset(kBrightPreset); }
  bool performAction(std::string_view action, pal::Control& sender) override;

  MZRHoverButton* defaultButton() const { return defaultButton_.lock().get(); }
  MZRHoverButton* softButton() const { return softButton_.lock().get(); }
  MZRHoverButton* brightButton() const { return brightButton_.lock().get(); }
  pal::Slider* brightnessSlider() const { return sliders_[0].lock().get(); }
  pal::Slider* saturationSlider() const { return sliders_[1].lock().get(); }
  pal::Slider* constrastSlider() const { return sliders_[2].lock().get(); }
  pal::Slider* hueSlider() const { return sliders_[3].lock().get(); }
  pal::TextField* brightnessValueLabel() const { return labels_[0].lock().get(); }
  pal::TextField* saturationValueLabel() const { return labels_[1].lock().get(); }
  pal::TextField* constrastValueLabel() const { return labels_[2].lock().get(); }
  pal::TextField* hueValueLabel() const { return labels_[3].lock().get(); }

  // "%.0f" of the value.
  static std::string valueText(double value);

  std::string className() const override { return "KVPPlayerSettingVideoColourSettingViewController"; }

 private:
  enum Channel { Brightness, Saturation, Contrast, Hue };
  void applyPreset(const Preset& preset);
  void channelAction(Channel channel, pal::Slider& sender);
  static double read(KVPPlayerSettingDataSource& source, Channel channel);

  pal::Weak<MZRHoverButton> defaultButton_, softButton_, brightButton_;
  std::array<pal::Weak<pal::Slider>, 4> sliders_;
  std::array<pal::Weak<pal::TextField>, 4> labels_;
};
