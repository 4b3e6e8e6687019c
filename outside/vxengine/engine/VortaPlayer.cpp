/*
 * Forwards the host's player calls to one PlayerCore, which does the work and holds the playback
 * state. Volume is the exception, set and read here directly on libmpv through withMpv. GetService
 * hands out further objects over the same core, so a setting made through a service acts on this
 * player.
 */
#include "outside/vxengine/engine/VortaPlayer.h"

#include <mpv/client.h>

#include <cmath>

#include "outside/vxengine/engine/AudioStreamService.h"
#include "outside/vxengine/engine/ChangeFormatService.h"
#include "outside/vxengine/engine/PlayerCore.h"
#include "outside/vxengine/engine/PlayerSettingsService.h"
#include "outside/vxengine/engine/SubtitleService.h"

namespace vxengine {

VortaPlayer::VortaPlayer() : core_(std::make_shared<PlayerCore>()) {}

// Services may still hold the core, so dropping this reference alone would not end playback; the
// explicit shutdown does. It may follow an Uninitialize that already shut the core down, so
// shutdown has to bear a second call.
VortaPlayer::~VortaPlayer() {
  core_->shutdown();
}

MZC::HRESULT VortaPlayer::SetEventHandler(MZPlayer::ICoreEventHandler* handler) {
  return core_->setEventHandler(handler, false);
}

MZC::HRESULT VortaPlayer::Initialize(pal::VideoView* view, std::int32_t, std::int32_t) {
  return core_->initialize(view);
}

MZC::HRESULT VortaPlayer::Uninitialize() {
  return core_->shutdown();
}

std::int32_t VortaPlayer::GetStatus() {
  return core_->status();
}

MZC::HRESULT VortaPlayer::GetDuration(std::int64_t* milliseconds) {
  return core_->duration(milliseconds);
}

MZC::HRESULT VortaPlayer::GetVideoSize(std::int32_t* width, std::int32_t* height) {
  return core_->videoSize(width, height);
}

MZC::HRESULT VortaPlayer::SetVolume(std::int32_t volume) {
  // Both ends are allowed: 0 and 1000 pass, -1 and 1001 are refused before libmpv is asked.
  if (volume < 0 || volume > 1000)
    return MZC::MZ_E_INVALIDARG;
  return core_->withMpv([volume](mpv_handle* mpv) {
    double value = volume;
    return mpv_set_property(mpv, "volume", MPV_FORMAT_DOUBLE, &value) < 0 ? MZC::MZ_E_FAIL : MZC::MZ_OK;
  });
}

MZC::HRESULT VortaPlayer::GetVolume(std::int32_t* volume) {
  if (!volume)
    return MZC::MZ_E_POINTER;
  return core_->withMpv([volume](mpv_handle* mpv) {
    double value = 0;
    if (mpv_get_property(mpv, "volume", MPV_FORMAT_DOUBLE, &value) < 0)
      return MZC::MZ_E_FAIL;
    *volume = static_cast<std::int32_t>(std::lround(value));
    return MZC::MZ_OK;
  });
}

// The video info argument is ignored, and nothing is written to it.
MZC::HRESULT VortaPlayer::Open(const char32_t* url, MZPlayer::IVideoInfo*) {
  return core_->open(url);
}

MZC::HRESULT VortaPlayer::Play() {
  return core_->play();
}

MZC::HRESULT VortaPlayer::Pause() {
  return core_->pause();
}

MZC::HRESULT VortaPlayer::Stop() {
  return core_->stop();
}

MZC::HRESULT VortaPlayer::Seek(std::int64_t milliseconds, std::int32_t mode) {
  return core_->seek(milliseconds, mode);
}

MZC::HRESULT VortaPlayer::GetService(const MZC::GUID& serviceId, const MZC::GUID& iid, void** out) {
  if (!out)
    return MZC::MZ_E_POINTER;
  *out = nullptr;
  if (!(serviceId == MZPlayer::PLAYER_CTRL_SERVICE))
    return MZC::MZ_E_INVALIDARG;
  // An empty task serves as a probe: if the core cannot run it, its failure code is returned and
  // no service is made.
  const MZC::HRESULT alive = core_->withMpv([](mpv_handle*) { return MZC::MZ_OK; });
  if (MZC::MZ_FAILED(alive))
    return alive;
  // A new service object is made on each successful call, and the caller must release it. An
  // unknown interface id leaves the out pointer null, as it was cleared above.
  MZC::MAC::IUnknown* service = nullptr;
  if (iid == MZPlayer::IID_IPlayerSettings)
    service = makeCom<PlayerSettingsService>(core_);
  else if (iid == MZPlayer::IID_ISubtitle)
    service = makeCom<SubtitleService>(core_);
  else if (iid == MZPlayer::IID_IPlayerChangeFormat)
    service = makeCom<ChangeFormatService>(core_);
  else if (iid == MZPlayer::IID_IPlayerChangeAudioSteam)
    service = makeCom<AudioStreamService>(core_);
  else
    return MZC::MZ_E_NOINTERFACE;
  *out = service;
  return MZC::MZ_OK;
}

MZC::HRESULT VortaPlayer::CreateMediaInfo(MZPlayer::IMediaInfo** out) {
  return core_->createMediaInfo(out);
}

std::int64_t VortaPlayer::Capture(std::int32_t kind,
                                  std::int32_t width,
                                  std::int32_t height,
                                  std::int32_t flags) {
  return core_->capture(kind, width, height, flags);
}

}  // namespace vxengine
