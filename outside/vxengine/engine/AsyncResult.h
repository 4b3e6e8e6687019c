#pragma once
// vxengine::AsyncResult: the outcome of one media-info query, handed to the host's callback.

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/ComObject.h"

namespace vxengine {

class AsyncResult : public ComObject<MZPlayer::IAsyncResult> {
 public:
  AsyncResult(void* state, MZC::HRESULT status, MZC::ComPtr<MZPlayer::IMediaInfo> info)
      : state_(state), status_(status), info_(std::move(info)) {}

  void* GetState() override { return state_; }
  MZC::HRESULT GetStatus() override { return status_; }
  const MZC::ComPtr<MZPlayer::IMediaInfo>& mediaInfo() const { return info_; }

 private:
  void* state_;
  MZC::HRESULT status_;
  MZC::ComPtr<MZPlayer::IMediaInfo> info_;
};

}  // namespace vxengine
