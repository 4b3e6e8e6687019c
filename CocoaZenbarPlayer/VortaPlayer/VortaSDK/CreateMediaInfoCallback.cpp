/*
 * Collects the media-info object when the engine completes a query and holds it until the waiting
 * side takes it. The engine's thread stores and the waiter removes, so both go through mutex_.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/CreateMediaInfoCallback.h"

CreateMediaInfoCallback::CreateMediaInfoCallback(MZPlayer::IGlobalService* service,
                                                 MZC::HRESULT* callerResult)
    : WaitableAsyncCallbackBase(callerResult), service_(service) {}

CreateMediaInfoCallback* CreateMediaInfoCallback::make(MZPlayer::IGlobalService* service,
                                                       MZC::HRESULT* callerResult) {
  return new CreateMediaInfoCallback(service, callerResult);
}

MZC::HRESULT CreateMediaInfoCallback::OnInvoke(MZPlayer::IAsyncResult* result) {
  if (service_ == nullptr) {
    return MZC::MZ_E_UNEXPECTED;
  }
  MZC::ComPtr<MZPlayer::IMediaInfo> delivered;
  const MZC::HRESULT code = service_->EndCreateMediaInfo(result, delivered.put());
  // Locked after EndCreateMediaInfo, so a concurrent takeMediaInfo never waits for the engine
  // call.
  std::lock_guard lock(mutex_);
  mediaInfo_ = std::move(delivered);
  return code;
}

MZC::ComPtr<MZPlayer::IMediaInfo> CreateMediaInfoCallback::takeMediaInfo() {
  std::lock_guard lock(mutex_);
  return std::move(mediaInfo_);
}
