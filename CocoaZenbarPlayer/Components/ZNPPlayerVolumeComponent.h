#pragma once
// ZNPPlayerVolumeComponent: the abstract volume component (volume and mute actions; volume, volumeRange
// and muted properties). Writes of volume and muted become actions.

#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerVolumeComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerVolumeComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  bool handleAction(const pal::Ref<ZNPPlayerAction>& action) override;
  virtual void updateWithAction(const pal::Ref<ZNPPlayerAction>& action);
  virtual void mutedWithAction(const pal::Ref<ZNPPlayerAction>& action);

  virtual double volume() const;
  // The getter of the property "muted".
  virtual bool hasMuted() const;
  // {0, 100, 100} here.
  virtual ZNPPlayerVolumeRange volumeRange() const;

  void setVolume(double volume);
  void setMuted(bool muted);

  // The volume and muted keys send their action with the value unchanged.
  void setValueForPropertyKey(const pal::Value& value, std::string_view key) override;
  // The muted key answers hasMuted.
  pal::Value valueForPropertyKey(std::string_view key) const override;
  pal::Value valueForKey(std::string_view key) const override;
};
