#pragma once
// MZPlayer::ZNPCoreEventHandler: the reference-counted event handler the engine adapter hands to the engine
// player and its subtitle service; each event goes to the installed callable on the engine's thread.

#include <functional>
#include <mutex>

#include "outside/vxengine/ComObject.h"

namespace MZPlayer {

class ZNPCoreEventHandler final : public vxengine::ComObject<ICoreEventHandler> {
 public:
  using Handler = std::function<void(ICoreEvent* event)>;

  // Starts with one reference, the creator's.
  ZNPCoreEventHandler() = default;
  ZNPCoreEventHandler(const ZNPCoreEventHandler&) = delete;
  ZNPCoreEventHandler& operator=(const ZNPCoreEventHandler&) = delete;

  // Calls the callable, if one is set, synchronously on the calling thread.
  void HandleEvent(ICoreEvent* event) override;

  // Replaces the callable; safe while events arrive (an event already running finishes with the old one).
  void setHandler(Handler handler);

 private:
  ~ZNPCoreEventHandler() override = default;

  std::mutex handlerMutex_;
  Handler handler_;
};

}  // namespace MZPlayer
