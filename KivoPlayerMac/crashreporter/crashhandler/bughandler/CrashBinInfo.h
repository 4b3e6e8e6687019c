#pragma once
// CrashBinInfo: one loaded image named in a crash report (an image that holds frames of the crash).

#include <string>

struct CrashBinInfo {
  std::string processName;  // the image's short name
  std::string processUUID;  // its build id as lower-case hexadecimal digits
  std::string processArch;  // its CPU name
  std::string processAddr;  // its load address, "%#018llx"

  bool operator==(const CrashBinInfo&) const = default;
};
