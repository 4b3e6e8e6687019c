#pragma once
// analyticskel::ZweInputStream: reads fields of the tagged encoding by tag from a borrowed byte range.
// The bytes come from the network, so every length and count is checked against the bytes that remain
// before anything is allocated, and nested maps, lists and structures are followed only to kMaxDepth.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/BufferReader.h"
#include "KivoPlayerMac/crashreporter/common/network/DataHead.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace analyticskel {

class ZweInputStream {
 public:
  // Deepest nesting of maps, lists and structures that reading or skipping follows.
  static constexpr int kMaxDepth = 64;
  // Longest string accepted (the writer's limit).
  static constexpr std::uint32_t kMaxStringLength = 104857600;

  ZweInputStream() = default;
  ZweInputStream(const void* bytes, std::size_t length) : reader_(bytes, length) {}

  void setBuffer(const void* bytes, std::size_t length) { reader_.setBuffer(bytes, length); }
  BufferReader& reader() { return reader_; }

  // Each read looks the field up from the cursor onwards. Absent: a required read raises
  // ZweDecodeException, an optional one leaves the destination as it was.
  void read(bool& value, std::uint8_t tag, bool required);
  void read(std::int8_t& value, std::uint8_t tag, bool required);
  void read(std::int16_t& value, std::uint8_t tag, bool required);
  void read(std::int32_t& value, std::uint8_t tag, bool required);
  void read(std::int64_t& value, std::uint8_t tag, bool required);
  void read(std::string& value, std::uint8_t tag, bool required);
  void read(std::vector<std::uint8_t>& bytes, std::uint8_t tag, bool required);
  void read(ZweStructBase& value, std::uint8_t tag, bool required);

  template <class K, class V, class C>
  void read(std::map<K, V, C>& map, std::uint8_t tag, bool required) {
    if (!findField(tag, required)) {
      return;
    }
    const DataHead head = consumeHead();
    if (head.type != DataHead::eMap) {
      throwMismatch("read 'map' type mismatch, tag: %d, get type: %d.", tag, head.type);
    }
    std::int32_t count = 0;
    read(count, 0, true);
    if (count < 0) {
      throwInvalidMap(tag, count);
    }
    // Every entry holds at least a key head and a value head.
    reader_.requireReadable(2 * static_cast<std::size_t>(count));
    DepthGuard guard(*this);
    map.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      K key{};
      V value{};
      read(key, 0, true);
      read(value, 1, true);
      map.emplace(std::move(key), std::move(value));  // the first occurrence of a key wins
    }
  }

  // Moves the cursor to the head of the field with this tag; answers whether it is there. The search only
  // moves forward and stops at a higher tag or a struct end.
  bool skipToTag(std::uint8_t tag);
  // Skips the payload of a field whose head has been consumed.
  void skipField(std::uint8_t type);
  // Consumes a head and skips its payload.
  void skipField();
  // Skips fields up to and including the next struct-end head.
  void skipToStructEnd();

 private:
  class DepthGuard {
   public:
    explicit DepthGuard(ZweInputStream& stream);
    ~DepthGuard() { --stream_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    ZweInputStream& stream_;
  };

  DataHead consumeHead();
  std::uint64_t readBigEndian(std::size_t width);
  // Finds the field; answers false for an absent optional field and raises for an absent required one.
  bool findField(std::uint8_t tag,
                 bool required,
                 const char* missingFormat = "require field not exist, tag: %d");
  template <class T>
  void readInteger(T& value,
                   std::uint8_t tag,
                   bool required,
                   std::uint8_t widestType,
                   const char* mismatch,
                   const char* missingFormat);
  [[noreturn]] static void throwMismatch(const char* format, std::uint8_t tag, std::uint8_t type);
  [[noreturn]] static void throwInvalidMap(std::uint8_t tag, std::int32_t count);

  BufferReader reader_;
  int depth_ = 0;
};

}  // namespace analyticskel
