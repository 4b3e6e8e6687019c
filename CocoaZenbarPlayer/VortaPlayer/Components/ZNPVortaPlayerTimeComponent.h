#pragma once
// ZNPVortaPlayerTimeComponent: the engine-bound seek, duration and current time. While it belongs to a
// controller it turns the adapter's current-time changes into property messages, on the engine's thread.

#include <mutex>

#include "CocoaZenbarPlayer/Components/ZNPPlayerTimeComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerTimeComponent : public ZNPPlayerTimeComponent {
 public:
  ZNPVortaPlayerTimeComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  ~ZNPVortaPlayerTimeComponent() override;
  void seekWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  std::int64_t duration() const override;
  std::int64_t currentTime() const override;
  void willAddToPlayerController(const pal::Ref<ZNPPlayerController>& controller) override;
  void didAddToPlayerController(const pal::Ref<ZNPPlayerController>& controller) override;
  bool didObserve() const;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
  mutable std::mutex mutex_;
  pal::ObservationToken currentTimeObservation_;
};
