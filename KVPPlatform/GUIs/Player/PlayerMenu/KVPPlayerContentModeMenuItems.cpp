/*
 * Turns clicks on the picture rows into actions sent to the player that playerController finds;
 * without a player a click does nothing. The gravity and enhancement rows take their tick from a
 * player property when their view loads, and the click handlers here leave that tick alone.
 * Rotation and flip rows show no state: they share one click handler, and each subclass only
 * passes its action type and placement to the constructor.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerContentModeMenuItems.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"

namespace support = KVPPlayerMenuSupport;

// ---- Gravities ----

void KVPPlayerGravityMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  const auto controller = support::playerController(*this);
  // A row is ticked only if its own gravity equals the player's, and without a player it is
  // unticked.
  menuItemView()->setSelected(controller && PropertyConvenience::contentGravity(*controller) == gravity_);
}

void KVPPlayerGravityMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const auto controller = support::playerController(*this);
  // Asks the player again instead of relying on the tick, which dates from the loading of the
  // view. Clicking the gravity already in use sends nothing.
  if (controller && PropertyConvenience::contentGravity(*controller) != gravity_) {
    controller->sendActionType(ZNPPlayerPictureGravityActionType, sharedFrom<pal::Object>(),
                               pal::Value(gravity_));
  }
}

// ---- Rotations and flips ----

void KVPPlayerPictureActionMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (auto controller = support::playerController(*this)) {
    // No value goes along, since the action type alone tells which turn or flip is meant.
    controller->sendActionType(actionType_, sharedFrom<pal::Object>());
  }
}

KVPPlayerRotateClockwiseMenuItem::KVPPlayerRotateClockwiseMenuItem()
    : KVPPlayerPictureActionMenuItem(ZNPPlayerPictureClockwiseRotationActionType,
                                     4,
                                     false,
                                     {"顺时针旋转90°", "Rotate Right"}) {}

KVPPlayerRotateAnticlockwiseMenuItem::KVPPlayerRotateAnticlockwiseMenuItem()
    : KVPPlayerPictureActionMenuItem(ZNPPlayerPictureAntiClockwiseRotationActionType,
                                     5,
                                     false,
                                     {"逆时针旋转90°", "Rotate Left"}) {}

KVPPlayerVerticalOverturnMenuItem::KVPPlayerVerticalOverturnMenuItem()
    : KVPPlayerPictureActionMenuItem(ZNPPlayerPictureVerticalFlipActionType,
                                     6,
                                     false,
                                     {"垂直翻转°", "Flip Vertical"}) {}

KVPPlayerHorizontalOverturnMenuItem::KVPPlayerHorizontalOverturnMenuItem()
    : KVPPlayerPictureActionMenuItem(ZNPPlayerPictureHorizontalFlipActionType,
                                     7,
                                     true,
                                     {"水平翻转°", "Flip Horizontal"}) {}

// ---- Quality enhancement ----

bool KVPPlayerImageQualityMenuItem::enhanced() const {
  // Reads the player on each call and keeps no copy; having no player counts as off.
  const auto controller = support::playerController(*this);
  return controller &&
         controller->valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue();
}

void KVPPlayerImageQualityMenuItem::menuItemViewDidLoad() {
  KVPPlayerPlacedMenuItem::menuItemViewDidLoad();
  menuItemView()->setSelected(enhanced());
}

void KVPPlayerImageQualityMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (auto controller = support::playerController(*this)) {
    // Sends the opposite of the state read at the moment of the click: false while enhancement is
    // on, true while it is off. An outdated tick therefore cannot reverse the request.
    controller->sendActionType(ZNPPlayerPictureEnhanceActionType, sharedFrom<pal::Object>(),
                               pal::Value(!enhanced()));
  }
}
