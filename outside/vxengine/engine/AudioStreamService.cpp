/*
 * Lists, describes and switches the audio tracks of the open media through libmpv. Callers name a
 * track by its position in the list, while libmpv names it by id, so the methods translate between
 * the two. The list is read afresh on each call, and an index is only as good as the list it was
 * taken from.
 */
#include "outside/vxengine/engine/AudioStreamService.h"

#include <mpv/client.h>

#include "outside/vxengine/engine/MpvTracks.h"
#include "outside/vxengine/engine/PlayerCore.h"
#include "pal/foundation/StringUtils.h"

namespace vxengine {

MZC::HRESULT AudioStreamService::GetAudioStreamCount(std::int32_t* count) {
  if (!count)
    return MZC::MZ_E_POINTER;
  return core_->withMpv([count](mpv_handle* mpv) {
    *count = static_cast<std::int32_t>(MpvTracks::read(mpv, "audio").size());
    return MZC::MZ_OK;
  });
}

MZC::HRESULT AudioStreamService::GetAudioStreamDescription(std::int32_t index, const char32_t** description) {
  if (!description)
    return MZC::MZ_E_POINTER;
  *description = nullptr;
  return core_->withMpv([&](mpv_handle* mpv) {
    const auto tracks = MpvTracks::read(mpv, "audio");
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size())
      return MZC::MZ_E_INVALIDARG;
    // The member owns the text handed out, so the pointer holds until the next successful call
    // replaces it or the service is destroyed.
    description_ = pal::utf32FromUtf8(MpvTracks::describe(tracks[index], true));
    *description = description_.c_str();
    return MZC::MZ_OK;
  });
}

MZC::HRESULT AudioStreamService::SetAudioStream(std::int32_t index) {
  return core_->withMpv([index](mpv_handle* mpv) {
    const auto tracks = MpvTracks::read(mpv, "audio");
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size())
      return MZC::MZ_E_INVALIDARG;
    // The property takes the track's id, not its position in the list.
    std::int64_t id = tracks[index].id;
    return mpv_set_property(mpv, "aid", MPV_FORMAT_INT64, &id) < 0 ? MZC::MZ_E_FAIL : MZC::MZ_OK;
  });
}

// Answers a position of 0 or more, -1 when no listed track is selected, or the negative result
// code when the core call fails.
std::int32_t AudioStreamService::GetCurrentAudioStream() {
  std::int32_t current = -1;
  const MZC::HRESULT hr = core_->withMpv([&current](mpv_handle* mpv) {
    std::int64_t aid = 0;
    if (mpv_get_property(mpv, "aid", MPV_FORMAT_INT64, &aid) < 0)
      return MZC::MZ_OK;  // "no" or "auto"
    const auto tracks = MpvTracks::read(mpv, "audio");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].id == aid)
        current = static_cast<std::int32_t>(i);
    }
    return MZC::MZ_OK;
  });
  return MZC::MZ_FAILED(hr) ? hr : current;
}

}  // namespace vxengine
