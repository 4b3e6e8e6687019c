/*
 * Turns one image record into a line of text: decimal address range, short name, CPU, build id in
 * angle brackets and full path.
 */
#include "KivoPlayerMac/crashreporter/compat/VynMachImageInfo.h"

#include "pal/foundation/StringUtils.h"

std::string VynMachImageInfo::description() const {
  return pal::format("%llu - %llu %s %s <%s> %s", static_cast<unsigned long long>(base),
                     static_cast<unsigned long long>(base + size), sname.c_str(), cpu.c_str(), uuid.c_str(),
                     name.c_str());
}

std::string VynMachImageInfo::debugDescription() const {
  return "Image Info: [" + description() + "]";
}
