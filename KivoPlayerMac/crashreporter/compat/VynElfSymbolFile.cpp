#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A file read in pieces with pread, closed at the end of the scope. Most images have no symbol table of
// their own, and their header and section table are a few kilobytes: reading only those is far cheaper
// than mapping the whole file and unmapping it again, which costs every thread of the process a TLB flush.
class FileReader {
 public:
  explicit FileReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat facts {};
    if (fd_ >= 0 && fstat(fd_, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size > 0) {
      size_ = static_cast<std::uint64_t>(facts.st_size);
    }
  }
  ~FileReader() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Reads the bytes [offset, offset + length) into destination; false when they do not lie inside the
  // file or cannot be read.
  bool readInto(std::uint64_t offset, std::uint64_t length, void* destination) const {
    if (size_ == 0 || offset > size_ || length > size_ - offset) {
      return false;
    }
    auto* bytes = static_cast<unsigned char*>(destination);
    std::uint64_t done = 0;
    while (done < length) {
      const ssize_t n = pread(fd_, bytes + done, static_cast<std::size_t>(length - done),
                              static_cast<off_t>(offset + done));
      if (n <= 0) {
        return false;
      }
      done += static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace

VynElfSymbolFile VynElfSymbolFile::read(const std::string& path) {
  VynElfSymbolFile table;
  FileReader file(path);
  Elf64_Ehdr header;
  if (!file.readInto(0, sizeof header, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)) {
    return table;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!file.readInto(header.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) {
    return table;
  }
  // The names stay in the string table as the file has it, read once into names_: the symbols keep offsets
  // into it. The symbols themselves are read a slice at a time through one small buffer. Fresh memory
  // costs a page fault per page touched, so the reading touches little more than what is kept.
  constexpr std::size_t kSlice = 2048;
  std::vector<Elf64_Sym> slice(kSlice);
  for (const Elf64_Shdr& symtab : sections) {
    if (symtab.sh_type != SHT_SYMTAB || symtab.sh_link >= header.e_shnum ||
        symtab.sh_entsize != sizeof(Elf64_Sym)) {
      continue;
    }
    const Elf64_Shdr& strtab = sections[symtab.sh_link];
    const std::size_t base = table.names_.size();
    if (strtab.sh_size == 0 || strtab.sh_size > UINT32_MAX - base) {
      continue;
    }
    table.names_.resize(base + strtab.sh_size);
    if (!file.readInto(strtab.sh_offset, strtab.sh_size, table.names_.data() + base)) {
      table.names_.resize(base);
      continue;
    }
    const char* strings = table.names_.data() + base;
    const std::uint64_t count = symtab.sh_size / sizeof(Elf64_Sym);
    table.symbols_.reserve(table.symbols_.size() + static_cast<std::size_t>(count));
    for (std::uint64_t first = 0; first < count; first += kSlice) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, count - first));
      if (!file.readInto(symtab.sh_offset + first * sizeof(Elf64_Sym), n * sizeof(Elf64_Sym), slice.data())) {
        break;
      }
      for (std::size_t s = 0; s < n; ++s) {
        const Elf64_Sym& sym = slice[s];
        int type = ELF64_ST_TYPE(sym.st_info);
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || sym.st_shndx == SHN_UNDEF || sym.st_name == 0 ||
            sym.st_name >= strtab.sh_size || sym.st_value == 0) {
          continue;
        }
        std::size_t length = strnlen(strings + sym.st_name, strtab.sh_size - sym.st_name);
        if (length == 0 || length == strtab.sh_size - sym.st_name) {
          continue;  // empty, or not ended inside the table
        }
        Symbol entry;
        entry.start = sym.st_value;
        entry.size = sym.st_size;
        entry.name = static_cast<std::uint32_t>(base + sym.st_name);
        table.symbols_.push_back(entry);
      }
    }
  }
  std::sort(table.symbols_.begin(), table.symbols_.end(), [](const Symbol& a, const Symbol& b) {
    return a.start != b.start ? a.start < b.start : a.size > b.size;
  });
  return table;
}

namespace {

struct TableStore {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<VynElfSymbolFile>> tables;
};

TableStore& tableStore() {
  // Kept for the process: the signal handler may read a table at any time, so none is ever released.
  static auto* store = new TableStore();
  return *store;
}

}  // namespace

const VynElfSymbolFile* VynElfSymbolFile::load(const std::string& path) {
  TableStore& store = tableStore();
  {
    std::lock_guard lock(store.mutex);
    if (auto found = store.tables.find(path); found != store.tables.end()) {
      return found->second.get();
    }
  }
  // Read without the lock, so a look-up of another file need not wait for this one; of two readers of the
  // same file, the first to finish stores its table.
  auto table = std::make_unique<VynElfSymbolFile>(read(path));
  std::lock_guard lock(store.mutex);
  auto found = store.tables.emplace(path, table->empty() ? nullptr : std::move(table)).first;
  return found->second.get();
}

const VynElfSymbolFile* VynElfSymbolFile::loaded(const std::string& path) {
  TableStore& store = tableStore();
  std::lock_guard lock(store.mutex);
  auto found = store.tables.find(path);
  return found == store.tables.end() ? nullptr : found->second.get();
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
