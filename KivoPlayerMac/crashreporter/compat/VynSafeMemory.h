#pragma once
// VynSafeMemory: reads of this process's own memory that report a bad address instead of faulting, for the
// crash path (a frame pointer or a symbol table may point anywhere). Safe to call in a signal handler.

#include <cstddef>
#include <cstdint>

class VynSafeMemory {
 public:
  // Copies length bytes from address into destination; false when any of them cannot be read.
  static bool read(std::uint64_t address, void* destination, std::size_t length);
};
