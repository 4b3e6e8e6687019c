/*
 * Formats one stack frame as text, either as a crash log line in columns or as a shorter
 * description.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashAddrInfo.h"

#include "pal/foundation/StringUtils.h"

namespace {
constexpr std::size_t kModuleWidth = 30;
}

std::string VynCrashAddrInfo::getFullStackLine() const {
  std::string line = pal::format("%-2d", index);
  if (moduleName) {
    line += " " + *moduleName;
    // "libc.so.6" has 9 characters and gets 21 spaces. A name of 30 or more is not cut.
    if (moduleName->size() < kModuleWidth) {
      line.append(kModuleWidth - moduleName->size(), ' ');
    }
  } else {
    line.append(kModuleWidth, ' ');
  }
  line += pal::format(" %#018llx ", static_cast<unsigned long long>(addr));
  if (lineStr) {
    line += *lineStr;
  }
  return line;
}

std::string VynCrashAddrInfo::description() const {
  // Unlike the log line, this writes the address in decimal.
  return pal::format("%-2d %-37s %llu %s", index, moduleName.value_or("").c_str(),
                     static_cast<unsigned long long>(addr), lineStr.value_or("(null)").c_str());
}
