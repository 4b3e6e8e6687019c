#pragma once
// ZNPVortaPlayerVolumeComponent: the engine-bound volume and mute. The volume is the adapter's factor times
// 100; targets are clamped to 0..1000.

#include "CocoaZenbarPlayer/Components/ZNPPlayerVolumeComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerVolumeComponent : public ZNPPlayerVolumeComponent {
 public:
  ZNPVortaPlayerVolumeComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void updateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void mutedWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  double volume() const override;
  bool hasMuted() const override;
  ZNPPlayerVolumeRange volumeRange() const override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
};
