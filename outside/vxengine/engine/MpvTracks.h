#pragma once
// vxengine::MpvTracks: the track list of a libmpv player, read as plain records.

#include <cstdint>
#include <string>
#include <vector>

struct mpv_handle;

namespace vxengine {

struct MpvTrack {
  std::int64_t id = 0;
  std::string type;  // "video", "audio", "sub"
  std::string title;
  std::string language;
  std::string codec;
  std::string externalFile;  // empty for a stream inside the media
  std::int64_t channels = 0;
  bool selected = false;
  bool external = false;
};

class MpvTracks {
 public:
  // All tracks of one type in the player's order.
  static std::vector<MpvTrack> read(mpv_handle* mpv, const std::string& type);
  // "key:value" parts joined by "|", empty values left out.
  static std::string describe(const MpvTrack& track, bool withChannels);
};

}  // namespace vxengine
