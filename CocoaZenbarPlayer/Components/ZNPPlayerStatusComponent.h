#pragma once
// ZNPPlayerStatusComponent: the abstract status component (no action; status, playDidComplete, isActive
// and isRunning properties). Status values: -100 error, -1 idle, 0 opening, 1 opened, 2 prepared,
// 3 playing, 4 paused, -1000 stopped.

#include <cstdint>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

class ZNPPlayerStatusComponent : public ZNPPlayerComponent {
 public:
  ZNPPlayerStatusComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  virtual std::int64_t status() const;
  virtual bool playDidComplete() const;
  // YES unless the status is -1 (idle) or -1000 (stopped).
  bool isActive() const;
  // YES for the statuses 1 to 4 (opened to paused).
  bool isRunning() const;

  pal::Value valueForKey(std::string_view key) const override;
};
