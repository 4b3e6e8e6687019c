#pragma once
// The folder under which pal/system reads the machine's facts (/etc, /sys, /proc). It is "/" in the
// program; tests point it at a fake tree so device facts are the same on every machine.

#include <filesystem>

namespace pal {

class SystemRoot {
 public:
  // The current root; "/" until set.
  static std::filesystem::path path();
  static void setPath(std::filesystem::path root);
};

}  // namespace pal
