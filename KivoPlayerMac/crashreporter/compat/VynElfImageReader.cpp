/*
 * Gathers facts about a loaded ELF image from its mapped headers: address range, CPU, build id and
 * the place of its dynamic symbols. read() finds the range first, then the note and
 * dynamic-section walks fill in the rest, using Segments to check addresses against the image's
 * loaded segments before reading them. Facts that cannot be established keep their defaults, so a
 * partial result is normal. Symbols are not copied: only their addresses and sizes are recorded,
 * which hold while the image stays mapped.
 */
#include "KivoPlayerMac/crashreporter/compat/VynElfImageReader.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace {

// The loaded segments of one image, to check every address before it is read.
class Segments {
 public:
  // Keeps a reference, so the dl_phdr_info must outlive this object.
  explicit Segments(const dl_phdr_info& info) : info_(info) {}

  // True when [address, address + length) lies inside one loaded segment's file-backed bytes.
  bool contains(std::uint64_t address, std::uint64_t length) const {
    for (int i = 0; i < info_.dlpi_phnum; ++i) {
      const ElfW(Phdr)& ph = info_.dlpi_phdr[i];
      if (ph.p_type != PT_LOAD) {
        continue;
      }
      std::uint64_t start = info_.dlpi_addr + ph.p_vaddr;
      std::uint64_t end = start + ph.p_filesz;
      // Compares the length with the room left instead of adding it to the address, which could
      // wrap. An empty range right at the end counts as inside.
      if (address >= start && address <= end && length <= end - address) {
        return true;
      }
    }
    return false;
  }

  // The end of the loaded segment that holds address, or 0.
  std::uint64_t endOfSegmentHolding(std::uint64_t address) const {
    for (int i = 0; i < info_.dlpi_phnum; ++i) {
      const ElfW(Phdr)& ph = info_.dlpi_phdr[i];
      std::uint64_t start = info_.dlpi_addr + ph.p_vaddr;
      // The end is exclusive here, unlike in contains: an address equal to it is not held.
      if (ph.p_type == PT_LOAD && address >= start && address < start + ph.p_filesz) {
        return start + ph.p_filesz;
      }
    }
    return 0;
  }

 private:
  const dl_phdr_info& info_;
};

// Copies the bytes, so the address need not be aligned for T. The caller must have checked the
// range first.
template <class T>
T readAt(std::uint64_t address) {
  T value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(T));
  return value;
}

// Rounds up to a multiple of 4: 5 becomes 8, 4 stays 4. The 32-bit note sizes are widened first,
// so the addition cannot wrap.
std::uint64_t alignUp4(std::uint64_t value) {
  return (value + 3) & ~std::uint64_t{3};
}

// Walks the notes of each note segment until a build id is found. With a 4-byte name and a 20-byte
// description, the name starts at 12, the description at 16 and the next note at 36. A note whose
// sizes overrun the segment ends the walk of that segment only.
void readBuildId(const dl_phdr_info& info, const Segments& segments, VynElfImageFacts& facts) {
  for (int i = 0; i < info.dlpi_phnum && facts.buildId.empty(); ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) {
      continue;
    }
    std::uint64_t at = info.dlpi_addr + ph.p_vaddr;
    std::uint64_t end = at + ph.p_filesz;
    if (!segments.contains(at, ph.p_filesz)) {
      continue;
    }
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      auto note = readAt<ElfW(Nhdr)>(at);
      std::uint64_t name = at + sizeof(ElfW(Nhdr));
      // The loop condition guarantees name <= end, so this subtraction cannot wrap.
      if (note.n_namesz > end - name) {
        break;
      }
      std::uint64_t desc = name + alignUp4(note.n_namesz);
      // Name padding can carry desc past the end, so that is tested before subtracting.
      if (desc > end || note.n_descsz > end - desc) {
        break;
      }
      // The name size of 4 counts the terminating zero, and memcmp compares it too.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          std::memcmp(reinterpret_cast<const void*>(name), "GNU", 4) == 0 && note.n_descsz > 0) {
        facts.buildId =
            VynElfImageReader::encode16(reinterpret_cast<const unsigned char*>(desc), note.n_descsz);
        break;
      }
      at = desc + alignUp4(note.n_descsz);
    }
  }
}

// The number of symbols of a GNU hash table: one past the highest index its chains reach.
std::uint64_t gnuHashSymbolCount(std::uint64_t table, const Segments& segments) {
  // A GNU hash table stores no symbol count, so it is worked out: take the highest chain start in
  // the buckets, then follow that chain to the entry whose low bit marks its end. With symoffset
  // 1, buckets 1 and 5, and the mark on symbol 6, the answer is 7.
  if (!segments.contains(table, 16)) {
    return 0;
  }
  auto nbuckets = readAt<std::uint32_t>(table);
  auto symoffset = readAt<std::uint32_t>(table + 4);
  auto bloomSize = readAt<std::uint32_t>(table + 8);
  std::uint64_t buckets = table + 16 + std::uint64_t{bloomSize} * sizeof(ElfW(Addr));
  std::uint64_t chains = buckets + std::uint64_t{nbuckets} * 4;
  if (!segments.contains(buckets, std::uint64_t{nbuckets} * 4)) {
    return 0;
  }
  std::uint32_t last = 0;
  for (std::uint32_t b = 0; b < nbuckets; ++b) {
    last = std::max(last, readAt<std::uint32_t>(buckets + 4ull * b));
  }
  // No bucket leads to a hashed symbol, leaving just the unhashed ones below symoffset.
  if (last < symoffset) {
    return symoffset;
  }
  for (;;) {
    std::uint64_t entry = chains + 4ull * (last - symoffset);
    // Checked at every step, so a chain without an end mark stops at the segment's edge and gives
    // 0.
    if (!segments.contains(entry, 4)) {
      return 0;
    }
    if (readAt<std::uint32_t>(entry) & 1u) {
      return std::uint64_t{last} + 1;
    }
    ++last;
  }
}

