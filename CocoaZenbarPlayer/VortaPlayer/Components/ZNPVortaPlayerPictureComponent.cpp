/*
 * Picture settings carried between player actions and the engine's adapter. An action method casts
 * the player to ZNPVortaPlayer, announces phase 0, calls the adapter and announces phase 1; with
 * another player or none it returns silently. The four colour settings share compareAndReport,
 * which also sends a property message, and the rotations and flips share step. The getters ask the
 * adapter each time, so no setting is cached here.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerPictureComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerPictureComponent::classObject() {
  // Defined once, on the first call; the language makes concurrent first calls wait. The parent's
  // class object is an argument, so it exists before this one is defined.
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerPictureComponent>(
      "ZNPVortaPlayerPictureComponent", &ZNPPlayerPictureComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

// The getters hold the returned reference in a local, which keeps the adapter alive while they
// read from it.
pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerPictureComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

// Limits what a resize action can hand to the engine: 3 stays 3, while 6 and -2 both become 0.
std::int64_t ZNPVortaPlayerPictureComponent::videoGravityForPlayerGravity(std::int64_t gravity) {
  return gravity >= 1 && gravity <= 5 ? gravity : 0;
}

std::int64_t ZNPVortaPlayerPictureComponent::playerGravityForVideoGravity(std::int64_t gravity) {
  return gravity >= 1 && gravity <= 5 ? gravity : 0;
}

// ---- Values ----

std::int64_t ZNPVortaPlayerPictureComponent::brightness() const {
  // The this-> is needed: the new local hides the method of the same name, already inside its own
  // initialiser.
  auto adapter = this->adapter();
  // Without an adapter the colour getters return 0, which a caller can't tell from a real setting
  // of 0.
  return adapter ? adapter->brightness() : 0;
}
std::int64_t ZNPVortaPlayerPictureComponent::contrast() const {
  auto adapter = this->adapter();
  return adapter ? adapter->contrast() : 0;
}
std::int64_t ZNPVortaPlayerPictureComponent::saturation() const {
  auto adapter = this->adapter();
  return adapter ? adapter->saturation() : 0;
}
std::int64_t ZNPVortaPlayerPictureComponent::hue() const {
  auto adapter = this->adapter();
  return adapter ? adapter->hue() : 0;
}
pal::Value ZNPVortaPlayerPictureComponent::matrix() const {
  auto adapter = this->adapter();
  // An unset matrix must stay distinct from matrix 0, so it travels as nullopt and comes out as an
  // empty value.
  auto value = adapter ? adapter->matrixValue() : std::nullopt;
  return value ? pal::Value(static_cast<std::int64_t>(*value)) : pal::Value();
}
std::uint64_t ZNPVortaPlayerPictureComponent::gravity() const {
  auto adapter = this->adapter();
  // The mapping runs before the cast to unsigned, so a negative engine value becomes 0 instead of
  // a huge number.
  return adapter ? static_cast<std::uint64_t>(playerGravityForVideoGravity(adapter->videoGravity())) : 0;
}
bool ZNPVortaPlayerPictureComponent::picturePerformanceEnhanced() const {
  auto adapter = this->adapter();
  return adapter && adapter->picturePerformanceEnhanced();
}

// ---- Actions ----

void ZNPVortaPlayerPictureComponent::compareAndReport(const pal::Ref<ZNPPlayerAction>& action,
                                                      Getter getter,
                                                      Setter setter,
                                                      const char* key) {
  // The getter, setter and key must belong to the same setting, because the value read back
  // through the getter decides whether a message goes out under the key.
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const std::int64_t value = action->payload().intValue();
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  // An unchanged value skips the setter and the property message, but the action still gets both
  // its phases.
  if (adapter && value != (this->*getter)()) {
    ((*adapter).*setter)(value);
    // The value is read again because the engine may not take it as given. If 50 is asked for and
    // the getter then returns 30, no property message claims 50.
    if ((this->*getter)() == value) {
      player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(key, value));
    }
  }
  player->announceAction(action, 1, action->payload());
}

void ZNPVortaPlayerPictureComponent::updateBrightnessWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  compareAndReport(action, &ZNPVortaPlayerPictureComponent::brightness, &MZRVortaPlayerAdapter::setBrightness,
                   ZNPPlayerPictureBrightnessPropertyKey);
}
void ZNPVortaPlayerPictureComponent::updateContrastWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  compareAndReport(action, &ZNPVortaPlayerPictureComponent::contrast, &MZRVortaPlayerAdapter::setContrast,
                   ZNPPlayerPictureContrastPropertyKey);
}
void ZNPVortaPlayerPictureComponent::updateSaturationWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  compareAndReport(action, &ZNPVortaPlayerPictureComponent::saturation, &MZRVortaPlayerAdapter::setSaturation,
                   ZNPPlayerPictureSaturationPropertyKey);
}
void ZNPVortaPlayerPictureComponent::updateHueWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  compareAndReport(action, &ZNPVortaPlayerPictureComponent::hue, &MZRVortaPlayerAdapter::setHue,
                   ZNPPlayerPictureHuePropertyKey);
}

void ZNPVortaPlayerPictureComponent::updateMatrixWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  if (auto adapter = player->playerAdapter()) {
    const pal::Value& payload = action->payload();
    // A payload that is not a number clears the matrix. The value is set without a comparison, and
    // no property message follows.
    adapter->setMatrixValue(payload.isNumber()
                                ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(payload.intValue()))
                                : std::nullopt);
  }
  player->announceAction(action, 1, action->payload());
}

void ZNPVortaPlayerPictureComponent::resizeWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0, action->payload());
  if (auto adapter = player->playerAdapter()) {
    // A payload of 9 reaches the engine as gravity 0.
    adapter->setVideoGravity(videoGravityForPlayerGravity(action->payload().intValue()));
  }
  player->announceAction(action, 1, action->payload());
}

void ZNPVortaPlayerPictureComponent::enhanceWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const bool flag = action->payload().boolValue();
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  // The && keeps a missing adapter from being called and counts it as a refusal.
  const bool accepted = adapter && adapter->enhancePicturePerformance(flag, true);
  // A refusal reports the real state: asking for true without an adapter announces false.
  player->announceAction(action, 1, accepted ? action->payload() : pal::Value(picturePerformanceEnhanced()));
}

// The operations take no value, so both phases go out without a payload. The member pointer lets
// four actions share one sequence.
void ZNPVortaPlayerPictureComponent::step(const pal::Ref<ZNPPlayerAction>& action,
                                          bool (MZRVortaPlayerAdapter::*operation)()) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  player->announceAction(action, 0);
  if (auto adapter = player->playerAdapter()) {
    ((*adapter).*operation)();
  }
  player->announceAction(action, 1);
}

void ZNPVortaPlayerPictureComponent::clockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  step(action, &MZRVortaPlayerAdapter::clockwiseRotate);
}
void ZNPVortaPlayerPictureComponent::antiClockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  // The adapter's method begins with a capital A, unlike its siblings.
  step(action, &MZRVortaPlayerAdapter::AntiClockwiseRotate);
}
void ZNPVortaPlayerPictureComponent::verticalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  step(action, &MZRVortaPlayerAdapter::verticalFlip);
}
void ZNPVortaPlayerPictureComponent::horizontalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  step(action, &MZRVortaPlayerAdapter::horizontalFlip);
}
void ZNPVortaPlayerPictureComponent::rotateWithAction(const pal::Ref<ZNPPlayerAction>&) {}
void ZNPVortaPlayerPictureComponent::flipWithAction(const pal::Ref<ZNPPlayerAction>&) {}
