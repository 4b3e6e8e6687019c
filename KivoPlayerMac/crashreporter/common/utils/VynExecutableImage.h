#pragma once
// VynExecutableImage: the identity of an executable image read from its ELF file: the GNU build id (what
// stands in for an image UUID), the architecture of its machine type and its word size. The file is outside
// input: every offset and size is checked against the file before it is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class VynExecutableImage {
 public:
  struct Identity {
    // The build id as upper-case hexadecimal digits without separators; empty when the image has none.
    std::string buildId;
    // "x86_64", "i386", "aarch64", "arm", "riscv64"; empty for other machine types.
    std::string arch;
    bool is64Bit = false;
  };

  // Nothing when the file cannot be read or is not a well-formed ELF file.
  static std::optional<Identity> readIdentity(const std::filesystem::path& path);
  // The architecture name of an ELF machine type (e_machine).
  static std::string archName(std::uint16_t machine, bool is64Bit);
  // Where the running program's ELF header is mapped; 0 when it cannot be found.
  static std::uint64_t mainProgramHeaderAddress();
};
