#pragma once
// MZPlayer::Helper::WaitableAsyncCallbackBase: an async callback a host can wait on. Invoke stores what
// OnInvoke answers and then sets the completion event; WaitForCompletion waits for that event.

#include <atomic>
#include <cstdint>
#include <memory>

#include "outside/vxengine/AsyncCallbackBase.h"
#include "outside/vxengine/ConditionEvent.h"

namespace MZPlayer::Helper {

class WaitableAsyncCallbackBase : public AsyncCallbackBase {
 public:
  MZC::HRESULT Invoke(IAsyncResult* result) final;

  // 0 once invoked; MZ_E_PENDING when timeout (milliseconds, 0xFFFFFFFF = no limit) passed first;
  // MZ_E_ABORT when the second event was set first.
  MZC::HRESULT WaitForCompletion(std::uint32_t timeout,
                                 const std::shared_ptr<MZC::CConditionEvent>& second = nullptr);
  // What OnInvoke answered; MZ_E_PENDING until then.
  MZC::HRESULT Result() const { return result_.load(); }
  const std::shared_ptr<MZC::CConditionEvent>& CompletionEvent() const { return completion_; }

 protected:
  // Sets *callerResult (when given) to 0.
  explicit WaitableAsyncCallbackBase(MZC::HRESULT* callerResult = nullptr);
  ~WaitableAsyncCallbackBase() override = default;
  virtual MZC::HRESULT OnInvoke(IAsyncResult* result) = 0;

 private:
  std::shared_ptr<MZC::CConditionEvent> completion_ = std::make_shared<MZC::CConditionEvent>();
  std::atomic<MZC::HRESULT> result_{MZC::MZ_E_PENDING};
};

}  // namespace MZPlayer::Helper
