#pragma once
// MZPlayer::ZNPCoreEventHandler: the reference-counted event handler the engine adapter hands to the engine
// player and its subtitle service; each event goes to the installed callable on the engine's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace MZPlayer {

class ZNPCoreEventHandler final : public ICoreEventHandler {
 public:
  using Handler = std::function<void(ICoreEvent* event)>;

  // Starts with one reference, the creator's.
  ZNPCoreEventHandler() = default;
  ZNPCoreEventHandler(const ZNPCoreEventHandler&) = delete;
  ZNPCoreEventHandler& operator=(const ZNPCoreEventHandler&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  // Calls the callable, if one is set, synchronously on the calling thread.
  void HandleEvent(ICoreEvent* event) override;

  // Replaces the callable; safe while events arrive (an event already running finishes with the old one).
  void setHandler(Handler handler);

 private:
  ~ZNPCoreEventHandler() override = default;

  std::atomic<std::int32_t> refCount_{1};
  std::mutex handlerMutex_;
  Handler handler_;
};

}  // namespace MZPlayer
