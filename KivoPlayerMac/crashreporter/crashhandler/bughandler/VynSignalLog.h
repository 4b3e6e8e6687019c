#pragma once
// VynSignalLog: the crash reporter's log lines from inside a signal handler: written to standard error with
// one write(2), gated by the same level as VynLog (untagged lines always go out).

#include <string_view>

class VynSignalLog {
 public:
  static void info(std::string_view message);   // "<INFO> <VYN> " at level 4 or more
  static void warn(std::string_view message);   // "<WARN> <VYN> " at level 3 or more
  static void error(std::string_view message);  // "<ERROR> <VYN> " at level 1 or more
  static void plain(std::string_view message);  // always
};
