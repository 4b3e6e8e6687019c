#pragma once
// File paths as wide text, without loss. A path is bytes that need not be UTF-8; converted as text, a byte
// that is not UTF-8 would become U+FFFD and the path would name another file (or none). Here every such
// byte becomes the lone surrogate U+DC00 + byte, which well-formed UTF-8 never yields, and comes back as
// that byte.

#include <string>
#include <string_view>

namespace pal {

std::u32string widePathFromBytes(std::string_view path);
std::string bytesFromWidePath(std::u32string_view path);

}  // namespace pal
