#pragma once
// MZPlayer::Helper::AsyncCallbackBase: reference counting and QueryInterface for a host's
// IAsyncCallback; the callback deletes itself when its last reference is released.

#include <atomic>
#include <cstdint>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace MZPlayer::Helper {

class AsyncCallbackBase : public IAsyncCallback {
 public:
  MZC::HRESULT QueryInterface(const MZC::GUID& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

 protected:
  AsyncCallbackBase() = default;
  ~AsyncCallbackBase() override = default;

 private:
  std::atomic<std::int64_t> refs_{1};
};

}  // namespace MZPlayer::Helper
