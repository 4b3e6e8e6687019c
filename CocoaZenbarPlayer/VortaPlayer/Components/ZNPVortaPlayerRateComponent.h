/*
 * Declares the rate component, whose update goes through the adapter and whose getter reads the
 * engine's rate back.
 */
#pragma once
// ZNPVortaPlayerRateComponent: the engine-bound playback rate (0.0 to 2.0).

#include "CocoaZenbarPlayer/Components/ZNPPlayerRateComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerRateComponent : public ZNPPlayerRateComponent {
 public:
  ZNPVortaPlayerRateComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void updateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  // Returns 0.0 when no adapter exists, the same value as an engine rate of zero.
  double rate() const override;
  ZNPPlayerRateRange validRateRange() const override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
};
