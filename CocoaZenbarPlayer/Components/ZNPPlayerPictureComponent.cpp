/*
 * Dispatches eleven picture actions to virtual hooks through a lookup table, and gives callers
 * typed setters that send seven of those actions. Rotation and flips have no setter and no
 * readable property, so they are reached as actions alone. No picture value is stored here: the
 * subclass's hooks apply a change and its accessors report it. The hooks and accessors in this
 * class raise, which makes a missing override show at its first use.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerPictureComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

// The class record is defined on the first call and the same reference is returned afterwards. Its
// action list has to stay in step with actionMap: a type listed here without a map entry would be
// declared as supported, yet handleAction would pass it to the base class.
const ZNPPlayerComponentClass& ZNPPlayerPictureComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerPictureComponent>(
      "ZNPPlayerPictureComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerPictureComponentKey,
       .supportActionTypes = {{ZNPPlayerPictureBrightnessActionType, ZNPPlayerPictureContrastActionType,
                               ZNPPlayerPictureSaturationActionType, ZNPPlayerPictureHueActionType,
                               ZNPPlayerPictureMatrixActionType, ZNPPlayerPictureGravityActionType,
                               ZNPPlayerPictureEnhanceActionType, ZNPPlayerPictureClockwiseRotationActionType,
                               ZNPPlayerPictureAntiClockwiseRotationActionType,
                               ZNPPlayerPictureVerticalFlipActionType,
                               ZNPPlayerPictureHorizontalFlipActionType}},
       .supportPropertyKeys = {{ZNPPlayerPictureBrightnessPropertyKey, ZNPPlayerPictureContrastPropertyKey,
                                ZNPPlayerPictureSaturationPropertyKey, ZNPPlayerPictureHuePropertyKey,
                                ZNPPlayerPictureGravityPropertyKey, ZNPPlayerPictureMatrixPropertyKey,
                                ZNPPlayerPicturePerformanceEnhancedPropertyKey}}});
  return cls;
}

// The transparent comparator std::less<> lets find take other string types without first building
// a std::string. The values are pointers to virtual members, so one table shared by all instances
// still reaches each subclass's own override.
const std::map<std::string, ZNPPlayerPictureComponent::Hook, std::less<>>&
ZNPPlayerPictureComponent::actionMap() {
  using C = ZNPPlayerPictureComponent;
  static const std::map<std::string, Hook, std::less<>> map{
      {ZNPPlayerPictureBrightnessActionType, &C::updateBrightnessWithAction},
      {ZNPPlayerPictureContrastActionType, &C::updateContrastWithAction},
      {ZNPPlayerPictureSaturationActionType, &C::updateSaturationWithAction},
      {ZNPPlayerPictureHueActionType, &C::updateHueWithAction},
      {ZNPPlayerPictureMatrixActionType, &C::updateMatrixWithAction},
      {ZNPPlayerPictureEnhanceActionType, &C::enhanceWithAction},
      {ZNPPlayerPictureGravityActionType, &C::resizeWithAction},
      {ZNPPlayerPictureClockwiseRotationActionType, &C::clockwiseRotateWithAction},
      {ZNPPlayerPictureAntiClockwiseRotationActionType, &C::antiClockwiseRotateWithAction},
      {ZNPPlayerPictureVerticalFlipActionType, &C::verticalFlipWithAction},
      {ZNPPlayerPictureHorizontalFlipActionType, &C::horizontalFlipWithAction},
  };
  return map;
}

// A brightness action, for example, finds updateBrightnessWithAction, runs the subclass's version
// and returns true. A null action or a type without an entry goes to the base class, whose answer
// is returned.
bool ZNPPlayerPictureComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action) {
    const auto& map = actionMap();
    if (auto it = map.find(action->actionType()); it != map.end()) {
      (this->*(it->second))(action);  // virtual: the subclass's hook runs
      return true;
    }
  }
  return ZNPPlayerComponent::handleAction(action);
}

// This and the hooks below raise instead of ignoring the action. Nothing in handleAction catches
// the exception, so it passes on to the caller and true is not returned.
void ZNPPlayerPictureComponent::updateBrightnessWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::updateContrastWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::updateSaturationWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::updateHueWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::updateMatrixWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::enhanceWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
// Runs for the gravity action; the hook's name doesn't follow the action's name as the colour
// hooks do.
void ZNPPlayerPictureComponent::resizeWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::clockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::antiClockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::verticalFlipWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerPictureComponent::horizontalFlipWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
// Clockwise and anticlockwise actions have their own hooks, so overriding this one alone does not
// handle them.
void ZNPPlayerPictureComponent::rotateWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
// Overriding this alone leaves the vertical and horizontal flip actions raising, since each maps
// to its own hook.
void ZNPPlayerPictureComponent::flipWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}

// The accessors raise as the hooks do, so valueForKey also raises for a property whose accessor
// the subclass has not overridden.
std::int64_t ZNPPlayerPictureComponent::brightness() const {
  ZNPRaiseSubClassMustOverride();
}
std::int64_t ZNPPlayerPictureComponent::contrast() const {
  ZNPRaiseSubClassMustOverride();
}
std::int64_t ZNPPlayerPictureComponent::saturation() const {
  ZNPRaiseSubClassMustOverride();
}
std::int64_t ZNPPlayerPictureComponent::hue() const {
  ZNPRaiseSubClassMustOverride();
}
pal::Value ZNPPlayerPictureComponent::matrix() const {
  ZNPRaiseSubClassMustOverride();
}
std::uint64_t ZNPPlayerPictureComponent::gravity() const {
  ZNPRaiseSubClassMustOverride();
}
bool ZNPPlayerPictureComponent::picturePerformanceEnhanced() const {
  ZNPRaiseSubClassMustOverride();
}

// The number is sent as given, with no range check or clamping, so limits are up to the hook that
// receives it. This holds for contrast, saturation and hue too.
void ZNPPlayerPictureComponent::setBrightness(std::int64_t value) {
  sendActionType(ZNPPlayerPictureBrightnessActionType, value);
}
void ZNPPlayerPictureComponent::setContrast(std::int64_t value) {
  sendActionType(ZNPPlayerPictureContrastActionType, value);
}
void ZNPPlayerPictureComponent::setSaturation(std::int64_t value) {
  sendActionType(ZNPPlayerPictureSaturationActionType, value);
}
void ZNPPlayerPictureComponent::setHue(std::int64_t value) {
  sendActionType(ZNPPlayerPictureHueActionType, value);
}
// The matrix is already a boxed value and is passed on unchecked, even when it is null.
void ZNPPlayerPictureComponent::setMatrix(const pal::Value& matrix) {
  sendActionType(ZNPPlayerPictureMatrixActionType, matrix);
}
void ZNPPlayerPictureComponent::setGravity(std::uint64_t gravity) {
  sendActionType(ZNPPlayerPictureGravityActionType, gravity);
}
// Switching off uses the same action type as switching on: false travels as the action's value, so
// the hook has to read it.
void ZNPPlayerPictureComponent::setPicturePerformanceEnhanced(bool enhanced) {
  sendActionType(ZNPPlayerPictureEnhanceActionType, enhanced);
}

// The accessor's return type decides what kind of value is boxed: signed integers for the four
// colour values, an unsigned one for gravity and a boolean for the enhance flag. Names that match
// none of the seven go to the base class.
pal::Value ZNPPlayerPictureComponent::valueForKey(std::string_view key) const {
  if (key == "brightness") {
    return brightness();
  }
  if (key == "contrast") {
    return contrast();
  }
  if (key == "saturation") {
    return saturation();
  }
  if (key == "hue") {
    return hue();
  }
  if (key == "matrix") {
    return matrix();
  }
  if (key == "gravity") {
    return gravity();
  }
  if (key == "picturePerformanceEnhanced") {
    return picturePerformanceEnhanced();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
