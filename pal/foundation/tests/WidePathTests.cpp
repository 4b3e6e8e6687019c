// Paths as wide text: UTF-8 names read as their characters, every other byte kept apart and given back.

#include <gtest/gtest.h>

#include "pal/foundation/WidePath.h"

namespace {

TEST(WidePath, EveryPathComesBackByteForByte) {
  struct Case {
    std::string bytes;
    std::u32string wide;
  };
  const std::vector<Case> cases = {
      {"/Movies/a b.mp4", U"/Movies/a b.mp4"},
      {"/Filme/\xC3\xA9t\xC3\xA9.mkv", U"/Filme/\u00E9t\u00E9.mkv"},  // UTF-8 stays text
      {"/\xE9t\xE9.mp4", U"/\xDCE9t\xDCE9.mp4"},                      // Latin-1 bytes
      {"cut \xE2\x82", U"cut \xDCE2\xDC82"},                          // a sequence cut short
      {"\xC0\xAF", U"\xDCC0\xDCAF"},                                  // an overlong "/"
      {"\xED\xA0\x80", U"\xDCED\xDCA0\xDC80"},                        // an encoded surrogate
      {"\xF0\x9F\x8E\xAC\xFF", U"\U0001F3AC\xDCFF"},
      {"", U""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pal::widePathFromBytes(c.bytes), c.wide) << c.bytes;
    EXPECT_EQ(pal::bytesFromWidePath(pal::widePathFromBytes(c.bytes)), c.bytes) << c.bytes;
  }
}

}  // namespace
