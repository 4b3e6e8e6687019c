#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the reader and the writer of the binary property-list form agree on.
namespace pal::bplist {

// Seconds between 1970-01-01 and 2001-01-01, the epoch binary property lists count dates from.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;
inline constexpr std::string_view kMagic = "bplist00";
inline constexpr std::size_t kTrailerSize = 32;

// Object markers (high nibble).
enum : std::uint8_t {
  kSimple = 0x0,
  kInt = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAscii = 0x5,
  kUtf16 = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kDict = 0xD,
};

}  // namespace pal::bplist
