/*
 * Ties an engine callback to a waiting thread: Invoke stores the outcome and sets the event on
 * which WaitForCompletion blocks.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/WaitableAsyncCallbackBase.h"

#include <cassert>
#include <cstdlib>

#include "outside/vxengine/VXCommon.h"

namespace MZPlayer::Helper {

WaitableAsyncCallbackBase::WaitableAsyncCallbackBase(HRESULT* callerResult) {
  if (callerResult != nullptr) {
    *callerResult = 0;
  }
}

HRESULT WaitableAsyncCallbackBase::Invoke(IAsyncResult* result) {
  // Stored before the event is set, or a woken waiter could still read MZ_E_PENDING from result().
  result_.store(OnInvoke(result), std::memory_order_release);
  completion_->SetEvent();
  return MZC::MZ_OK;
}

HRESULT WaitableAsyncCallbackBase::WaitForCompletion(
    std::uint32_t timeout,
    const std::shared_ptr<MZC::CConditionEvent>& secondEvent) {
  std::uint32_t waitResult;
  if (secondEvent) {
    const std::shared_ptr<MZC::CConditionEvent> events[2] = {completion_, secondEvent};
    waitResult = WaitForMultipleEvent(events, 2, timeout);
  } else {
    waitResult = WaitForSingleEvent(completion_, timeout);
  }
  // 0 is the index of completion_, which must stay first in the array. MZ_OK says only that the
  // callback ran; result() tells how the operation went.
  if (waitResult == 0) {
    return MZC::MZ_OK;
  }
  if (waitResult == MZ_WAIT_TIMEOUT) {
    return MZC::MZ_E_PENDING;
  }
  if (waitResult >= MAXIMUM_WAIT_OBJECTS) {
    assert(false && "nWaitResult == -1 || nWaitResult < MAXIMUM_WAIT_OBJECTS");
    std::abort();
  }
  return MZC::MZ_E_ABORT;
}

}  // namespace MZPlayer::Helper
