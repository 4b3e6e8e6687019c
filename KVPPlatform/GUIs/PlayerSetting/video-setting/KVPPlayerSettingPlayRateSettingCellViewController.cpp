/*
 * Runs a folding row that sets the play rate with a slider. A drag goes from performAction() to
 * dragPlayRateSlider(), which snaps the value, hands it to the data source and then redraws from
 * what the source reports. Rate notices registered in make() end in the same updateControlValue(),
 * so slider and text have one way of being refreshed. make() must be used for the cell to follow
 * outside changes, and loadView() must run before there are controls to update.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRateSettingCellViewController.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"
#include "pal/dispatch/MainThread.h"
#include "pal/ui/TextField.h"

pal::Ref<KVPPlayerSettingPlayRateSettingCellViewController>
KVPPlayerSettingPlayRateSettingCellViewController::make() {
  auto cell = std::make_shared<KVPPlayerSettingPlayRateSettingCellViewController>();
  // The cell owns the observation token, so a strong capture in the callback could keep the cell
  // alive through its own member.
  pal::Weak<KVPPlayerSettingPlayRateSettingCellViewController> weakCell = cell;
  cell->rateObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      KVPPlayerSettingPlayRateDidChangeNotification, nullptr,
      [weakCell](const pal::Notification& notification) {
        pal::MainThread::run(weakCell,
                             [notification](KVPPlayerSettingPlayRateSettingCellViewController& self) {
                               self.playRateDidChange(notification);
                             });
      });
  return cell;
}

void KVPPlayerSettingPlayRateSettingCellViewController::loadView() {
  auto cell = std::make_shared<MZRNavigationExpandableItemView>(pal::Rect(0, 0, 230, 107));
  auto title = pal::TextField::labelWithString("");
  title->setFrame({15, 75, 100, 20});
  // The title row stays at the top while the cell folds to its collapsed height.
  title->setAutoresizingMask(pal::ViewMinYMargin);
  title->setTextColor(pal::Color::whiteColor());
  title->setDrawsBackground(false);
  auto tips = pal::TextField::labelWithString("");
  tips->setFrame({110, 75, 110, 20});
  tips->setAutoresizingMask(pal::ViewMinYMargin);
  tips->setTextColor(pal::Color::whiteColor().withAlphaComponent(0.6));
  tips->setDrawsBackground(false);
  tips->setAlignment(pal::TextAlignment::Right);
  auto container = std::make_shared<pal::View>(pal::Rect(0, 0, 230, 62));
  auto slider = std::make_shared<pal::Slider>(pal::Rect(15, 20, 200, 20));
  // These limits match the first and last candidates in snappedPlayRate(); change both together.
  slider->setMinValue(0.5);
  slider->setMaxValue(2.0);
  slider->setTarget(shared_from_this());
  slider->setAction(kSliderAction);
  container->addSubview(slider);
  cell->addSubview(title);
  cell->addSubview(tips);
  cell->addSubview(container);
  cell->setTextField(title);
  cell->setTipsField(tips);
  playRateSlider_ = slider;
  settingContainerView_ = container;
  setView(cell);
}

void KVPPlayerSettingPlayRateSettingCellViewController::viewDidLoad() {
  MZRNavigationExpandableItemViewController::viewDidLoad();
  if (auto cell = expandableItemView()) {
    cell->setExpandedHeight(107);
    cell->setCollapsedHeight(45);
    cell->setMonopolizeExpand(true);
    cell->expand();
  }
}

void KVPPlayerSettingPlayRateSettingCellViewController::playRateDidChange(
    const pal::Notification& /*notification*/) {
  updateControlValue();
}

void KVPPlayerSettingPlayRateSettingCellViewController::updateControlValue() {
  const pal::Ref<KVPPlayerSettingDataSource> source = dataSource();
  // With no data source the rate is 0, so the text shows 0.0.
  const double rate = source ? source->playRate() : 0;
  if (pal::Slider* slider = playRateSlider()) {
    slider->setDoubleValue(static_cast<float>(rate));
  }
  auto cell = std::dynamic_pointer_cast<MZRNavigationCascadeItemView>(view());
  if (pal::TextField* tips = cell ? cell->tipsField() : nullptr) {
    // The translated text is filled by replacing its placeholder, never used as a format of its own.
    std::string text = KVPPlayerSettingLayouts::localized(kTipsFormatKey);
    const std::size_t placeholder = text.find("%.1f");
    // A translation without the placeholder is replaced by the English key, so the find() below
    // can't return npos, which would make replace() throw.
    if (placeholder == std::string::npos) {
      text = kTipsFormatKey;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", rate);
    text.replace(text.find("%.1f"), 4, number);
    tips->setStringValue(text);
  }
}

// Tries 0.5 + i * 0.1 for i from 0 to 15 and keeps the nearest. For 1.23, i = 7 gives 1.2 at
// distance 0.03 and i = 8 gives 1.3 at 0.07, so the result is 1.2. Input outside the range lands
// on an end, such as 3.0 on 2.0; NaN fails every comparison and yields the initial 1.0.
double KVPPlayerSettingPlayRateSettingCellViewController::snappedPlayRate(double value) {
  double best = 1.0;
  double distance = std::numeric_limits<double>::max();
  for (int i = 0; i <= 15; ++i) {
    const double candidate = i * 0.1 + 0.5;
    const double d = std::fabs(candidate - value);
    if (distance > d) {
      best = candidate;
      distance = d;
    }
  }
  return best;
}

void KVPPlayerSettingPlayRateSettingCellViewController::dragPlayRateSlider(pal::Slider& sender) {
  const double value = static_cast<float>(sender.doubleValue());
  if (auto source = dataSource()) {
    source->setPlayRate(snappedPlayRate(value));
  }
  // Runs after the setter so the slider moves from the dragged position to the rate the source now
  // reports.
  updateControlValue();
}

void KVPPlayerSettingPlayRateSettingCellViewController::viewWillExpand(MZRNavigationExpandableItemView&) {
  if (pal::View* container = settingContainerView()) {
    container->setHidden(false);
  }
}

void KVPPlayerSettingPlayRateSettingCellViewController::viewWillCollapse(MZRNavigationExpandableItemView&) {
  if (pal::View* container = settingContainerView()) {
    container->setHidden(true);
  }
}

bool KVPPlayerSettingPlayRateSettingCellViewController::performAction(std::string_view action,
                                                                      pal::Control& sender) {
  // Both the action name and a real slider as sender are needed, as the handler reads the value
  // from the sender.
  auto* slider = dynamic_cast<pal::Slider*>(&sender);
  if (action != kSliderAction || !slider) {
    return false;
  }
  dragPlayRateSlider(*slider);
  return true;
}
