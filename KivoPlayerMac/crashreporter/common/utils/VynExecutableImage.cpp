/*
 * Reads the architecture and GNU build id of an ELF file from its raw bytes, and finds where the
 * running program is mapped. readIdentity takes the word size and byte order from the
 * identification bytes, then follows the header to the program header table and on to the note
 * segments. Offsets and lengths found in the file are checked against its size before they are
 * read. An invalid header gives nothing, whereas a missing build id only leaves that field empty.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynExecutableImage.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// These limits, with the file size, bound the buffers that numbers in the file can ask for.
constexpr std::uint64_t kMaxProgramHeaders = 4096;
constexpr std::uint64_t kMaxNoteSegment = 1 << 20;

class File {
 public:
  explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // The object owns its descriptor; a copy would close the same one twice.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  std::optional<std::uint64_t> size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
  }
  // Reads exactly `count` bytes at `offset`; the caller has checked the range against the size.
  bool readAt(std::uint64_t offset, void* dest, std::size_t count) const {
    auto* out = static_cast<char*>(dest);
    while (count > 0) {
      const ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
      // pread may return fewer bytes than asked, hence the loop. Zero means the file ended early,
      // which counts as failure just like an error.
      if (got <= 0) {
        return false;
      }
      out += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
};

bool rangeFits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  // Subtracts instead of adding offset and length, because the sum could wrap around. With size
  // 100, offset 90 and length 20, the test is 20 <= 10 and fails.
  return offset <= size && length <= size - offset;
}

// Field reads in the file's byte order.
struct Decoder {
  bool bigEndian = false;
  std::uint64_t read(const std::uint8_t* p, std::size_t width) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Visits the most significant byte first in either order: the little-endian bytes 34 12 are
      // read from the back and give 0x1234.
      const std::size_t index = bigEndian ? i : width - 1 - i;
      v = (v << 8) | p[index];
    }
    return v;
  }
};

std::string hexUpper(const std::uint8_t* bytes, std::size_t count) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// The GNU build id among the notes of one segment, or empty.
std::string buildIdInNotes(const std::vector<std::uint8_t>& notes, const Decoder& d) {
  std::size_t pos = 0;
  // A note starts with three 4-byte words. pos never passes the end of the notes, so the
  // subtraction cannot wrap.
  while (notes.size() - pos >= 12) {
    const std::uint64_t nameSize = d.read(&notes[pos], 4);
    const std::uint64_t descSize = d.read(&notes[pos + 4], 4);
    const std::uint64_t type = d.read(&notes[pos + 8], 4);
    pos += 12;
    // Name and description are padded to multiples of 4, so 5 becomes 8 and 4 stays 4. The 64-bit
    // type keeps the rounding from overflowing for sizes near the 32-bit limit.
    const std::uint64_t nameSpan = (nameSize + 3) & ~std::uint64_t{3};
    const std::uint64_t descSpan = (descSize + 3) & ~std::uint64_t{3};
    // Tests the description without its padding, so a last note that lacks the padding can still
    // supply the id. The padded size matters only when moving on to the next note, and is tested
    // there.
    if (nameSpan > notes.size() - pos || descSize > notes.size() - pos - nameSpan) {
      return {};
    }
    // The size of 4 includes the zero byte after GNU. Note types are numbered per owner name, so
    // the type alone does not identify a build id.
    const bool isGnu = nameSize == 4 && std::memcmp(&notes[pos], "GNU", 4) == 0;
    if (isGnu && type == NT_GNU_BUILD_ID && descSize > 0) {
      return hexUpper(&notes[pos + nameSpan], descSize);
    }
    if (descSpan > notes.size() - pos - nameSpan) {
      return {};
    }
    pos += nameSpan + descSpan;
  }
  return {};
}

}  // namespace

std::string VynExecutableImage::archName(std::uint16_t machine, bool is64Bit) {
  switch (machine) {
    case EM_X86_64:
      return "x86_64";
    case EM_386:
      return "i386";
    case EM_AARCH64:
      return "aarch64";
    case EM_ARM:
      return "arm";
    case EM_RISCV:
      // RISC-V has one machine number for both word sizes, so the file's class decides.
      return is64Bit ? "riscv64" : "riscv32";
    default:
      return {};
  }
}

std::optional<VynExecutableImage::Identity> VynExecutableImage::readIdentity(
    const std::filesystem::path& path) {
  File file(path);
  if (!file.isOpen()) {
    return std::nullopt;
  }
  const auto size = file.size();
  std::uint8_t ident[EI_NIDENT] = {};
  if (!size || !rangeFits(0, EI_NIDENT, *size) || !file.readAt(0, ident, EI_NIDENT) ||
      std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    return std::nullopt;
  }
  const bool is64 = ident[EI_CLASS] == ELFCLASS64;
  if (!is64 && ident[EI_CLASS] != ELFCLASS32) {
    return std::nullopt;
  }
  if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB) {
    return std::nullopt;
  }
  const Decoder d{ident[EI_DATA] == ELFDATA2MSB};
  const std::size_t headerSize = is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
  // Sized for the 64-bit header, the larger one, so it holds either layout.
  std::uint8_t header[sizeof(Elf64_Ehdr)] = {};
  if (!rangeFits(0, headerSize, *size) || !file.readAt(0, header, headerSize)) {
    return std::nullopt;
  }
  // Offsets of e_machine, e_phoff, e_phentsize and e_phnum in the two header layouts.
  const auto machine = static_cast<std::uint16_t>(d.read(header + 18, 2));
  const std::uint64_t phoff = is64 ? d.read(header + 32, 8) : d.read(header + 28, 4);
  const std::uint64_t phentsize = d.read(header + (is64 ? 54 : 42), 2);
  const std::uint64_t phnum = d.read(header + (is64 ? 56 : 44), 2);

  Identity identity;
  identity.is64Bit = is64;
  identity.arch = archName(machine, is64);

  const std::uint64_t minEntry = is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
  // The count is capped before the product is formed: at most 4096 entries of a 2-byte size cannot
  // overflow. An unusable table still returns the architecture.
  if (phnum == 0 || phnum > kMaxProgramHeaders || phentsize < minEntry ||
      !rangeFits(phoff, phnum * phentsize, *size)) {
    return identity;
  }
  std::vector<std::uint8_t> table(phnum * phentsize);
  if (!file.readAt(phoff, table.data(), table.size())) {
    return std::nullopt;
  }
  // Stops at the first segment that yields an id; one that is out of range or has no id is passed
  // over.
  for (std::uint64_t i = 0; i < phnum && identity.buildId.empty(); ++i) {
    const std::uint8_t* entry = table.data() + i * phentsize;
    if (d.read(entry, 4) != PT_NOTE) {
      continue;
    }
    // The file offset and size of the segment sit at bytes 8 and 32 of a 64-bit entry, and at 4
    // and 16 of a 32-bit one.
    const std::uint64_t offset = is64 ? d.read(entry + 8, 8) : d.read(entry + 4, 4);
    const std::uint64_t length = is64 ? d.read(entry + 32, 8) : d.read(entry + 16, 4);
    if (length == 0 || length > kMaxNoteSegment || !rangeFits(offset, length, *size)) {
      continue;
    }
    std::vector<std::uint8_t> notes(length);
    if (file.readAt(offset, notes.data(), notes.size())) {
      identity.buildId = buildIdInNotes(notes, d);
    }
  }
  return identity;
}

std::uint64_t VynExecutableImage::mainProgramHeaderAddress() {
  std::uint64_t address = 0;
  // The first object the loader reports is the main program.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* out = static_cast<std::uint64_t*>(data);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          // The segment loaded from file offset 0 begins with the ELF header, so its address is
          // the start of the image. dlpi_addr is the shift applied at load time: a program linked
          // at 0x400000 and not moved gives 0 + 0x400000. Without such a segment the answer stays
          // 0.
          if (ph.p_type == PT_LOAD && ph.p_offset == 0) {
            *out = info->dlpi_addr + ph.p_vaddr;
            break;
          }
        }
        // A nonzero result ends the walk after the first object, so shared libraries cannot
        // overwrite the address.
        return 1;
      },
      &address);
  return address;
}
