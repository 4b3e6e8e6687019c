#pragma once
// ZNPVortaPlayerScreenshotComponent: the engine-bound screenshot; the did-message carries the captured
// picture, or no body when none came.

#include "CocoaZenbarPlayer/Components/ZNPPlayerScreenshotComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerScreenshotComponent : public ZNPPlayerScreenshotComponent {
 public:
  ZNPVortaPlayerScreenshotComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void screenshotWithAction(const pal::Ref<ZNPPlayerAction>& action) override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
};
