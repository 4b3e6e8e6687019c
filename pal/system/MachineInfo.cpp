/*
 * Reads the machine's identity from small system files below a root folder. platformUUID() tries
 * its sources in order and passes each text through formatUUID() and then isPlaceholder(), so a
 * malformed or filler value falls through to the next source.
 */
#include "pal/system/MachineInfo.h"

#include <cctype>

#include "pal/system/SysfsFile.h"

namespace pal {

namespace {

// Relative on purpose: joining a path with a leading slash would discard the root.
constexpr const char* kMachineIdPath = "etc/machine-id";
constexpr const char* kDmiFolder = "sys/class/dmi/id";

// Firmware that does not set a UUID fills it with one repeated digit (all zeros or all F).
bool isPlaceholder(std::string_view uuid) {
  // 0 means no digit seen yet; it differs from the character '0'.
  char first = 0;
  for (char c : uuid) {
    if (c == '-') {
      continue;
    }
    if (first == 0) {
      first = c;
    } else if (c != first) {
      return false;
    }
  }
  // Expects the upper-case output of formatUUID(); a lower-case 'f' would not match.
  return first == '0' || first == 'F';
}

}  // namespace

MachineInfo::MachineInfo(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::string> MachineInfo::formatUUID(std::string_view text) {
  std::string digits;
  // 36 characters are 32 digits plus 4 hyphens.
  const bool hyphenated = text.size() == 36;
  if (!hyphenated && text.size() != 32) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (c != '-') {
        return std::nullopt;
      }
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
    digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  // Exactly 32 digits are collected by now: 8 + 4 + 4 + 4 + 12.
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20, 12);
}

std::optional<std::string> MachineInfo::platformUUID() const {
  if (auto id = SysfsFile::readLine(root_ / kMachineIdPath)) {
    if (auto uuid = formatUUID(*id); uuid && !isPlaceholder(*uuid)) {
      return uuid;
    }
  }
  if (auto product = SysfsFile::readLine(root_ / kDmiFolder / "product_uuid")) {
    if (auto uuid = formatUUID(*product); uuid && !isPlaceholder(*uuid)) {
      return uuid;
    }
  }
  return std::nullopt;
}

std::optional<std::string> MachineInfo::model() const {
  auto name = SysfsFile::readLine(root_ / kDmiFolder / "product_name");
  if (!name || name->empty()) {
    return std::nullopt;
  }
  return name;
}

}  // namespace pal