void readDynamicSymbols(const dl_phdr_info& info, const Segments& segments, VynElfImageFacts& facts) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) {
      continue;
    }
    std::uint64_t at = info.dlpi_addr + ph.p_vaddr;
    std::uint64_t count = ph.p_memsz / sizeof(ElfW(Dyn));
    // One check covers the whole section, so the entry reads below need none of their own.
    if (!segments.contains(at, count * sizeof(ElfW(Dyn)))) {
      return;
    }
    // The dynamic linker rewrites most pointers to absolute addresses; those it left alone (for example in
    // the kernel's virtual image) are still relative to the load bias.
    auto absolute = [&](std::uint64_t value) {
      return value < info.dlpi_addr ? value + info.dlpi_addr : value;
    };
    std::uint64_t symtab = 0, strtab = 0, strsz = 0, hash = 0, gnuHash = 0, syment = sizeof(ElfW(Sym));
    // Entries may come in any order, so all values are collected before they are judged together.
    for (std::uint64_t d = 0; d < count; ++d) {
      auto dyn = readAt<ElfW(Dyn)>(at + d * sizeof(ElfW(Dyn)));
      if (dyn.d_tag == DT_NULL) {
        break;
      }
      switch (dyn.d_tag) {
        case DT_SYMTAB:
          symtab = absolute(dyn.d_un.d_ptr);
          break;
        case DT_STRTAB:
          strtab = absolute(dyn.d_un.d_ptr);
          break;
        case DT_STRSZ:
          strsz = dyn.d_un.d_val;
          break;
        case DT_HASH:
          hash = absolute(dyn.d_un.d_ptr);
          break;
        case DT_GNU_HASH:
          gnuHash = absolute(dyn.d_un.d_ptr);
          break;
        case DT_SYMENT:
          syment = dyn.d_un.d_val;
          break;
        default:
          break;
      }
    }
    // The symbol scan in VynCrashImageTable steps by sizeof(ElfW(Sym)), so a table with another
    // entry size is not recorded.
    if (syment != sizeof(ElfW(Sym)) || symtab == 0 || strtab == 0 || strsz == 0 ||
        !segments.contains(strtab, strsz)) {
      return;
    }
    std::uint64_t symbols = 0;
    // The second word of a DT_HASH table is its chain count, which equals the number of symbols.
    // The GNU table is the fallback, also when this one lies outside the loaded segments.
    if (hash != 0 && segments.contains(hash, 8)) {
      symbols = readAt<std::uint32_t>(hash + 4);
    } else if (gnuHash != 0) {
      symbols = gnuHashSymbolCount(gnuHash, segments);
    }
    std::uint64_t segmentEnd = segments.endOfSegmentHolding(symtab);
    if (segmentEnd == 0) {
      return;
    }
    // Cuts the count to what fits before the segment's end, so a wrong hash table cannot lead
    // readers past it. It is 0 when neither hash table gave a count.
    symbols = std::min(symbols, (segmentEnd - symtab) / sizeof(ElfW(Sym)));
    facts.symtab = symtab;
    facts.symbolCount = symbols;
    facts.strtab = strtab;
    facts.strtabSize = strsz;
    return;
  }
}

}  // namespace

std::string VynElfImageReader::cpuName(std::int32_t machine, std::int32_t flags) {
  if (machine == EM_X86_64) {
    return "x86_64";
  }
  if (machine == EM_386) {
    return "x86";
  }
  // Other machines are shown by the low bytes of both numbers: machine 183 with flags 0 gives
  // "cpu_183.0".
  return "cpu_" + std::to_string(machine & 0xff) + "." + std::to_string(flags & 0xff);
}

std::string VynElfImageReader::encode16(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xf];
  }
  return text;
}

// The range runs from the lowest loadable segment to the end of the last executable one. With
// segments at 0x0 (read-only) and 0x1000 (executable, 0x2000 long), the size is 0x3000; data
// segments after that are not counted.
VynElfImageFacts VynElfImageReader::read(const dl_phdr_info& info, const std::string& path) {
  VynElfImageFacts facts;
  facts.path = path;
  facts.bias = info.dlpi_addr;
  Segments segments(info);
  bool haveBase = false;
  std::uint64_t textEnd = 0;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) {
      continue;
    }
    std::uint64_t start = info.dlpi_addr + ph.p_vaddr;
    // A separate flag is needed because 0 is a possible base address.
    if (!haveBase || start < facts.base) {
      facts.base = start;
      haveBase = true;
    }
    if (ph.p_flags & PF_X) {
      textEnd = std::max(textEnd, start + ph.p_memsz);
      facts.textFound = true;
    }
  }
  // Without a loadable segment no address can be checked, so only the path and bias are returned.
  if (!haveBase) {
    return facts;
  }
  if (facts.textFound) {
    facts.size = textEnd - facts.base;
  }
  if (segments.contains(facts.base, sizeof(ElfW(Ehdr)))) {
    auto header = readAt<ElfW(Ehdr)>(facts.base);
    // The magic is recorded even when it is not ELF's; headerFound and the CPU name require a
    // 64-bit ELF header.
    std::memcpy(&facts.magic, header.e_ident, sizeof(facts.magic));
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64) {
      facts.headerFound = true;
      facts.cpu = cpuName(header.e_machine, static_cast<std::int32_t>(header.e_flags));
    }
  }
  readBuildId(info, segments, facts);
  readDynamicSymbols(info, segments, facts);
  return facts;
}
