/*
 * Accepts a change to the format "source" and passes it to the player core as an event.
 */
#include "outside/vxengine/engine/ChangeFormatService.h"

#include <string>

#include "outside/vxengine/engine/PlayerCore.h"

namespace vxengine {

MZC::HRESULT ChangeFormatService::ChangeFormat(const char32_t* format, std::int32_t) {
  if (!format)
    return MZC::MZ_E_POINTER;
  if (std::u32string_view(format) != U"source")
    return MZC::MZ_E_INVALIDARG;
  // An empty call that only asks whether the core can be used; on failure nothing is posted.
  const MZC::HRESULT hr = core_->withMpv([](mpv_handle*) { return MZC::MZ_OK; });
  if (MZC::MZ_FAILED(hr))
    return hr;
  core_->postFormatChange(format);
  return MZC::MZ_OK;
}

}  // namespace vxengine
