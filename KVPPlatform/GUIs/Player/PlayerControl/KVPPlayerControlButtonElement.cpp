/*
 * Creates the element's single button on demand and sends its action back to buttonClicked.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButtonElement.h"

const pal::Ref<KVPPlayerControlButton>& KVPPlayerControlButtonElement::button() {
  if (!button_) {
    // Stored before buttonDidLoad runs, so a hook that calls button() gets this one instead of
    // making another.
    button_ = KVPPlayerControlButton::buttonWithTarget(sharedFrom<pal::Object>(), action_);
    button_->applyLook(look_.imageStem, look_.toolTipKey, look_.reportActionName);
    buttonDidLoad(*button_);
  }
  return button_;
}

bool KVPPlayerControlButtonElement::performAction(std::string_view action, pal::Control& sender) {
  if (action != action_) {
    return false;
  }
  buttonClicked(sender);
  return true;
}
