#pragma once
// vxengine::SubtitleService: the subtitle streams inside the media and external subtitle files of one
// player, bound to the host's tokens, with the shown subtitle and its time offsets.

#include <memory>
#include <string>
#include <vector>

#include "outside/vxengine/ComObject.h"

namespace vxengine {

class PlayerCore;

class SubtitleService : public ComObject<MZPlayer::ISubtitle> {
 public:
  explicit SubtitleService(std::shared_ptr<PlayerCore> core) : core_(std::move(core)) {}

  MZC::HRESULT SetEventHandler(MZPlayer::ICoreEventHandler* handler) override;
  MZC::HRESULT LoadInternalSubtitles(const char32_t* url) override;
  std::int32_t GetSubtitleCount() override;
  MZC::HRESULT GetSubtitleInfo(std::int32_t index,
                               const char32_t** description,
                               const char32_t** identifier) override;
  MZC::HRESULT AddSubtitle(const char32_t* pathOrIdentifier, std::int64_t token) override;
  MZC::HRESULT EnableSubtitle(std::int64_t token) override;
  MZC::HRESULT DisableSubtitle() override;
  MZC::HRESULT SetMainOffset(std::int32_t milliseconds) override;
  MZC::HRESULT SetMinorOffset(std::int32_t milliseconds) override;
  MZC::HRESULT GetMainSubtitle(std::int64_t* token) override;
  MZC::HRESULT GetMainOffset(std::int32_t* milliseconds) override;

 private:
  MZC::HRESULT addExternal(const std::string& path, std::int64_t token);
  MZC::HRESULT setDelay(const char* property, std::int32_t milliseconds);

  std::shared_ptr<PlayerCore> core_;
  std::u32string description_;
  std::u32string identifier_;
};

}  // namespace vxengine
