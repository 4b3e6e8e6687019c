#pragma once
// VynElfImageReader: the facts of one image loaded into this process, read from its program headers and
// its mapped ELF header, notes and dynamic section: load address, extent of its code, GNU build id, CPU
// name and where its dynamic symbol table lies. Every address is checked against the image's segments
// before it is read.

#include <link.h>

#include <cstdint>
#include <string>

struct VynElfImageFacts {
  std::string path;
  std::uint64_t base = 0;    // where the ELF header is mapped (the lowest loaded segment)
  std::uint64_t size = 0;    // from the base to the end of the last executable segment
  std::string buildId;       // lower-case hexadecimal digits; empty when the image has none
  std::string cpu;           // "x86_64", "x86" or "cpu_<machine>.<flags>"
  bool headerFound = false;  // the ELF header is mapped and its magic is right
  std::int32_t magic = 0;    // the first four bytes at the base, for the failure message
  bool textFound = false;    // an executable segment exists
  std::uint64_t bias = 0;    // the load bias, which symbol values are relative to
  // Dynamic symbols (absolute addresses; 0 when the image has none or they fall outside its segments).
  std::uint64_t symtab = 0;
  std::uint64_t symbolCount = 0;
  std::uint64_t strtab = 0;
  std::uint64_t strtabSize = 0;
};

class VynElfImageReader {
 public:
  // Reads the image the dynamic linker describes; path is the name to record for it.
  static VynElfImageFacts read(const dl_phdr_info& info, const std::string& path);
  // The CPU name of an ELF machine type: 62 "x86_64", 3 "x86", else "cpu_%d.%d" of the low 8 bits of the
  // machine and of the flags.
  static std::string cpuName(std::int32_t machine, std::int32_t flags);
  // Lower-case hexadecimal text of the bytes, two digits per byte.
  static std::string encode16(const unsigned char* bytes, std::size_t count);
};
