#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// A read-only mapping of a whole file, released at the end of the scope.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return;
    }
    struct stat facts {};
    if (fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size > 0) {
      void* data = mmap(nullptr, static_cast<std::size_t>(facts.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (data != MAP_FAILED) {
        data_ = static_cast<const unsigned char*>(data);
        size_ = static_cast<std::size_t>(facts.st_size);
      }
    }
    close(fd);
  }
  ~MappedFile() {
    if (data_ != nullptr) {
      munmap(const_cast<unsigned char*>(data_), size_);
    }
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // The range [offset, offset + length) when it lies inside the file, else null.
  const unsigned char* at(std::uint64_t offset, std::uint64_t length) const {
    if (data_ == nullptr || offset > size_ || length > size_ - offset) {
      return nullptr;
    }
    return data_ + offset;
  }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

VynElfSymbolFile VynElfSymbolFile::read(const std::string& path) {
  VynElfSymbolFile table;
  MappedFile file(path);
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file.at(0, sizeof(Elf64_Ehdr)));
  if (header == nullptr || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr)) {
    return table;
  }
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(
      file.at(header->e_shoff, std::uint64_t{header->e_shnum} * sizeof(Elf64_Shdr)));
  if (sections == nullptr) {
    return table;
  }
  for (std::size_t i = 0; i < header->e_shnum; ++i) {
    const Elf64_Shdr& symtab = sections[i];
    if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= header->e_shnum ||
        symtab.sh_entsize != sizeof(Elf64_Sym)) {
      continue;
    }
    const Elf64_Shdr& strtab = sections[symtab.sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.at(symtab.sh_offset, symtab.sh_size));
    const auto* strings = reinterpret_cast<const char*>(file.at(strtab.sh_offset, strtab.sh_size));
    if (symbols == nullptr || strings == nullptr || strtab.sh_size == 0) {
      continue;
    }
    std::size_t count = symtab.sh_size / sizeof(Elf64_Sym);
    for (std::size_t s = 0; s < count; ++s) {
      const Elf64_Sym& sym = symbols[s];
      int type = ELF64_ST_TYPE(sym.st_info);
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_shndx == SHN_UNDEF || sym.st_name == 0 ||
          sym.st_name >= strtab.sh_size || sym.st_value == 0) {
        continue;
      }
      const char* name = strings + sym.st_name;
      std::size_t length = strnlen(name, strtab.sh_size - sym.st_name);
      if (length == 0 || length == strtab.sh_size - sym.st_name) {
        continue;  // empty, or not ended inside the table
      }
      Symbol entry;
      entry.start = sym.st_value;
      entry.size = sym.st_size;
      entry.name = static_cast<std::uint32_t>(table.names_.size());
      table.names_.append(name, length);
      table.names_.push_back('\0');
      table.symbols_.push_back(entry);
    }
  }
  std::sort(table.symbols_.begin(), table.symbols_.end(), [](const Symbol& a, const Symbol& b) {
    return a.start != b.start ? a.start < b.start : a.size > b.size;
  });
  return table;
}

const VynElfSymbolFile* VynElfSymbolFile::load(const std::string& path) {
  static std::mutex mutex;
  // Kept for the process: the signal handler may read a table at any time, so none is ever released.
  static auto* tables = new std::map<std::string, std::unique_ptr<VynElfSymbolFile>>();
  std::lock_guard lock(mutex);
  auto found = tables->find(path);
  if (found == tables->end()) {
    auto table = std::make_unique<VynElfSymbolFile>(read(path));
    found = tables->emplace(path, table->empty() ? nullptr : std::move(table)).first;
  }
  return found->second.get();
}

const VynElfSymbolFile::Symbol* VynElfSymbolFile::find(std::uint64_t relative) const {
  // The last symbol starting at or below the address; then back over earlier ones that may still hold it
  // (a function and a shorter alias, or a nested range), bounded so a lookup stays short.
  std::size_t low = 0;
  std::size_t high = symbols_.size();
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if (symbols_[middle].start <= relative) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  constexpr std::size_t kLookBack = 16;
  for (std::size_t i = low, steps = 0; i > 0 && steps < kLookBack; --i, ++steps) {
    const Symbol& candidate = symbols_[i - 1];
    if (candidate.size == 0 ? candidate.start == relative : relative - candidate.start < candidate.size) {
      return &candidate;
    }
  }
  return nullptr;
}
