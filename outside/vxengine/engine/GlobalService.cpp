#include "outside/vxengine/engine/GlobalService.h"

#include <malloc.h>

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/engine/AsyncResult.h"
#include "outside/vxengine/engine/EngineLog.h"
#include "outside/vxengine/engine/MediaInfoAttributes.h"
#include "outside/vxengine/engine/MediaInfoObject.h"
#include "outside/vxengine/engine/MediaProbe.h"
#include "outside/vxengine/engine/VortaPlayer.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/WidePath.h"

namespace vxengine {
namespace {

// Each media-info query allocates and frees a few megabytes (FFmpeg's probe buffer, a decoder with its
// frames). By default the C library hands the freed top of the worker's heap back to the kernel after
// every query and takes it again in the next one, page by page: about 550 page faults for a 720p file,
// 90 % of the query's time where a fault is expensive (under a hypervisor each costs tens of
// microseconds). Freed memory is kept up to the trim threshold instead, and blocks below the mmap
// threshold (frames up to 4K) come from the heap rather than from fresh mappings. These settings are
// process-wide; they bound what each heap keeps (its peak, at most 32 MiB of free space at its top).
void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

}  // namespace

GlobalService& GlobalService::shared() {
  static GlobalService service;
  return service;
}

GlobalService::GlobalService() {
  keepFreedMemory();
  worker_ = std::thread([this] { workerLoop(); });
}

GlobalService::~GlobalService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable())
    worker_.join();
}

MZC::HRESULT GlobalService::SetLogSink(MZPlayer::ILogSink* sink) {
  EngineLog::setSink(sink);
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::SetDeviceGUID(const char32_t* guid) {
  std::lock_guard lock(mutex_);
  deviceGuid_ = guid ? pal::utf8FromUtf32(guid) : std::string();
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::SetAppVersion(std::int32_t major,
                                          std::int32_t minor,
                                          std::int32_t patch,
                                          std::int32_t build) {
  if (major < 0 || minor < 0 || patch < 0 || build < 0)
    return MZC::MZ_E_INVALIDARG;
  std::lock_guard lock(mutex_);
  version_[0] = major;
  version_[1] = minor;
  version_[2] = patch;
  version_[3] = build;
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::OnLogout() {
  VX_LOG(MZPlayer::LOG_LEVEL_INFO, "no user is logged in");
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::CreatePlayer(std::int32_t kind, MZPlayer::IVortaPlayer** out) {
  if (!out)
    return MZC::MZ_E_POINTER;
  *out = nullptr;
  if (kind != 0)
    return MZC::MZ_E_INVALIDARG;
  *out = makeCom<VortaPlayer>();
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::CreateMediaInfoAttributes(MZPlayer::IMediaInfoAttributes** out) {
  if (!out)
    return MZC::MZ_E_POINTER;
  *out = makeCom<MediaInfoAttributes>();
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::BeginCreateMediaInfo(const char32_t* path,
                                                 MZPlayer::IMediaInfoAttributes* attributes,
                                                 MZPlayer::IAsyncCallback* callback,
                                                 void* state) {
  if (!path || !callback)
    return MZC::MZ_E_POINTER;
  MediaInfoOptions options;
  if (attributes) {
    auto* ours = dynamic_cast<MediaInfoAttributes*>(attributes);
    if (!ours)
      return MZC::MZ_E_INVALIDARG;
    options = ours->options();
  }
  std::string file = pal::bytesFromWidePath(path);
  callback->AddRef();
  auto held = std::make_shared<MZC::ComPtr<MZPlayer::IAsyncCallback>>(
      MZC::ComPtr<MZPlayer::IAsyncCallback>::adopt(callback));
  post([file = std::move(file), options, held, state] {
    const ThumbnailRequest request{options.capturePositionMs, options.captureWidth, options.captureHeight,
                                   options.captureFast};
    auto report = std::make_unique<MediaReport>();
    const ProbeFailure failure =
        MediaProbe::describe(file, options.infoFast, options.captureAsked ? &request : nullptr, *report);
    if (!failure.majorError && options.captureAsked && report->thumbnailFailure.majorError) {
      VX_LOG(MZPlayer::LOG_LEVEL_WARNING, "no thumbnail for " + file + " (" +
                                              std::to_string(report->thumbnailFailure.majorError) + "/" +
                                              std::to_string(report->thumbnailFailure.detail) + ")");
    }
    MZC::ComPtr<MZPlayer::IMediaInfo> object;
    if (failure.majorError) {
      VX_LOG(MZPlayer::LOG_LEVEL_WARNING, "media info of " + file +
                                              " failed: " + std::to_string(failure.majorError) + "/" +
                                              std::to_string(failure.detail));
    } else {
      object = MZC::ComPtr<MZPlayer::IMediaInfo>::adopt(makeCom<MediaInfoObject>(std::move(*report)));
    }
    auto result = MZC::ComPtr<MZPlayer::IAsyncResult>::adopt(
        makeCom<AsyncResult>(state, failure.majorError ? failure.majorError : MZC::MZ_OK, object));
    (*held)->Invoke(result.get());
  });
  return MZC::MZ_OK;
}

MZC::HRESULT GlobalService::EndCreateMediaInfo(MZPlayer::IAsyncResult* result, MZPlayer::IMediaInfo** out) {
  if (!result || !out)
    return MZC::MZ_E_POINTER;
  *out = nullptr;
  auto* ours = dynamic_cast<AsyncResult*>(result);
  if (!ours)
    return MZC::MZ_E_INVALIDARG;
  if (MZC::MZ_FAILED(ours->GetStatus()))
    return ours->GetStatus();
  if (!ours->mediaInfo())
    return MZC::MZ_E_FAIL;
  ours->mediaInfo()->AddRef();
  *out = ours->mediaInfo().get();
  return MZC::MZ_OK;
}

void GlobalService::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void GlobalService::workerLoop() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty())
        return;  // stopping with nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace vxengine
