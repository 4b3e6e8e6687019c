/*
 * Declares the picture contract in three layers: virtual hooks that carry out actions, virtual
 * accessors that report the present values, and non-virtual setters that send actions. A setter's
 * value shows up in an accessor once the subclass's hook has recorded it, since this class has no
 * fields. The hooks and accessors have raising bodies instead of being pure virtual, so a subclass
 * may leave some out and still be constructed.
 */
#pragma once
// ZNPPlayerPictureComponent: the abstract picture component (colour values, transform, gravity, enhance,
// rotation and flips). Actions reach their hooks through one action map built once.

#include <cstdint>
#include <map>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerPictureComponent : public ZNPPlayerComponent {
 public:
  using Hook = void (ZNPPlayerPictureComponent::*)(const pal::Ref<ZNPPlayerAction>&);

  ZNPPlayerPictureComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  // Action type to hook, built on first use.
  static const std::map<std::string, Hook, std::less<>>& actionMap();

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  // An override takes its new value from the action, because the hook gets no other argument.
  virtual void updateBrightnessWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void updateContrastWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void updateSaturationWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void updateHueWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void updateMatrixWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void enhanceWithAction(const pal::Ref<ZNPPlayerAction>& action);
  // Pairs with setGravity and gravity, since the gravity action is mapped to this hook.
  virtual void resizeWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void clockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void antiClockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void verticalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void horizontalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action);
  // Declared hooks that no action type maps to.
  virtual void rotateWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void flipWithAction(const pal::Ref<ZNPPlayerAction>& action);

  // The subclass answers from its own state; the base version raises and offers no default.
  virtual std::int64_t brightness() const;
  virtual std::int64_t contrast() const;
  virtual std::int64_t saturation() const;
  virtual std::int64_t hue() const;
  // The picture transform value (a number).
  virtual pal::Value matrix() const;
  // Unsigned, unlike the colour values, and setGravity takes the same type.
  virtual std::uint64_t gravity() const;
  virtual bool picturePerformanceEnhanced() const;

  void setBrightness(std::int64_t value);
  void setContrast(std::int64_t value);
  void setSaturation(std::int64_t value);
  void setHue(std::int64_t value);
  void setMatrix(const pal::Value& matrix);
  void setGravity(std::uint64_t gravity);
  // Sends one action type for both states, with the flag as its value.
  void setPicturePerformanceEnhanced(bool enhanced);

  pal::Value valueForKey(std::string_view key) const override;
};
