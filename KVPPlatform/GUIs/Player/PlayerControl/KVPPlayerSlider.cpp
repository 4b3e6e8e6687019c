/*
 * Marks each action the slider sends from its mouse handlers or from a cancelled press with the
 * event type behind it, which the target reads through currentEventType(). Press and drag leave
 * the sending to the base, while release and cancel call sendAction() here.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSlider.h"

KVPPlayerSlider::KVPPlayerSlider(pal::Rect frame)
    : MZRGradientSlider(frame, std::make_shared<KVPPlayerSliderCell>()) {}

KVPPlayerSlider::CurrentEvent::CurrentEvent(KVPPlayerSlider& slider, const pal::Event& event)
    : slider_(slider), previous_(slider.currentEventType_) {
  slider_.currentEventType_ = event.type();
}

KVPPlayerSlider::CurrentEvent::CurrentEvent(KVPPlayerSlider& slider, pal::EventType type)
    : slider_(slider), previous_(slider.currentEventType_) {
  slider_.currentEventType_ = type;
}

KVPPlayerSlider::CurrentEvent::~CurrentEvent() {
  // Puts back the earlier value instead of clearing it, so nested handling leaves the outer type
  // intact.
  slider_.currentEventType_ = previous_;
}

void KVPPlayerSlider::mouseDown(const pal::Event& event) {
  // The action may drop the last outside reference to the slider.
  const auto self = sharedFrom<KVPPlayerSlider>();
  // Declared after self, so it is destroyed first and writes the type back while the slider still
  // exists.
  CurrentEvent current(*this, event);
  MZRGradientSlider::mouseDown(event);
}

void KVPPlayerSlider::mouseDragged(const pal::Event& event) {
  const auto self = sharedFrom<KVPPlayerSlider>();
  CurrentEvent current(*this, event);
  MZRGradientSlider::mouseDragged(event);
}

void KVPPlayerSlider::mouseUp(const pal::Event& event) {
  // A release whose press was cancelled has been reported already.
  if (!isTracking()) {
    return;
  }
  endTracking();
  const auto self = sharedFrom<KVPPlayerSlider>();
  CurrentEvent current(*this, event);
  sendAction();
}

void KVPPlayerSlider::trackingDidCancel() {
  const auto self = sharedFrom<KVPPlayerSlider>();
  // No mouse event is at hand here, so the release type is set directly.
  CurrentEvent current(*this, pal::EventType::LeftMouseUp);
  reportingCancel_ = true;
  sendAction();
  reportingCancel_ = false;
}
