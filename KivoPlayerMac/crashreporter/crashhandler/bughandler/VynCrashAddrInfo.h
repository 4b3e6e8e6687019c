#pragma once
// VynCrashAddrInfo: one frame of a thread's stack in a crash record: its position, the return address, the
// image that holds it, the symbol text and the offset of the address within the image.

#include <cstdint>
#include <optional>
#include <string>

class VynCrashAddrInfo {
 public:
  std::int32_t index = 0;                 // position in the stack, 0 = innermost
  std::uint64_t addr = 0;                 // the return address as walked
  std::optional<std::string> moduleName;  // short name of the image that holds it
  std::optional<std::string> lineStr;     // symbol text, or image base and offset
  std::uint64_t offset = 0;               // address rounded down to 16, minus the image base

  // The crash log's frame line: index, module name padded to 30 characters, the address, the symbol text.
  std::string getFullStackLine() const;
  std::string description() const;
};
