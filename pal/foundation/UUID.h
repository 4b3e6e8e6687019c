#pragma once
// pal::UUID: a 128-bit identifier; random version-4 values and the upper-case 8-4-4-4-12 text form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pal {

class UUID {
 public:
  using Bytes16 = std::array<std::uint8_t, 16>;

  // A new random (version 4, RFC 4122 variant) identifier.
  UUID();
  explicit UUID(const Bytes16& bytes) : bytes_(bytes) {}

  // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either letter case; empty for anything else.
  static std::optional<UUID> fromString(std::string_view text);
  static bool isValidString(std::string_view text) { return fromString(text).has_value(); }

  const Bytes16& bytes() const { return bytes_; }
  // Upper case, 36 characters: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string string() const;

  auto operator<=>(const UUID&) const = default;

 private:
  Bytes16 bytes_{};
};

}  // namespace pal
