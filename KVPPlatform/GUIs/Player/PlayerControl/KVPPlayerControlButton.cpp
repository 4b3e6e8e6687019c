/*
 * Makes the control bar's buttons and dresses them from an image stem. A new button has only its
 * size, type, target and action; images, tooltip and report name come from a later applyLook,
 * which replaces the earlier look when it runs again on the same button.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlButton.h"

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"
#include "pal/foundation/Bundle.h"

KVPPlayerControlButton::KVPPlayerControlButton(pal::Rect frame) : MZRHoverButton(frame) {}

pal::Ref<KVPPlayerControlButton> KVPPlayerControlButton::buttonWithTarget(const pal::Ref<pal::Object>& target,
                                                                          std::string action) {
  auto button = std::make_shared<KVPPlayerControlButton>(pal::Rect{0, 0, 20, 20});
  button->setButtonType(pal::ButtonType::MomentaryChange);
  button->setTarget(target);
  button->setAction(std::move(action));
  return button;
}

// The stem "camera" with the suffix "_hover" gives "ico_toolplayer_camera_hover".
std::string KVPPlayerControlButton::imageName(std::string_view stem, std::string_view suffix) {
  std::string name = "ico_toolplayer_";
  name += stem;
  name += suffix;
  return name;
}

// The report name is attached through sharedFrom, so the button must already be held by a shared
// pointer; calling this from the constructor would break that.
void KVPPlayerControlButton::applyLook(std::string_view imageStem,
                                       std::string_view toolTipKey,
                                       const std::string& reportActionName) {
  setImage(KVPBundleImage::imageNamed(imageName(imageStem, "_normal")), MZRHoverButtonStatusNormal);
  setImage(KVPBundleImage::imageNamed(imageName(imageStem, "_hover")), MZRHoverButtonStatusHover);
  setImage(KVPBundleImage::imageNamed(imageName(imageStem, "_highlight")), MZRHoverButtonStatusPressed);
  MZRDataReportResponder::setDataReportActionName(sharedFrom<pal::Object>(), reportActionName);
  setToolTip(pal::Bundle::mainBundle()->localizedString(toolTipKey, "", ""));
}
