#pragma once
// ZNPPlayerRateComponent: the abstract rate component (rate action; rate and validRateRange properties).
// A write of rate becomes the rate action; the valid range cannot be written.

#include "CocoaZenbarPlayer/Core/ZNPPlayerRateRange.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerRateComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerRateComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void updateWithAction(const pal::Ref<ZNPPlayerAction>& action);

  virtual double rate() const;
  virtual ZNPPlayerRateRange validRateRange() const;
  void setRate(double rate);

  void setValueForPropertyKey(const pal::Value& value, std::string_view key) override;
  pal::Value valueForKey(std::string_view key) const override;
};
