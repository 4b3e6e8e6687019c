/*
 * Declares a component with one overridable hook and no state, where handleAction is the way in
 * and a subclass's screenshotWithAction does the work.
 */
#pragma once
// ZNPPlayerScreenshotComponent: the abstract screenshot component (screenshot action; no property).

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerScreenshotComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerScreenshotComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void screenshotWithAction(const pal::Ref<ZNPPlayerAction>& action);
};
