#pragma once
// VynThreadInfo: one thread of a crash record, with its frames (or text lines when no frames exist).

#include <cstdint>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashAddrInfo.h"

class VynThreadInfo {
 public:
  bool isCrashThread = false;
  std::int32_t threadIndex = 0;  // position in the process's thread list; -1 for a synthetic crashed thread
  std::string threadName;
  std::vector<VynCrashAddrInfo> threadStacks;
  std::vector<std::string> threadTrace;  // used when there are no frames

  // Module names of the frames, without repeats, in order of first appearance.
  std::vector<std::string> getAllShortNames() const;
  // The thread's identity text: the frames' offsets in decimal, separated by ",".
  std::string getCurrThreadUUID() const;
  // Each frame line followed by "\n"; without frames each trace line followed by "\n".
  std::string getCurrThreadStackLines() const;
  std::string description() const;
  std::string debugDescription() const;
};
