#pragma once
// Facts about this machine: its platform identifier (the machine id, or the firmware's product UUID)
// and its model name from the firmware tables. Everything is read under a root folder so tests can
// use a fake tree.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pal/system/SystemRoot.h"

namespace pal {

class MachineInfo {
 public:
  explicit MachineInfo(std::filesystem::path root = SystemRoot::path());

  // The machine's identifier as upper-case hexadecimal groups 8-4-4-4-12. It comes from
  // etc/machine-id, which every user can read and which never changes while the system is installed;
  // when that is missing or malformed, from the firmware's product UUID if it is readable and real.
  // Nothing when neither gives an identifier.
  std::optional<std::string> platformUUID() const;

  // The firmware's product name ("ThinkPad X1 Carbon Gen 9"), or nothing when unreadable or empty.
  std::optional<std::string> model() const;

  // 32 hexadecimal digits, with or without the hyphens of the 8-4-4-4-12 form, as upper-case
  // 8-4-4-4-12. Nothing for any other text.
  static std::optional<std::string> formatUUID(std::string_view text);

 private:
  std::filesystem::path root_;
};

}  // namespace pal
