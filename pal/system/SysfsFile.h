#pragma once
// Reads the small text files of /sys, /proc and /etc: the whole content, or just its first line with
// surrounding white space removed.

#include <filesystem>
#include <optional>
#include <string>

namespace pal {

class SysfsFile {
 public:
  // The file's bytes (at most maxBytes), or nothing when it cannot be opened or read.
  static std::optional<std::string> read(const std::filesystem::path& path, std::size_t maxBytes = 1 << 20);
  // The first line without leading and trailing white space, or nothing when unreadable.
  static std::optional<std::string> readLine(const std::filesystem::path& path);
};

}  // namespace pal
