#pragma once
// vxengine::SubtitleCodepage: which codepage libmpv reads a subtitle file with. libmpv's own guess
// needs more text than a short file has, so short Chinese files came out as mojibake.

#include <string>
#include <string_view>

namespace vxengine {

class SubtitleCodepage {
 public:
  // Empty when libmpv reads the bytes right by itself (valid UTF-8, or a byte-order mark). Otherwise
  // the first of GBK and Big5 that reads every byte without error; when both do, the one in whose
  // common characters (GB2312 hanzi, Big5 frequent characters) more of the text falls, GBK on a tie.
  // Empty when neither reads it.
  static std::string forBytes(std::string_view bytes);
};

}  // namespace vxengine
