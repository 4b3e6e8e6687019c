#pragma once
// CreateMediaInfoCallback: the waitable callback of one media-info query; when the engine invokes it, it
// collects the query's media-info object from the global service.

#include <mutex>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/WaitableAsyncCallbackBase.h"
#include "outside/vxengine/ComPtr.h"

class CreateMediaInfoCallback final : public MZPlayer::Helper::WaitableAsyncCallbackBase {
 public:
  // One reference, the caller's; release it with Release (or hand it to a ComPtr).
  static CreateMediaInfoCallback* make(MZPlayer::IGlobalService* service,
                                       MZC::HRESULT* callerResult = nullptr);

  // The media-info object of a finished query (a new reference), or null.
  // Hands over the delivered media info (null before the answer or when taken already). The engine may
  // release this callback a little after the waiter woke, so the callback keeps no reference of its own.
  MZC::ComPtr<MZPlayer::IMediaInfo> takeMediaInfo();

 protected:
  MZC::HRESULT OnInvoke(MZPlayer::IAsyncResult* result) override;

 private:
  CreateMediaInfoCallback(MZPlayer::IGlobalService* service, MZC::HRESULT* callerResult);
  ~CreateMediaInfoCallback() override = default;

  MZPlayer::IGlobalService* const service_;  // not owned; lives for the process
  mutable std::mutex mutex_;
  MZC::ComPtr<MZPlayer::IMediaInfo> mediaInfo_;
};
