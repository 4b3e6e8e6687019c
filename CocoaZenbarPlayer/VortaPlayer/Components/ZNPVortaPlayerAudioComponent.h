#pragma once
// ZNPVortaPlayerAudioComponent: the engine-bound audio-track choice.

#include "CocoaZenbarPlayer/Components/ZNPPlayerAudioComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerAudioComponent : public ZNPPlayerAudioComponent {
 public:
  ZNPVortaPlayerAudioComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void switchWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  // ZNPAudioTrackItem objects in the engine's order, each with its index as stream index.
  pal::Value audioTrackItems() const override;
  std::int64_t currentAudioTrackIndex() const override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
};
