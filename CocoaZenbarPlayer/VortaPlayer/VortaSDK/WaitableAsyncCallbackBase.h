#pragma once
// MZPlayer::Helper::WaitableAsyncCallbackBase: a completion callback that records the operation's result
// and sets an event, so the thread that began the operation can wait for it with a time limit.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/AsyncCallbackBase.h"
#include "outside/vxengine/ConditionEvent.h"

namespace MZPlayer::Helper {

class WaitableAsyncCallbackBase : public AsyncCallbackBase {
 public:
  // Called by the engine on its own thread: records OnInvoke's result, then sets the completion event.
  HRESULT Invoke(IAsyncResult* result) override;

  // 0 once invoked; MZ_E_PENDING when timeout milliseconds passed first (0xFFFFFFFF waits without limit);
  // MZ_E_ABORT when the second event was set first.
  HRESULT WaitForCompletion(std::uint32_t timeout,
                            const std::shared_ptr<MZC::CConditionEvent>& secondEvent = nullptr);
  // The recorded result; MZ_E_PENDING until Invoke has run.
  HRESULT result() const { return result_.load(std::memory_order_acquire); }

 protected:
  // Sets the caller's result variable, if any, to 0.
  explicit WaitableAsyncCallbackBase(HRESULT* callerResult);
  ~WaitableAsyncCallbackBase() override = default;

 private:
  std::shared_ptr<MZC::CConditionEvent> completion_ = std::make_shared<MZC::CConditionEvent>();
  std::atomic<HRESULT> result_{MZC::MZ_E_PENDING};
};

}  // namespace MZPlayer::Helper
