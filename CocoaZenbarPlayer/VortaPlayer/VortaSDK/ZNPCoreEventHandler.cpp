#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPCoreEventHandler.h"

#include <cassert>
#include <cstdlib>
#include <utility>

namespace MZPlayer {

HRESULT ZNPCoreEventHandler::QueryInterface(const GUID& iid, void** out) {
  if (out == nullptr) {
    return MZC::MZ_E_POINTER;
  }
  if (iid == MZC::MAC::IID_IUnknown || iid == IID_ICoreEventHandler) {
    *out = static_cast<ICoreEventHandler*>(this);
    AddRef();
    return MZC::MZ_OK;
  }
  *out = nullptr;
  return MZC::MZ_E_NOINTERFACE;
}

std::uint32_t ZNPCoreEventHandler::AddRef() {
  return static_cast<std::uint32_t>(refCount_.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::uint32_t ZNPCoreEventHandler::Release() {
  const std::int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count < 0) {
    // A release without a matching reference is a programming error of the caller.
    assert(count >= 0 && "count >= 0");
    std::abort();
  }
  if (count == 0) {
    delete this;
  }
  return static_cast<std::uint32_t>(count);
}

void ZNPCoreEventHandler::HandleEvent(ICoreEvent* event) {
  Handler handler;
  {
    std::lock_guard lock(handlerMutex_);
    handler = handler_;
  }
  if (handler) {
    handler(event);
  }
}

void ZNPCoreEventHandler::setHandler(Handler handler) {
  Handler old;
  {
    std::lock_guard lock(handlerMutex_);
    old = std::exchange(handler_, std::move(handler));
  }
}

}  // namespace MZPlayer
