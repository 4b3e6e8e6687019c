#pragma once
// VynMachImageInfo: one image of the loaded image list: its path and short name, load address, code
// extent, build id, CPU name and position in the dynamic linker's list.

#include <cstdint>
#include <string>

class VynMachImageInfo {
 public:
  std::string name;        // full path as the dynamic linker reports it ("???" when it has none)
  std::string sname;       // the part of the path after its last "/"
  std::uint64_t base = 0;  // where the image's ELF header is mapped
  std::uint64_t size = 0;  // from the base to the end of its executable segment
  std::string uuid;        // GNU build id, lower-case hexadecimal
  std::string cpu;         // CPU name
  std::int32_t index = 0;  // position in the dynamic linker's list when it was read

  // True when address lies in [base, base + size] (the end included).
  bool holds(std::uint64_t address) const { return base <= address && address - base <= size; }

  std::string description() const;
  std::string debugDescription() const;

  bool operator==(const VynMachImageInfo&) const = default;
};
