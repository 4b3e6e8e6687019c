#pragma once
// ZNPVortaPlayerStatusComponent: the engine-bound status. The status is read live from the adapter and mapped
// to the player's values (-100 while the adapter holds an error); each status event becomes a property
// message.

#include <cstdint>
#include <mutex>
#include <optional>

#include "CocoaZenbarPlayer/Components/ZNPPlayerStatusComponent.h"

class ZNPVortaPlayer;
class MZRVortaPlayerAdapter;

class ZNPVortaPlayerStatusComponent : public ZNPPlayerStatusComponent {
 public:
  ZNPVortaPlayerStatusComponent() = default;
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  std::int64_t status() const override;
  bool playDidComplete() const override;
  void handlerEventMessage(const pal::Ref<ZNPPlayerEventMessage>& message) override;

 private:
  pal::Ref<MZRVortaPlayerAdapter> adapter() const;
  std::mutex mutex_;
  std::optional<std::int64_t> lastReportedStatus_;
};
