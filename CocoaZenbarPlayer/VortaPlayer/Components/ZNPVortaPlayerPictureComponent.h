/*
 * Declares the picture component that the player's component registry creates for the Vorta
 * engine. Actions come in through the overrides and reach the engine through two private helpers,
 * one for settings with a value and one for operations without. The getters serve outside callers
 * and also the value helper, which compares before and after a change.
 */
#pragma once
// ZNPVortaPlayerPictureComponent: the engine-bound picture settings: colours, matrix, gravity, enhancement,
// rotation and flips.

#include <cstdint>

#include "CocoaZenbarPlayer/Components/ZNPPlayerPictureComponent.h"

class ZNPVortaPlayer;
// A forward declaration is enough for the references and member pointers below; code that calls
// the adapter needs its full definition.
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerPictureComponent : public ZNPPlayerPictureComponent {
 public:
  ZNPVortaPlayerPictureComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void updateBrightnessWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void updateContrastWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void updateSaturationWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void updateHueWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void updateMatrixWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void enhanceWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void resizeWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void clockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void antiClockwiseRotateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void verticalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void horizontalFlipWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  // No action leads here; they do nothing.
  void rotateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void flipWithAction(const pal::Ref<ZNPPlayerAction>& action) override;

  std::int64_t brightness() const override;
  std::int64_t contrast() const override;
  std::int64_t saturation() const override;
  std::int64_t hue() const override;
  // Empty when no matrix is set or no adapter exists, otherwise a number.
  pal::Value matrix() const override;
  std::uint64_t gravity() const override;
  bool picturePerformanceEnhanced() const override;

  // Gravity 1..5 passes unchanged in both directions; anything else becomes 0.
  static std::int64_t videoGravityForPlayerGravity(std::int64_t gravity);
  // Also turns negative engine values into 0, which gravity() relies on for its unsigned result.
  static std::int64_t playerGravityForVideoGravity(std::int64_t gravity);

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
  using Getter = std::int64_t (ZNPVortaPlayerPictureComponent::*)() const;
  using Setter = void (MZRVortaPlayerAdapter::*)(std::int64_t);
  // Sets a value only if it differs from the current one and reports the property only if it reads
  // back equal.
  void compareAndReport(const pal::Ref<ZNPPlayerAction>& action,
                        Getter getter,
                        Setter setter,
                        const char* key);
  // Runs one adapter operation between phase 0 and phase 1.
  void step(const pal::Ref<ZNPPlayerAction>& action, bool (MZRVortaPlayerAdapter::*operation)());
};
