#pragma once
// MZRRC4: the RC4 stream cipher of the analytics reports. The key schedule runs once per object; every
// message is enciphered from a fresh copy of that state, so from keystream position 0.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class MZRRC4 : public pal::Object {
 public:
  // The key's UTF-8 bytes key the cipher; it must not be empty.
  explicit MZRRC4(std::string key);

  const std::string& key() const { return key_; }
  // The state after the key schedule, computed on first use. Empty for an empty key.
  std::optional<std::array<std::uint8_t, 256>> boxData() const;

  // The enciphered UTF-8 bytes of the text; nothing for an empty text or an empty key.
  std::optional<pal::Bytes> encrypt(std::string_view text) const;

  std::string className() const override { return "MZRRC4"; }

 private:
  const std::string key_;
  mutable std::once_flag scheduled_;
  mutable std::array<std::uint8_t, 256> box_{};
};
