/*
 * Turns colour texts and 0-255 integers into colour values. A text goes from colorWithHexString to
 * getColorComponentFromHexString, which strips the "#" signs and picks the layout by the number of
 * characters left; colorComponentFrom then cuts out each piece and scanHex reads it. Only the
 * count can make a text fail: characters that are not hex digits still give a colour. No state is
 * kept between calls.
 */
#include "KVPView/Category/ColorAdditionals.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "pal/foundation/StringUtils.h"

namespace Additionals {

namespace {

void logLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The scanner's hexadecimal reading into an unsigned 32-bit number: white space first, then digits up to
// the first other character; a number too large for 32 bits reads as the largest one.
unsigned long scanHex(std::string_view text) {
  constexpr unsigned long kLargest = 0xFFFFFFFFul;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  unsigned long value = 0;
  for (; i < text.size() && pal::hexDigitValue(text[i]) >= 0; ++i) {
    // The test comes before the multiplication, so value * 16 stays within 32 bits. Once value is
    // kLargest it passes the test on each further digit and stays there.
    value = value > (kLargest >> 4) ? kLargest
                                    : std::min(kLargest, value * 16 + unsigned(pal::hexDigitValue(text[i])));
  }
  return value;
}

}  // namespace

pal::Color colorWithSharpRed(long red, long green, long blue) {
  return pal::Color::deviceRGB(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

std::optional<pal::Color> colorWithHexString(std::string_view hex) {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  if (!getColorComponentFromHexString(hex, red, green, blue, alpha)) {
    return std::nullopt;
  }
  return pal::Color::sRGB(red, green, blue, alpha);
}

bool getColorComponentFromHexString(std::string_view hex,
                                    double& red,
                                    double& green,
                                    double& blue,
                                    double& alpha) {
  red = green = blue = alpha = 0;
  std::string digits;
  for (char c : hex) {
    if (c != '#') {
      digits.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
  }
  switch (digits.size()) {
    case 3:
      red = colorComponentFrom(digits, 0, 1);
      green = colorComponentFrom(digits, 1, 1);
      blue = colorComponentFrom(digits, 2, 1);
      alpha = 1.0;
      break;
    // With four or eight digits alpha comes first: "#8F00" gives alpha 136/255 (about 0.53), red
    // 1, green 0 and blue 0.
    case 4:
      alpha = colorComponentFrom(digits, 0, 1);
      red = colorComponentFrom(digits, 1, 1);
      green = colorComponentFrom(digits, 2, 1);
      blue = colorComponentFrom(digits, 3, 1);
      break;
    case 6:
      red = colorComponentFrom(digits, 0, 2);
      green = colorComponentFrom(digits, 2, 2);
      blue = colorComponentFrom(digits, 4, 2);
      alpha = 1.0;
      break;
    case 8:
      alpha = colorComponentFrom(digits, 0, 2);
      red = colorComponentFrom(digits, 2, 2);
      green = colorComponentFrom(digits, 4, 2);
      blue = colorComponentFrom(digits, 6, 2);
      break;
    default:
      logLine("Color value " + std::string(hex) +
              " is invalid.  It should be a hex value of the form #RBG, #ARGB, #RRGGBB, or #AARRGGBB");
      return false;
  }
  return true;
}

double colorComponentFrom(std::string_view hex, std::size_t start, std::size_t length) {
  // The start is checked first because substr throws when it lies past the end; a length that runs
  // over the end is merely cut short.
  const std::string_view piece = start < hex.size() ? hex.substr(start, length) : std::string_view();
  // Doubling a single digit spreads it over the full range: "8" becomes "88", 136/255, and "F"
  // becomes "FF", exactly 1.
  const std::string full = length == 2 ? std::string(piece) : std::string(piece) + std::string(piece);
  return double(scanHex(full)) / 255.0;
}

}  // namespace Additionals
