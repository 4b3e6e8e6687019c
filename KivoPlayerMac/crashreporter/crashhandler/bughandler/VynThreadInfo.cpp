/*
 * Reduces one thread's frames to the texts a crash record needs: module names, an identity, stack
 * lines and debug output. The methods only read the public fields. The text lines in threadTrace
 * matter to the stack lines alone, and only when threadStacks is empty.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynThreadInfo.h"

#include <algorithm>

#include "pal/foundation/StringUtils.h"

std::vector<std::string> VynThreadInfo::getAllShortNames() const {
  std::vector<std::string> names;
  for (const auto& frame : threadStacks) {
    // Frames without a module name are skipped, and the search keeps first-appearance order: A,
    // none, B, A gives A, B.
    if (frame.moduleName && std::find(names.begin(), names.end(), *frame.moduleName) == names.end()) {
      names.push_back(*frame.moduleName);
    }
  }
  return names;
}

std::string VynThreadInfo::getCurrThreadUUID() const {
  // The offsets are joined with a separator: written back to back, different stacks ("12"+"345" and
  // "1"+"2345") would give the same identity and so be merged as one crash.
  std::string identity;
  // A thread without frames gets an empty identity, whatever threadTrace holds.
  for (const auto& frame : threadStacks) {
    // The text is empty only before the first offset, so no comma leads.
    if (!identity.empty()) {
      identity += ',';
    }
    identity += std::to_string(frame.offset);
  }
  return identity;
}

std::string VynThreadInfo::getCurrThreadStackLines() const {
  std::string lines;
  if (!threadStacks.empty()) {
    for (const auto& frame : threadStacks) {
      lines += frame.getFullStackLine() + "\n";
    }
  } else {
    for (const auto& line : threadTrace) {
      lines += line + "\n";
    }
  }
  return lines;
}

std::string VynThreadInfo::description() const {
  return pal::format("Thread %d name: %s", threadIndex, threadName.c_str());
}

std::string VynThreadInfo::debugDescription() const {
  std::vector<std::string> frames;
  for (const auto& frame : threadStacks) {
    frames.push_back(frame.description());
  }
  return pal::format("\n%s\nThread %d:\n%s \nCrashed:%s", description().c_str(), threadIndex,
                     pal::join(frames, "\n").c_str(), isCrashThread ? "YES" : "NO");
}
