/*
 * Runs the RC4 key schedule on first need and XORs the keystream over a text: encrypt() takes the
 * scheduled state from boxData() and permutes its own copy, so one message does not disturb the
 * next.
 */
#include "KVPEngine/DataReport/DataReportBase/MZRRC4.h"

#include <numeric>
#include <utility>

MZRRC4::MZRRC4(std::string key) : key_(std::move(key)) {}

std::optional<std::array<std::uint8_t, 256>> MZRRC4::boxData() const {
  if (key_.empty()) {
    return std::nullopt;
  }
  // The once_flag lets const calls from several threads share one schedule; box_ is not written
  // after it.
  std::call_once(scheduled_, [this] {
    std::iota(box_.begin(), box_.end(), 0);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < box_.size(); ++i) {
      // The casts wrap each sum modulo 256, so j stays a valid index; the empty-key return above
      // keeps the modulo from dividing by zero.
      j = static_cast<std::uint8_t>(j + box_[i] + static_cast<std::uint8_t>(key_[i % key_.size()]));
      std::swap(box_[i], box_[j]);
    }
  });
  return box_;
}

std::optional<pal::Bytes> MZRRC4::encrypt(std::string_view text) const {
  auto scheduled = boxData();
  if (text.empty() || !scheduled) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 256> box = *scheduled;
  pal::Bytes out(text.size());
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  for (std::size_t n = 0; n < text.size(); ++n) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + box[i]);
    std::swap(box[i], box[j]);
    const std::uint8_t keystream = box[static_cast<std::uint8_t>(box[i] + box[j])];
    out[n] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[n]) ^ keystream);
  }
  return out;
}
