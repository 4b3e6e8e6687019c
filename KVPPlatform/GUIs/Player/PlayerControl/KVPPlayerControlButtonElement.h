#pragma once
// KVPPlayerControlButtonElement: base of the control-bar elements whose view is one button. The button is
// made on first use with the element as target of the element's one action; a click on it reaches
// buttonClicked.

#include <string>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlElement.h"
#include "pal/ui/Control.h"

class KVPPlayerControlButtonElement : public KVPPlayerControlElement, public pal::ActionTarget {
 public:
  // The first look of the button: its image stem, the English key of its tooltip and its report name.
  struct Look {
    const char* imageStem;
    const char* toolTipKey;
    const char* reportActionName;
  };

  pal::Ref<pal::View> elementView() override { return button(); }
  const pal::Ref<KVPPlayerControlButton>& button();
  // The element's own action runs buttonClicked; any other action is not the element's.
  bool performAction(std::string_view action, pal::Control& sender) override;

 protected:
  KVPPlayerControlButtonElement(std::string action, Look look) : action_(std::move(action)), look_(look) {}
  virtual void buttonClicked(pal::Control& sender) = 0;
  // Runs once, after the button got its first look.
  virtual void buttonDidLoad(KVPPlayerControlButton& /*button*/) {}

 private:
  const std::string action_;
  const Look look_;
  pal::Ref<KVPPlayerControlButton> button_;
};
