#pragma once
// vxengine::ChangeFormatService: definition changes. Local media has one format, "source".

#include <memory>

#include "outside/vxengine/ComObject.h"

namespace vxengine {

class PlayerCore;

class ChangeFormatService : public ComObject<MZPlayer::IPlayerChangeFormat> {
 public:
  explicit ChangeFormatService(std::shared_ptr<PlayerCore> core) : core_(std::move(core)) {}

  MZC::HRESULT ChangeFormat(const char32_t* format, std::int32_t flags) override;

 private:
  std::shared_ptr<PlayerCore> core_;
};

}  // namespace vxengine
