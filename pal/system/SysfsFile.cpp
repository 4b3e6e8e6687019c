/*
 * Reads a file in chunks until its end or the byte limit; readLine cuts that text at the first
 * newline.
 */
#include "pal/system/SysfsFile.h"

#include <algorithm>
#include <fstream>

#include "pal/foundation/StringUtils.h"

namespace pal {

std::optional<std::string> SysfsFile::read(const std::filesystem::path& path, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  while (text.size() < maxBytes) {
    in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, maxBytes - text.size())));
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Reaching the end during a read sets both eof and fail, so eof must be tested first or a
    // normal end would count as an error.
    if (in.eof()) {
      return text;
    }
    if (in.fail()) {
      // Attributes such as "carrier" of a downed interface fail with EINVAL on read.
      return std::nullopt;
    }
  }
  return text;
}

std::optional<std::string> SysfsFile::readLine(const std::filesystem::path& path) {
  auto text = read(path, 64 * 1024);
  if (!text) {
    return std::nullopt;
  }
  // Without a newline, find gives npos and substr takes the whole text.
  const auto end = text->find('\n');
  return trim(std::string_view(*text).substr(0, end));
}

}  // namespace pal
