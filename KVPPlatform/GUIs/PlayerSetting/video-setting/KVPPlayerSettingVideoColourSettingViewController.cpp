/*
 * Drives four colour channels through parallel arrays indexed by Channel: action names, titles,
 * sliders and value labels share one index. loadView() creates the controls, viewDidLoad() styles
 * the presets and takes the slider bounds from the data source, and updateColourValues() copies
 * the current values in. A slider move goes through performAction() to channelAction(), which
 * writes one channel and reads it back; a preset writes all four and refreshes the whole page. The
 * data source should be set before viewDidLoad(), as the bounds aren't set later here.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"

#include <cstdio>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPView/View/MZRColoredView.h"

namespace {

// Entries follow the order of the Channel enumerators, because performAction() uses a Channel as
// the index; kChannelTitles and sliders_ rely on the same order.
constexpr std::array<const char*, 4> kSliderActions = {
    "brightnessAction:", "saturationAction:", "contrastAction:", "hueAction:"};
constexpr std::array<const char*, 4> kChannelTitles = {"brightness", "saturation", "contrast", "hue"};
constexpr const char* kDefaultAction = "clickDefautButton:";
constexpr const char* kSoftAction = "clickSoftButton:";
constexpr const char* kBrightAction = "clickBrightButton:";

}  // namespace

// Rounds for display alone, so 12.6 becomes "13" and -6.4 becomes "-6". snprintf bounds the output
// to the buffer, terminator included.
std::string KVPPlayerSettingVideoColourSettingViewController::valueText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

void KVPPlayerSettingVideoColourSettingViewController::loadView() {
  auto page = std::make_shared<MZRColoredView>(pal::Rect(0, 0, 230, 315));
  const pal::Ref<pal::Object> self = shared_from_this();
  for (std::size_t i = 0; i < 4; ++i) {
    // Rows go down the page in steps of 50: the sliders sit at y 255, 205, 155 and 105, each with
    // its caption 20 above. The lowest leaves room for the preset buttons at y 20 to 46.
    const double y = 255 - 50.0 * static_cast<double>(i);
    auto caption = pal::TextField::labelWithString(KVPPlayerSettingLayouts::localized(kChannelTitles[i]));
    caption->setFrame({15, y + 20, 150, 18});
    caption->setTextColor(pal::Color::whiteColor());
    caption->setDrawsBackground(false);
    auto slider = std::make_shared<pal::Slider>(pal::Rect(15, y, 160, 20));
    slider->setTarget(self);
    slider->setAction(kSliderActions[i]);
    auto label = pal::TextField::labelWithString("");
    label->setFrame({180, y, 40, 20});
    label->setTextColor(pal::Color::whiteColor());
    label->setDrawsBackground(false);
    label->setAlignment(pal::TextAlignment::Right);
    page->addSubview(caption);
    page->addSubview(slider);
    page->addSubview(label);
    sliders_[i] = slider;
    labels_[i] = label;
  }
  // The order here must match the assignments to defaultButton_, softButton_ and brightButton_
  // below, which pick the buttons by position.
  const std::array<std::pair<const char*, const char*>, 3> presets = {
      {{"Default", kDefaultAction}, {"Soft", kSoftAction}, {"Bright", kBrightAction}}};
  std::array<pal::Ref<MZRHoverButton>, 3> buttons;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    buttons[i] = std::make_shared<MZRHoverButton>(pal::Rect(15 + 70.0 * static_cast<double>(i), 20, 60, 26));
    buttons[i]->setTitle(KVPPlayerSettingLayouts::localized(presets[i].first));
    buttons[i]->setTarget(self);
    buttons[i]->setAction(presets[i].second);
    page->addSubview(buttons[i]);
  }
  // The members are weak and the strong references in buttons end with this function, so the
  // page's subviews have to keep the buttons alive.
  defaultButton_ = buttons[0];
  softButton_ = buttons[1];
  brightButton_ = buttons[2];
  setView(page);
}

void KVPPlayerSettingVideoColourSettingViewController::viewDidLoad() {
  using KVPPlayerSettingLayouts::colorWithHex;
  if (auto* page = dynamic_cast<MZRColoredView*>(view().get())) {
    page->setBackgroundColor(KVPPlayerSettingLayouts::pageBackgroundColor());
  }
  const pal::Color blue = colorWithHex("#0096FF");
  pal::AttributeDictionary white;
  white.foregroundColor = pal::Color::whiteColor().withAlphaComponent(1.0);
  for (MZRHoverButton* button : {defaultButton(), softButton(), brightButton()}) {
    if (!button) {
      continue;
    }
    button->setFourStatusBackgroundColor({pal::Color::whiteColor().withAlphaComponent(0.2), blue,
                                          blue.withAlphaComponent(0.6),
                                          KVPPlayerSettingLayouts::disabledControlTextColor()});
    button->setFourStatusTitleAttributes({white, white, white, white});
    button->setCornerRadius(2.0);
  }
  // Comes after the styling so that the buttons get their looks even without a data source. In
  // that case the sliders keep the bounds they were created with.
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  if (!source) {
    return;
  }
  const std::array<std::pair<double, double>, 4> bounds = {
      {{source->brightnessMinValue(), source->brightnessMaxValue()},
       {source->saturationMinValue(), source->saturationMaxValue()},
       {source->contrastMinValue(), source->contrastMaxValue()},
       {source->hueMinValue(), source->hueMaxValue()}}};
  for (std::size_t i = 0; i < 4; ++i) {
    if (auto slider = sliders_[i].lock()) {
      slider->setMinValue(bounds[i].first);
      slider->setMaxValue(bounds[i].second);
    }
  }
}

double KVPPlayerSettingVideoColourSettingViewController::read(KVPPlayerSettingDataSource& source,
                                                              Channel channel) {
  switch (channel) {
    case Brightness:
      return source.brightness();
    case Saturation:
      return source.saturation();
    case Contrast:
      return source.contrast();
    case Hue:
      return source.hue();
  }
  return 0;
}

void KVPPlayerSettingVideoColourSettingViewController::updateColourValues() {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  for (Channel channel : {Brightness, Saturation, Contrast, Hue}) {
    const double value = source ? read(*source, channel) : 0;
    if (auto slider = sliders_[channel].lock()) {
      slider->setDoubleValue(static_cast<float>(value));
    }
    if (auto label = labels_[channel].lock()) {
      label->setStringValue(valueText(value));
    }
  }
}

void KVPPlayerSettingVideoColourSettingViewController::channelAction(Channel channel, pal::Slider& sender) {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  if (!source) {
    return;
  }
  const double value = static_cast<float>(sender.doubleValue());
  switch (channel) {
    case Brightness:
      source->setBrightness(value);
      break;
    case Saturation:
      source->setSaturation(value);
      break;
    case Contrast:
      source->setContrast(value);
      break;
    case Hue:
      source->setHue(value);
      break;
  }
  // The label shows the value read back after the write, so if the source adjusts it, the adjusted
  // number appears. The slider isn't moved here, unlike in updateColourValues().
  if (auto label = labels_[channel].lock()) {
    label->setStringValue(valueText(read(*source, channel)));
  }
}

// performAction() goes to channelAction() directly, so logic added here or in the three methods
// below would not run for slider events that arrive that way.
void KVPPlayerSettingVideoColourSettingViewController::brightnessAction(pal::Slider& sender) {
  channelAction(Brightness, sender);
}

void KVPPlayerSettingVideoColourSettingViewController::saturationAction(pal::Slider& sender) {
  channelAction(Saturation, sender);
}

void KVPPlayerSettingVideoColourSettingViewController::contrastAction(pal::Slider& sender) {
  channelAction(Contrast, sender);
}

void KVPPlayerSettingVideoColourSettingViewController::hueAction(pal::Slider& sender) {
  channelAction(Hue, sender);
}

// Writes the channels one after another, then refreshes even if there is no source, which sets the
// page to 0. The soft preset, for example, sends -20, -27, -6 and 0.
void KVPPlayerSettingVideoColourSettingViewController::applyPreset(const Preset& preset) {
  if (auto source = dataSource()) {
    source->setBrightness(preset.brightness);
    source->setSaturation(preset.saturation);
    source->setContrast(preset.contrast);
    source->setHue(preset.hue);
  }
  updateColourValues();
}

bool KVPPlayerSettingVideoColourSettingViewController::performAction(std::string_view action,
                                                                     pal::Control& sender) {
  // Slider actions need the sender for its value, hence the cast. Other senders, and sliders whose
  // action isn't in the table, fall through to the preset names, which need no sender.
  if (auto* slider = dynamic_cast<pal::Slider*>(&sender)) {
    for (Channel channel : {Brightness, Saturation, Contrast, Hue}) {
      if (action == kSliderActions[channel]) {
        channelAction(channel, *slider);
        return true;
      }
    }
  }
  if (action == kDefaultAction) {
    clickDefautButton();
  } else if (action == kSoftAction) {
    clickSoftButton();
  } else if (action == kBrightAction) {
    clickBrightButton();
  } else {
    return false;
  }
  return true;
}
