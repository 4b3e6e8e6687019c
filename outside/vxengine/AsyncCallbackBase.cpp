/*
 * Reference counting and interface lookup for callback objects: a successful lookup hands out a
 * reference that the receiver must release, and the release that brings the count to zero deletes
 * the object.
 */
#include "outside/vxengine/AsyncCallbackBase.h"

namespace MZPlayer::Helper {

MZC::HRESULT AsyncCallbackBase::QueryInterface(const MZC::GUID& iid, void** out) {
  if (!out)
    return MZC::MZ_E_POINTER;
  // Both identifiers give the same IAsyncCallback pointer.
  if (iid == MZC::MAC::IID_IUnknown || iid == IID_IAsyncCallback) {
    *out = static_cast<IAsyncCallback*>(this);
    AddRef();
    return MZC::MZ_OK;
  }
  *out = nullptr;
  return MZC::MZ_E_NOINTERFACE;
}

std::uint32_t AsyncCallbackBase::AddRef() {
  return static_cast<std::uint32_t>(refs_.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::uint32_t AsyncCallbackBase::Release() {
  // Acquire-release order makes other threads' earlier work on the object visible before it is
  // deleted. The count is kept in a local because refs_ is gone after the delete.
  const std::int64_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return static_cast<std::uint32_t>(left);
}

}  // namespace MZPlayer::Helper
