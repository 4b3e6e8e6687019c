/*
 * Keeps a button and a slider in step with two stored values, the volume and the muted flag. Both
 * setters store their value and refresh the controls through updateVolumnState. User actions
 * arrive by name in performAction, pass through the same setters and then reach the delegate, so a
 * value set from code is not reported. Muting leaves the volume alone: with 60 stored the slider
 * drops to 0, and unmuting shows 60 again.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerVolumnControlView.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "pal/ui/Color.h"

namespace {

const std::string kReportParentName = "音量";

}  // namespace

pal::Ref<KVPPlayerVolumnControlView> KVPPlayerVolumnControlView::make(pal::Rect frame) {
  auto view = std::make_shared<KVPPlayerVolumnControlView>(frame);
  // Not done in the constructor: the first call creates both controls with sharedFrom, which needs
  // a shared pointer that already owns the view.
  view->updateVolumnState();
  return view;
}

KVPPlayerVolumnControlView::KVPPlayerVolumnControlView(pal::Rect frame) : pal::View(frame) {}

void KVPPlayerVolumnControlView::setFrameSize(pal::Size size) {
  if (size == frame().size) {
    return;
  }
  pal::View::setFrameSize(size);
  layoutSubView();
}

void KVPPlayerVolumnControlView::layoutSubView() {
  const double width = frame().width();
  const double height = frame().height();
  KVPPlayerControlButton& button = *muteButton();
  const pal::Size buttonSize = button.frame().size;
  button.setFrameOrigin({0, (height - buttonSize.height) * 0.5});
  // In a view 134 wide, a button 24 wide puts the slider at x 34 with a width of 100, so it ends
  // at the view's right edge.
  const double sliderX = button.frame().minX() + buttonSize.width + kButtonSpacing;
  slider()->setFrame({sliderX, 0, width - buttonSize.width - kButtonSpacing, height});
}

void KVPPlayerVolumnControlView::updateVolumnState() {
  KVPPlayerControlButton& button = *muteButton();
  const char* stem = mute_ ? "volume_off" : "volume_up";
  button.applyLook(stem, mute_ ? "Unmute" : "Mute", mute_ ? "取消静音" : "静音");
  // Selection has no look of its own: this state gets the normal image of the current stem.
  button.setImage(KVPBundleImage::imageNamed(KVPPlayerControlButton::imageName(stem, "_normal")),
                  MZRHoverButtonStatusSelected);
  slider()->setDoubleValue(mute_ ? 0 : value_);
}

const pal::Ref<KVPPlayerControlButton>& KVPPlayerVolumnControlView::muteButton() {
  if (!muteButton_) {
    muteButton_ = KVPPlayerControlButton::buttonWithTarget(sharedFrom<pal::Object>(), kClickMuteAction);
    muteButton_->setBezelStyle(pal::BezelStyle::RoundRect);
    MZRDataReportResponder::setDataReportActionParentName(muteButton_->sharedFrom<pal::Object>(),
                                                          kReportParentName);
    addSubview(muteButton_);
  }
  return muteButton_;
}

const pal::Ref<MZRKnobLessSlider>& KVPPlayerVolumnControlView::slider() {
  if (!slider_) {
    slider_ = std::make_shared<MZRKnobLessSlider>(pal::Rect{});
    slider_->setTarget(sharedFrom<pal::Object>());
    slider_->setAction(kSliderAction);
    slider_->setMinValue(0);
    slider_->setMaxValue(100);
    slider_->setSliderBarWidth(2);
    MZRDataReportResponder::setDataReportActionParentName(slider_->sharedFrom<pal::Object>(),
                                                          kReportParentName);
    slider_->knobLessCell().setTrackColor(pal::Color::whiteColor().withAlphaComponent(0.2));
    slider_->knobLessCell().setTrackFillColor(pal::Color::whiteColor());
    addSubview(slider_);
  }
  return slider_;
}

void KVPPlayerVolumnControlView::setMute(bool mute) {
  mute_ = mute;
  updateVolumnState();
}

void KVPPlayerVolumnControlView::setValue(double value) {
  value_ = value;
  updateVolumnState();
}

void KVPPlayerVolumnControlView::clickMute(pal::Control& /*sender*/) {
  setMute(!mute_);
  // The locked pointer keeps the delegate alive during the call; without a delegate only the view
  // changes.
  if (auto delegate = delegate_.lock()) {
    delegate->muteDidChanged(*this, mute_);
  }
}

void KVPPlayerVolumnControlView::sliderAction(pal::Control& /*sender*/) {
  // The slider is read before setValue refreshes it, since that refresh puts it at 0 while muted.
  // The delegate is therefore given value_ and not a second reading.
  setValue(slider()->doubleValue());
  if (auto delegate = delegate_.lock()) {
    delegate->volumnValueDidChanged(*this, value_);
  }
}

bool KVPPlayerVolumnControlView::performAction(std::string_view action, pal::Control& sender) {
  if (action == kClickMuteAction) {
    clickMute(sender);
    return true;
  }
  if (action == kSliderAction) {
    sliderAction(sender);
    return true;
  }
  // False tells the sender that the action is not one of this view's two.
  return false;
}
