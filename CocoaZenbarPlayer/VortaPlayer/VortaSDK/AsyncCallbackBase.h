#pragma once
// MZPlayer::Helper::AsyncCallbackBase: a reference-counted engine completion callback whose Invoke hands
// the asynchronous result to OnInvoke.

#include <atomic>
#include <cstdint>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace MZPlayer::Helper {

class AsyncCallbackBase : public IAsyncCallback {
 public:
  AsyncCallbackBase(const AsyncCallbackBase&) = delete;
  AsyncCallbackBase& operator=(const AsyncCallbackBase&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  std::uint32_t AddRef() override;
  // Destroys the callback when the count reaches 0.
  std::uint32_t Release() override;

 protected:
  // Starts with one reference, the creator's.
  AsyncCallbackBase() = default;
  ~AsyncCallbackBase() override = default;

  // The result code of the finished operation.
  virtual HRESULT OnInvoke(IAsyncResult* result) = 0;

 private:
  std::atomic<std::int64_t> refCount_{1};
};

}  // namespace MZPlayer::Helper
