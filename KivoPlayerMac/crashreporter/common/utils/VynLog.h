#pragma once
// VynLog: the crash reporter's log lines, gated by its own level (0 at start; 5 when logging is on).
// Tagged lines go out at or above their level; untagged lines always. Tests can capture the lines.

#include <functional>
#include <string>

class VynLog {
 public:
  static constexpr int kErrorLevel = 1;
  static constexpr int kWarnLevel = 3;
  static constexpr int kInfoLevel = 4;

  using Sink = std::function<void(const std::string& line)>;

  static void setLevel(int level);
  static int level();

  // "<ERROR> <VYN> " + message at level 1 or more.
  static void error(const std::string& message);
  // "<WARN> <VYN> " + message at level 3 or more.
  static void warn(const std::string& message);
  // "<INFO> <VYN> " + message at level 4 or more.
  static void info(const std::string& message);
  // The message as it is, whatever the level.
  static void plain(const std::string& message);

  // Where lines go; an empty sink restores standard error.
  static void setSink(Sink sink);
};
