/*
 * Serves the host's subtitle calls for one player, with streams inside the media and files beside
 * it going through the same AddSubtitle. The host lists inner streams with GetSubtitleCount and
 * GetSubtitleInfo, hands the "internal:" identifier it got back to AddSubtitle together with a
 * token, and later names the subtitle by that token. Any other text is taken as a file path, which
 * addExternal checks before libmpv sees it. Work on libmpv goes through PlayerCore::withMpv, and
 * the token bookkeeping is left to the core.
 */
#include "outside/vxengine/engine/SubtitleService.h"

#include <mpv/client.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "outside/vxengine/engine/EngineLog.h"
#include "outside/vxengine/engine/MediaProbe.h"
#include "outside/vxengine/engine/MpvTracks.h"
#include "outside/vxengine/engine/PlayerCore.h"
#include "outside/vxengine/engine/SubtitleCodepage.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/WidePath.h"

namespace vxengine {
namespace {

constexpr std::string_view kInternalPrefix = "internal:";
constexpr const char* kSubtitleExtensions[] = {".srt", ".ass", ".ssa", ".vtt", ".sub", ".idx"};
constexpr std::uintmax_t kMaxSubtitleBytes = std::uintmax_t{64} << 20;

// Files added later also show up as "sub" tracks in libmpv, so they are dropped here. An index
// from the host counts this filtered list, not libmpv's own: with tracks 1, 2 (external) and 3,
// index 1 is track 3.
std::vector<MpvTrack> internalTracks(mpv_handle* mpv) {
  auto tracks = MpvTracks::read(mpv, "sub");
  std::erase_if(tracks, [](const MpvTrack& t) { return t.external; });
  return tracks;
}

// Enough of a subtitle file to tell its codepage.
std::string filePrefix(const std::string& path) {
  constexpr std::size_t kSample = 1 << 20;
  std::ifstream in(path, std::ios::binary);
  std::string bytes(kSample, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the sample ends the read early, and gcount tells how much arrived. A file
  // that could not be opened gives an empty string.
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Lower case lets "FILM.SRT" match the list of extensions; a path without an extension gives an
// empty string, which matches none.
std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

// The flag is what tells this call from VortaPlayer::SetEventHandler, which passes false to the
// same core method.
MZC::HRESULT SubtitleService::SetEventHandler(MZPlayer::ICoreEventHandler* handler) {
  return core_->setEventHandler(handler, true);
}

// The url is only tested for null; its text is not used, since the core works on the media it has.
MZC::HRESULT SubtitleService::LoadInternalSubtitles(const char32_t* url) {
  if (!url)
    return MZC::MZ_E_POINTER;
  return core_->requestInternalSubtitles();
}

std::int32_t SubtitleService::GetSubtitleCount() {
  std::int32_t count = 0;
  const MZC::HRESULT hr = core_->withMpv([&count](mpv_handle* mpv) {
    count = static_cast<std::int32_t>(internalTracks(mpv).size());
    return MZC::MZ_OK;
  });
  // Count and failure code share the return value, so a caller has to test for failure before
  // using it as a count.
  return MZC::MZ_FAILED(hr) ? hr : count;
}

MZC::HRESULT SubtitleService::GetSubtitleInfo(std::int32_t index,
                                              const char32_t** description,
                                              const char32_t** identifier) {
  if (!description || !identifier)
    return MZC::MZ_E_POINTER;
  *description = *identifier = nullptr;
  return core_->withMpv([&](mpv_handle* mpv) {
    const auto tracks = internalTracks(mpv);
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size())
      return MZC::MZ_E_INVALIDARG;
    // The host gets pointers into these two members. They hold until the next successful call on
    // this same service object or until the object goes away, so the host must copy the texts to
    // keep them.
    description_ = pal::utf32FromUtf8(MpvTracks::describe(tracks[index], false));
    identifier_ = pal::utf32FromUtf8(std::string(kInternalPrefix) + std::to_string(tracks[index].id));
    *description = description_.c_str();
    *identifier = identifier_.c_str();
    return MZC::MZ_OK;
  });
}

MZC::HRESULT SubtitleService::AddSubtitle(const char32_t* pathOrIdentifier, std::int64_t token) {
  if (!pathOrIdentifier)
    return MZC::MZ_E_POINTER;
  const std::string text = pal::bytesFromWidePath(pathOrIdentifier);
  // Identifiers have the form GetSubtitleInfo builds. "internal:3" gives track 3, while
  // "internal:" and "internal:3x" are refused because the number must fill the whole rest of the
  // text.
  if (text.rfind(kInternalPrefix, 0) == 0) {
    std::int64_t id = 0;
    const char* begin = text.data() + kInternalPrefix.size();
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, id);
    if (ec != std::errc() || ptr != end)
      return MZC::MZ_E_INVALIDARG;
    // The id comes from the host, so it is looked up among the inner tracks before a token is
    // bound to it; an external track's id is refused too.
    const MZC::HRESULT hr = core_->withMpv([id](mpv_handle* mpv) {
      for (const auto& track : internalTracks(mpv)) {
        if (track.id == id)
          return MZC::MZ_OK;
      }
      return MZC::MZ_E_INVALIDARG;
    });
    return MZC::MZ_FAILED(hr) ? hr : core_->bindSubtitleToken(token, id);
  }
  return addExternal(text, token);
}

// The checks run from cheap to costly: extension, file, companion file, size, and only then the
// codepage sample. Each refusal here both posts a subtitle error event and returns a failure code.
MZC::HRESULT SubtitleService::addExternal(const std::string& path, std::int64_t token) {
  const std::string ext = lowerExtension(path);
  if (std::find(std::begin(kSubtitleExtensions), std::end(kSubtitleExtensions), ext) ==
      std::end(kSubtitleExtensions)) {
    core_->postSubtitleError(MZPlayer::SUBTITLE_EVENT_UnsupportedFormat, MZPlayer::VORTA_ERROR_SUBTITLE_LOAD,
                             0);
    return MZC::MZ_E_INVALIDARG;
  }
  if (auto bad = MediaProbe::checkFile(path); bad.majorError) {
    core_->postSubtitleError(MZPlayer::SUBTITLE_EVENT_NotFound, MZPlayer::VORTA_ERROR_SUBTITLE_LOAD,
                             bad.detail);
    return MZC::MZ_E_FAIL;
  }
  if (ext == ".idx") {
    // The pictures of an idx subtitle are in the .sub file beside it.
    std::filesystem::path pictures(path);
    pictures.replace_extension(".sub");
    if (MediaProbe::checkFile(pictures.string()).majorError) {
      core_->postSubtitleError(MZPlayer::SUBTITLE_EVENT_NotFound, MZPlayer::VORTA_ERROR_SUBTITLE_LOAD,
                               ENOENT);
      return MZC::MZ_E_FAIL;
    }
  }
  // Subtitles are text of a few megabytes at most; libmpv takes minutes over a file of a hundred, and
  // such a file is no subtitle a user means to see.
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  // The limit is 64 * 1048576 = 67108864 bytes, and a file of just that size still passes. If the
  // size cannot be read, the test is skipped and loading goes on.
  if (!error && bytes > kMaxSubtitleBytes) {
    VX_LOG(MZPlayer::LOG_LEVEL_WARNING,
           "subtitle " + path + " not read: " + std::to_string(bytes) + " bytes are no subtitle");
    core_->postSubtitleError(MZPlayer::SUBTITLE_EVENT_LoadFailed, MZPlayer::VORTA_ERROR_SUBTITLE_LOAD,
                             AVERROR(EFBIG));
    return MZC::MZ_E_FAIL;
  }
  // Read as libmpv would guess unless the bytes say otherwise (see SubtitleCodepage).
  return core_->addExternalSubtitle(path, SubtitleCodepage::forBytes(filePrefix(path)), token);
}

MZC::HRESULT SubtitleService::EnableSubtitle(std::int64_t token) {
  return core_->enableSubtitle(token);
}

MZC::HRESULT SubtitleService::DisableSubtitle() {
  // Setting "sid" to "no" deselects the subtitle track but leaves it loaded, so it can be enabled
  // again.
  return core_->withMpv([](mpv_handle* mpv) {
    return mpv_set_property_string(mpv, "sid", "no") < 0 ? MZC::MZ_E_FAIL : MZC::MZ_OK;
  });
}

// libmpv counts delays in seconds: 1500 becomes 1.5 and -250 becomes -0.25.
MZC::HRESULT SubtitleService::setDelay(const char* property, std::int32_t milliseconds) {
  return core_->withMpv([&](mpv_handle* mpv) {
    double seconds = milliseconds / 1000.0;
    const int rc = mpv_set_property(mpv, property, MPV_FORMAT_DOUBLE, &seconds);
    // A libmpv that does not know the property is reported apart from a failed set, so the host
    // can tell a missing feature from an error.
    if (rc == MPV_ERROR_PROPERTY_NOT_FOUND)
      return MZC::MZ_E_NOTIMPL;
    return rc < 0 ? MZC::MZ_E_FAIL : MZC::MZ_OK;
  });
}

MZC::HRESULT SubtitleService::SetMainOffset(std::int32_t milliseconds) {
  return setDelay("sub-delay", milliseconds);
}

MZC::HRESULT SubtitleService::SetMinorOffset(std::int32_t milliseconds) {
  return setDelay("secondary-sub-delay", milliseconds);
}

MZC::HRESULT SubtitleService::GetMainSubtitle(std::int64_t* token) {
  return core_->shownSubtitleToken(token);
}

MZC::HRESULT SubtitleService::GetMainOffset(std::int32_t* milliseconds) {
  if (!milliseconds)
    return MZC::MZ_E_POINTER;
  // Rounding to the nearest millisecond keeps a delay set in milliseconds from coming back one
  // short when its fraction of a second has no exact binary form. On failure the host's value is
  // left untouched.
  return core_->withMpv([milliseconds](mpv_handle* mpv) {
    double seconds = 0;
    if (mpv_get_property(mpv, "sub-delay", MPV_FORMAT_DOUBLE, &seconds) < 0)
      return MZC::MZ_E_FAIL;
    *milliseconds = static_cast<std::int32_t>(std::lround(seconds * 1000));
    return MZC::MZ_OK;
  });
}

}  // namespace vxengine
