/*
 * Couples an asynchronous callback with an event, so that a thread can block until the callback
 * has run and then read its outcome.
 */
#include "outside/vxengine/WaitableAsyncCallbackBase.h"

#include <cstdio>
#include <cstdlib>

#include "outside/vxengine/VXCommon.h"

namespace MZPlayer::Helper {

WaitableAsyncCallbackBase::WaitableAsyncCallbackBase(MZC::HRESULT* callerResult) {
  if (callerResult)
    *callerResult = MZC::MZ_OK;
}

MZC::HRESULT WaitableAsyncCallbackBase::Invoke(IAsyncResult* result) {
  // Stored before the event is set, so a thread woken by the event finds the answer of OnInvoke
  // and not the initial MZ_E_PENDING.
  result_ = OnInvoke(result);
  completion_->SetEvent();
  return MZC::MZ_OK;
}

MZC::HRESULT WaitableAsyncCallbackBase::WaitForCompletion(
    std::uint32_t timeout,
    const std::shared_ptr<MZC::CConditionEvent>& second) {
  std::uint32_t answer;
  if (second) {
    // The lowest set index wins, so with both events set the call reports completion, not
    // MZ_E_ABORT.
    const std::shared_ptr<MZC::CConditionEvent> events[] = {completion_, second};
    answer = WaitForMultipleEvent(events, 2, timeout);
  } else {
    answer = WaitForSingleEvent(completion_, timeout);
  }
  if (answer == 0)
    return MZC::MZ_OK;
  if (answer == MZ_WAIT_TIMEOUT)
    return MZC::MZ_E_PENDING;
  if (answer >= MAXIMUM_WAIT_OBJECTS) {
    std::fputs("assertion failed: nWaitResult == -1 || nWaitResult < MAXIMUM_WAIT_OBJECTS\n", stderr);
    std::abort();
  }
  return MZC::MZ_E_ABORT;
}

}  // namespace MZPlayer::Helper
