/*
 * Turns libmpv's "track-list" property, a node array of maps, into MpvTrack records and formats a
 * record as one line of text. read copies what it needs out of the node tree before freeing it, so
 * the records stay valid on their own. describe works on a record alone and needs no player.
 */
#include "outside/vxengine/engine/MpvTracks.h"

#include <mpv/client.h>

#include <cstring>

namespace vxengine {
namespace {

std::string nodeString(const mpv_node& node) {
  return node.format == MPV_FORMAT_STRING && node.u.string ? node.u.string : "";
}

// A double loses its fraction (2.9 gives 2); a node of another format gives 0.
std::int64_t nodeInt(const mpv_node& node) {
  if (node.format == MPV_FORMAT_INT64)
    return node.u.int64;
  if (node.format == MPV_FORMAT_DOUBLE)
    return static_cast<std::int64_t>(node.u.double_);
  return 0;
}

}  // namespace

std::vector<MpvTrack> MpvTracks::read(mpv_handle* mpv, const std::string& type) {
  std::vector<MpvTrack> tracks;
  mpv_node list{};
  // On failure libmpv has filled in no node, so there is nothing to free and the result is empty.
  if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &list) < 0)
    return tracks;
  if (list.format == MPV_FORMAT_NODE_ARRAY) {
    for (int i = 0; i < list.u.list->num; ++i) {
      const mpv_node& entry = list.u.list->values[i];
      if (entry.format != MPV_FORMAT_NODE_MAP)
        continue;
      // Starts from the defaults for each entry, so a key that is absent leaves its field empty, 0
      // or false.
      MpvTrack track;
      for (int k = 0; k < entry.u.list->num; ++k) {
        const char* key = entry.u.list->keys[k];
        const mpv_node& value = entry.u.list->values[k];
        if (!std::strcmp(key, "id"))
          track.id = nodeInt(value);
        else if (!std::strcmp(key, "type"))
          track.type = nodeString(value);
        else if (!std::strcmp(key, "title"))
          track.title = nodeString(value);
        else if (!std::strcmp(key, "lang"))
          track.language = nodeString(value);
        else if (!std::strcmp(key, "codec"))
          track.codec = nodeString(value);
        else if (!std::strcmp(key, "external-filename"))
          track.externalFile = nodeString(value);
        else if (!std::strcmp(key, "demux-channel-count"))
          track.channels = nodeInt(value);
        else if (!std::strcmp(key, "selected"))
          track.selected = value.format == MPV_FORMAT_FLAG && value.u.flag;
        else if (!std::strcmp(key, "external"))
          track.external = value.format == MPV_FORMAT_FLAG && value.u.flag;
      }
      // Compared only once the whole map is read, since "type" may come after other keys.
      if (track.type == type)
        tracks.push_back(std::move(track));
    }
  }
  mpv_free_node_contents(&list);
  return tracks;
}

// Title "A|B" with language "en" and no codec gives title:A\|B|language:en.
std::string MpvTracks::describe(const MpvTrack& track, bool withChannels) {
  std::string text;
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty())
      return;
    if (!text.empty())
      text += '|';
    // "|" and ":" separate the parts: inside a value they stand escaped, as does the escape itself.
    text += std::string(key) + ":";
    for (char c : value) {
      if (c == '|' || c == ':' || c == '\\')
        text += '\\';
      text += c;
    }
  };
  add("title", track.title);
  add("language", track.language);
  add("codec", track.codec);
  // A count of 0 means none was reported, so the part is left out.
  if (withChannels && track.channels > 0)
    add("channels", std::to_string(track.channels));
  return text;
}

}  // namespace vxengine
