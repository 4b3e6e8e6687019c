#include "pal/foundation/WidePath.h"

#include "pal/foundation/StringUtils.h"

namespace pal {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;

// The length of the UTF-8 sequence the lead byte announces (1 for a byte that starts none).
std::size_t sequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::u32string widePathFromBytes(std::string_view path) {
  std::u32string out;
  out.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size()) {
    const unsigned char lead = static_cast<unsigned char>(path[i]);
    const std::string_view sequence = path.substr(i, sequenceLength(lead));
    if (lead < 0x80 || (sequence.size() > 1 && isValidUtf8(sequence))) {
      out += utf32FromUtf8(sequence);
      i += sequence.size();
    } else {
      out.push_back(kEscapeBase + lead);
      ++i;
    }
  }
  return out;
}

std::string bytesFromWidePath(std::u32string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char32_t cp : path) {
    // Only bytes from 0x80 on are ever escaped: ASCII is always well-formed.
    if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(cp - kEscapeBase));
    } else {
      out += utf8FromUtf32(std::u32string_view(&cp, 1));
    }
  }
  return out;
}

}  // namespace pal
