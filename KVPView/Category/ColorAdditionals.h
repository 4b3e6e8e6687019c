#pragma once
// Colours from 0-255 integer components and from hexadecimal texts ("#RGB", "#ARGB", "#RRGGBB",
// "#AARRGGBB"), used for the fixed colours of the interface.

#include <optional>
#include <string_view>

#include "pal/ui/Color.h"

namespace Additionals {

// Device RGB with each component divided by 255 and alpha 1.
pal::Color colorWithSharpRed(long red, long green, long blue);

// An sRGB colour from 3, 4, 6 or 8 hex digits; every "#" is ignored wherever it stands. Any other length
// logs why and gives nothing.
std::optional<pal::Color> colorWithHexString(std::string_view hex);

// The components (0..1) of the text; all four are set to 0 first. false for a length other than 3, 4, 6
// or 8 after the "#" signs are removed (the text as given is logged).
bool getColorComponentFromHexString(std::string_view hex,
                                    double& red,
                                    double& green,
                                    double& blue,
                                    double& alpha);

// The hexadecimal number in the piece [start, start + length) of the text, over 255. A piece of any
// length but 2 is read doubled (so "F" is read as "FF"). Reading skips leading white space and stops at
// the first character that is not a hex digit; a piece that does not begin with one reads as 0, and so
// does a piece that lies past the end of the text.
double colorComponentFrom(std::string_view hex, std::size_t start, std::size_t length);

}  // namespace Additionals
