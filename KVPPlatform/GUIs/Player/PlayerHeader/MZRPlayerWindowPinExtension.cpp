/*
 * Makes the pin button and ties it to the pin flag of its window. A click runs togglePin, which
 * flips the button's state and hands the result to WindowTop. A window-top notification, observed
 * from initialisation on, runs windowFontTopDidChanged, which reads the flag back and sets images,
 * texts and state through setPinButtonState. The button is made when first asked for, and the
 * handlers hold the extension weakly.
 */
#include "KVPPlatform/GUIs/Player/PlayerHeader/MZRPlayerWindowPinExtension.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "pal/foundation/Bundle.h"

namespace {

// The look of one pin state: report name, tool-tip key and the normal, hover and pressed images.
struct PinLook {
  const char* reportName;
  const char* toolTipKey;
  const char* normal;
  const char* hover;
  const char* pressed;
};

// The tool tip names what a click will do, not how things stand: an unpinned button offers "Pin
// Window", a pinned one "Unpin Window".
constexpr PinLook kUnpinnedLook{"在最前", "Pin Window", "ico_topmost_left_normal", "ico_topmost_left_hover",
                                "ico_topmost_left_highlight"};
constexpr PinLook kPinnedLook{"取消在最前", "Unpin Window", "ico_topmost_off_left_normal",
                              "ico_topmost_off_left_hover", "ico_topmost_off_left_highlight"};

// Hover-button statuses.
constexpr long kStatusHover = 1;
constexpr long kStatusPressed = 2;
constexpr long kStatusNormal = 3;

// The button comes in twice, by reference for its look and as a shared pointer for the report
// name; the callers here pass the same object for both.
void applyLook(KVPPlayerHeaderButton& button,
               const pal::Ref<pal::Object>& reportObject,
               const PinLook& look) {
  MZRDataReportResponder::setDataReportActionName(reportObject, std::string(look.reportName));
  button.setToolTip(pal::Bundle::mainBundle()->localizedString(look.toolTipKey, "", ""));
  button.setImage(KVPBundleImage::imageNamed(look.normal), kStatusNormal);
  button.setImage(KVPBundleImage::imageNamed(look.hover), kStatusHover);
  button.setImage(KVPBundleImage::imageNamed(look.pressed), kStatusPressed);
}

}  // namespace

pal::Class* MZRPlayerWindowPinExtension::pinExtensionClass() {
  return defineExtensionClass<MZRPlayerWindowPinExtension>("MZRPlayerWindowPinExtension");
}

bool MZRPlayerWindowPinExtension::initWithPlayerContext(const std::shared_ptr<KVPPlayerContext>& context) {
  if (!MZRPlayerWindowExtension::initWithPlayerContext(context)) {
    return false;
  }
  // The extension holds the observation token, so a strong reference in the handler could keep the
  // extension alive through its own observation.
  pal::Weak<MZRPlayerWindowPinExtension> weakSelf = sharedFrom<MZRPlayerWindowPinExtension>();
  windowTopObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      WindowTop::KVPPlayerNotifyDidChangeWindowTop, nullptr,
      [weakSelf](const pal::Notification& notification) {
        if (auto self = weakSelf.lock()) {
          self->windowFontTopDidChanged(notification);
        }
      });
  return true;
}

const pal::Ref<KVPPlayerHeaderButton>& MZRPlayerWindowPinExtension::pinButton() {
  if (!pinButton_) {
    pinButton_ = std::make_shared<KVPPlayerHeaderButton>(pal::Rect{});
    pinButton_->setButtonType(pal::ButtonType::MomentaryChange);
    pal::Weak<MZRPlayerWindowPinExtension> weakSelf = sharedFrom<MZRPlayerWindowPinExtension>();
    // The extension owns the button and the button keeps this handler; a strong capture would
    // close that circle and neither would be freed.
    pinButton_->setActionHandler([weakSelf](pal::Control& sender) {
      if (auto self = weakSelf.lock()) {
        self->togglePin(sender);
      }
    });
    pinButton_->setAccessibilityLabel(kAccessibilityLabel);
    // pinButton_ must be set before this call, because setPinButtonState calls pinButton() again.
    // With the member still empty the two would call each other without end.
    setPinButtonState(0);
  }
  return pinButton_;
}

void MZRPlayerWindowPinExtension::togglePin(pal::Control& sender) {
  // The handler is given a plain control, but the on/off state belongs to a button; any other
  // sender is ignored.
  auto* button = dynamic_cast<pal::Button*>(&sender);
  pal::Window* window = sender.window();
  if (!button || !window) {
    return;
  }
  // A momentary-change button of this platform keeps its state through a click, so the flip that the
  // click stands for is made here.
  pal::CellState next = button->state() == pal::CellState::On ? pal::CellState::Off : pal::CellState::On;
  // Only the state changes here. Images, tool tip and report name are changed by
  // setPinButtonState, which runs when the window-top notification arrives.
  button->setState(next);
  WindowTop::setFontTop(*window, next == pal::CellState::On);
}

void MZRPlayerWindowPinExtension::setPinButtonState(long state) {
  const pal::Ref<KVPPlayerHeaderButton>& button = pinButton();
  if (state == 0) {
    applyLook(*button, button, kUnpinnedLook);
  } else if (state == 1) {
    applyLook(*button, button, kPinnedLook);
  }
  button->setState(static_cast<pal::CellState>(state));
}

void MZRPlayerWindowPinExtension::windowFontTopDidChanged(const pal::Notification& /*notification*/) {
  pal::Window* window = pinButton()->window();
  // The notification may concern another window, so its content is not used and the flag is read
  // from the button's own window. Outside a window the button shows the unpinned look.
  setPinButtonState(window && WindowTop::fontTop(*window) ? 1 : 0);
}
