#pragma once
// vxengine::VortaPlayer: the engine's player object; its commands go to a PlayerCore that it shares
// with the services it hands out. Releasing the last reference shuts the player down.

#include <memory>

#include "outside/vxengine/ComObject.h"

namespace vxengine {

class PlayerCore;

class VortaPlayer : public ComObject<MZPlayer::IVortaPlayer> {
 public:
  VortaPlayer();
  ~VortaPlayer() override;

  MZC::HRESULT SetEventHandler(MZPlayer::ICoreEventHandler* handler) override;
  MZC::HRESULT Initialize(pal::VideoView* view, std::int32_t reserved1, std::int32_t reserved2) override;
  MZC::HRESULT Uninitialize() override;
  std::int32_t GetStatus() override;
  MZC::HRESULT GetDuration(std::int64_t* milliseconds) override;
  MZC::HRESULT GetVideoSize(std::int32_t* width, std::int32_t* height) override;
  MZC::HRESULT SetVolume(std::int32_t volume) override;
  MZC::HRESULT Open(const char32_t* url, MZPlayer::IVideoInfo* info) override;
  MZC::HRESULT Play() override;
  MZC::HRESULT Pause() override;
  MZC::HRESULT Stop() override;
  MZC::HRESULT Seek(std::int64_t milliseconds, std::int32_t mode) override;
  MZC::HRESULT GetService(const MZC::GUID& serviceId, const MZC::GUID& iid, void** out) override;
  MZC::HRESULT CreateMediaInfo(MZPlayer::IMediaInfo** out) override;
  std::int64_t Capture(std::int32_t kind,
                       std::int32_t width,
                       std::int32_t height,
                       std::int32_t flags) override;
  MZC::HRESULT GetVolume(std::int32_t* volume) override;

  // The playback core, for the engine's own services and tests.
  const std::shared_ptr<PlayerCore>& core() const { return core_; }

 private:
  std::shared_ptr<PlayerCore> core_;
};

}  // namespace vxengine
