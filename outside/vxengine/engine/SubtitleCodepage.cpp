/*
 * Picks the codepage name for a subtitle's bytes by ruling out Unicode first and then trying real
 * conversions. forBytes asks isUtf8 and hasByteOrderMark, then lets iconv attempt GBK and Big5
 * through decodes. Only when both succeed does countCommon weigh the two against each other.
 */
#include "outside/vxengine/engine/SubtitleCodepage.h"

#include <iconv.h>

#include <memory>
#include <vector>

namespace vxengine {
namespace {

// Walks the bytes one sequence at a time; a sequence cut off at the end makes the whole text fail.
// Empty input passes.
bool isUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The lead byte's high bits give the length: 0xE6 is 1110 0110, so three bytes. A stray
    // continuation byte gives 0 and is refused, as are 0xC0 and 0xC1, which could only start
    // overlong forms.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size() || (length == 2 && c < 0xC2))
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
        return false;
    }
    i += length;
  }
  return true;
}

bool hasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Whether iconv reads every byte in the codepage.
bool decodes(std::string_view bytes, const char* codepage) {
  iconv_t raw = iconv_open("UTF-8", codepage);
  if (raw == reinterpret_cast<iconv_t>(-1))
    return false;
  std::unique_ptr<void, IconvCloser> cd(raw);
  std::vector<char> in(bytes.begin(), bytes.end());
  // Roomy enough that a failed conversion means unreadable input and not a full buffer.
  std::vector<char> out(bytes.size() * 4 + 16);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  if (iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
    return false;
  return iconv(raw, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
}

// Double-byte characters of the text that are among the common ones of each set.
struct CommonCounts {
  int gb2312 = 0;
  int big5 = 0;
};

// ASCII bytes step by one, others as pairs. A pair may count for both sets: B0 A1 does, D6 D0 is
// GB2312 only, A4 A4 Big5 only.
CommonCounts countCommon(std::string_view bytes) {
  CommonCounts counts;
  for (std::size_t i = 0; i + 1 < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE)
      ++counts.gb2312;
    if (lead >= 0xA4 && lead <= 0xC6 &&
        ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
      ++counts.big5;
    i += 2;
  }
  return counts;
}

}  // namespace

std::string SubtitleCodepage::forBytes(std::string_view bytes) {
  if (hasByteOrderMark(bytes) || isUtf8(bytes))
    return {};
  const bool gbk = decodes(bytes, "GBK");
  const bool big5 = decodes(bytes, "BIG5");
  if (gbk && big5) {
    const CommonCounts counts = countCommon(bytes);
    return counts.big5 > counts.gb2312 ? "BIG5" : "GBK";
  }
  if (gbk)
    return "GBK";
  if (big5)
    return "BIG5";
  return {};
}

}  // namespace vxengine
