#pragma once
// Captures the crash reporter's log lines at full level for the life of the object.

#include <algorithm>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"

namespace crashtest {

class LogCapture {
 public:
  LogCapture() {
    VynLog::setLevel(5);
    VynLog::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() {
    VynLog::setSink(nullptr);
    VynLog::setLevel(0);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool contains(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<std::string> lines;
};

}  // namespace crashtest
