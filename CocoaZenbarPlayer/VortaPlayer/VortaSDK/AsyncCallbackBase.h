#pragma once
// MZPlayer::Helper::AsyncCallbackBase: a reference-counted engine completion callback whose Invoke hands
// the asynchronous result to OnInvoke.

#include "outside/vxengine/ComObject.h"

namespace MZPlayer::Helper {

class AsyncCallbackBase : public vxengine::ComObject<IAsyncCallback> {
 public:
  AsyncCallbackBase(const AsyncCallbackBase&) = delete;
  AsyncCallbackBase& operator=(const AsyncCallbackBase&) = delete;

 protected:
  // Starts with one reference, the creator's.
  AsyncCallbackBase() = default;
  ~AsyncCallbackBase() override = default;

  // The result code of the finished operation.
  virtual HRESULT OnInvoke(IAsyncResult* result) = 0;
};

}  // namespace MZPlayer::Helper
