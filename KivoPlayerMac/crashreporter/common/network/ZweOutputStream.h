#pragma once
// analyticskel::ZweOutputStream: writes complete fields (head and payload) of the tagged encoding into a
// borrowed BufferWriter. Integers shrink to the smallest wire type that holds them; maps go out in
// ascending byte order of their keys.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"
#include "KivoPlayerMac/crashreporter/common/network/DataHead.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace analyticskel {

class ZweOutputStream {
 public:
  // Longest string the encoding carries (100 MiB).
  static constexpr std::uint32_t kMaxStringLength = 104857600;

  explicit ZweOutputStream(BufferWriter& writer) : writer_(writer) {}

  BufferWriter& writer() { return writer_; }

  void write(bool value, std::uint8_t tag);
  void write(std::int8_t value, std::uint8_t tag);
  void write(std::int16_t value, std::uint8_t tag);
  void write(std::int32_t value, std::uint8_t tag);
  void write(std::int64_t value, std::uint8_t tag);
  // Raises ZweDecodeException for a string over kMaxStringLength and then writes nothing.
  void write(std::string_view value, std::uint8_t tag);
  void write(const std::string& value, std::uint8_t tag) { write(std::string_view(value), tag); }
  void write(const char* value, std::uint8_t tag) { write(std::string_view(value), tag); }
  void write(const std::vector<std::uint8_t>& bytes, std::uint8_t tag);
  // A structure as a field: struct-begin head, its fields, the struct-end byte.
  void write(const ZweStructBase& value, std::uint8_t tag);

  template <class K, class V, class C>
  void write(const std::map<K, V, C>& map, std::uint8_t tag) {
    DataHead::writeTo(writer_, DataHead::eMap, tag);
    write(static_cast<std::int64_t>(map.size()), 0);
    for (const auto& [key, value] : map) {
      write(key, 0);
      write(value, 1);
    }
  }

  template <class T>
  void write(const std::vector<T>& list, std::uint8_t tag) {
    DataHead::writeTo(writer_, DataHead::eList, tag);
    write(static_cast<std::int64_t>(list.size()), 0);
    for (const auto& element : list) {
      write(element, 0);
    }
  }

 private:
  void writeBigEndian(std::uint64_t value, std::size_t width);

  BufferWriter& writer_;
};

}  // namespace analyticskel
