#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"
#include "KivoPlayerMac/crashreporter/compat/VynSafeMemory.h"

namespace {

void copyText(char* destination, std::size_t size, const std::string& text) {
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// Appends text to buffer at position, keeping the terminating zero; answers the new position.
std::size_t append(char* buffer, std::size_t size, std::size_t position, const char* text) {
  while (*text && position + 1 < size) {
    buffer[position++] = *text++;
  }
  buffer[position] = '\0';
  return position;
}

std::size_t appendDecimal(char* buffer, std::size_t size, std::size_t position, std::uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[24];
  for (int i = 0; i < n; ++i) {
    text[i] = digits[n - 1 - i];
  }
  text[n] = '\0';
  return append(buffer, size, position, text);
}

}  // namespace

VynCrashImageTable& VynCrashImageTable::shared() {
  static VynCrashImageTable* table = new VynCrashImageTable();  // lives for the process; never destroyed
  return *table;
}

void VynCrashImageTable::refresh(const std::vector<VynElfImageFacts>& images) {
  std::lock_guard lock(refreshMutex_);
  if (frozen_.load()) {
    return;
  }
  // Read before the snapshot is touched: a file is read once per process, later refreshes find it kept.
  std::vector<const VynElfSymbolFile*> fileSymbols;
  for (std::size_t i = 0; i < std::min(images.size(), kMaxImages); ++i) {
    const std::string& path = images[i].path;
    fileSymbols.push_back(path.starts_with("/") ? VynElfSymbolFile::load(path) : nullptr);
  }
  int next = 1 - active_.load();
  Snapshot& snapshot = snapshots_[next];
  snapshot.count = std::min(images.size(), kMaxImages);
  for (std::size_t i = 0; i < snapshot.count; ++i) {
    const VynElfImageFacts& facts = images[i];
    Image& image = snapshot.images[i];
    image = Image{};
    image.base = facts.base;
    image.size = facts.size;
    copyText(image.path, kMaxPath, facts.path);
    const char* slash = std::strrchr(image.path, '/');
    image.shortNameOffset = slash ? static_cast<std::uint32_t>(slash - image.path + 1) : 0;
    copyText(image.uuid, kMaxBuildId, facts.buildId);
    copyText(image.cpu, kMaxCpu, facts.cpu);
    image.bias = facts.bias;
    image.symtab = facts.symtab;
    image.symbolCount = facts.symbolCount;
    image.strtab = facts.strtab;
    image.strtabSize = facts.strtabSize;
    image.fileSymbols = fileSymbols[i];
  }
  active_.store(next, std::memory_order_release);
}

std::size_t VynCrashImageTable::count() const {
  return current().count;
}

const VynCrashImageTable::Image& VynCrashImageTable::at(std::size_t index) const {
  return current().images[index];
}

const VynCrashImageTable::Image* VynCrashImageTable::find(std::uint64_t address) const {
  const Snapshot& snapshot = current();
  for (std::size_t i = 0; i < snapshot.count; ++i) {
    if (snapshot.images[i].holds(address)) {
      return &snapshot.images[i];
    }
  }
  return nullptr;
}

void VynCrashImageTable::symbolicate(const Image& image,
                                     std::uint64_t address,
                                     char* buffer,
                                     std::size_t size) {
  symbolicateAt(image, address, address, buffer, size);
}

void VynCrashImageTable::symbolicateReturn(const Image& image,
                                           std::uint64_t address,
                                           char* buffer,
                                           std::size_t size) {
  symbolicateAt(image, address == 0 ? 0 : address - 1, address, buffer, size);
}

void VynCrashImageTable::symbolicateAt(const Image& image,
                                       std::uint64_t address,
                                       std::uint64_t shown,
                                       char* buffer,
                                       std::size_t size) {
  if (size == 0) {
    return;
  }
  buffer[0] = '\0';
  // The file's own table first: it also names the functions that are not exported.
  const VynElfSymbolFile::Symbol* fileSymbol = nullptr;
  if (image.fileSymbols != nullptr && address >= image.bias) {
    fileSymbol = image.fileSymbols->find(address - image.bias);
  }
  if (image.symtab == 0 || image.symbolCount == 0) {
    if (fileSymbol != nullptr) {
      std::size_t position = append(buffer, size, 0, image.fileSymbols->nameOf(*fileSymbol));
      position = append(buffer, size, position, " + ");
      appendDecimal(buffer, size, position, shown - (image.bias + fileSymbol->start));
    }
    return;
  }
  constexpr std::size_t kBatch = 128;
  ElfW(Sym) symbols[kBatch];
  bool found = false;
  ElfW(Sym) best{};
  for (std::uint64_t first = 0; first < image.symbolCount; first += kBatch) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, image.symbolCount - first));
    if (!VynSafeMemory::read(image.symtab + first * sizeof(ElfW(Sym)), symbols, n * sizeof(ElfW(Sym)))) {
      break;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const ElfW(Sym)& sym = symbols[i];
      int type = ELF64_ST_TYPE(sym.st_info);
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0 ||
          (type != STT_FUNC && type != STT_OBJECT && type != STT_NOTYPE && type != STT_GNU_IFUNC)) {
        continue;
      }
      std::uint64_t absoluteStart = image.bias + sym.st_value;
      if (absoluteStart > address) {
        continue;
      }
      if (sym.st_size != 0 ? address - absoluteStart >= sym.st_size : address != absoluteStart) {
        continue;
      }
      if (!found || sym.st_value > best.st_value) {
        best = sym;
        found = true;
      }
    }
  }
  if (fileSymbol != nullptr && (!found || fileSymbol->start > best.st_value)) {
    std::size_t position = append(buffer, size, 0, image.fileSymbols->nameOf(*fileSymbol));
    position = append(buffer, size, position, " + ");
    appendDecimal(buffer, size, position, shown - (image.bias + fileSymbol->start));
    return;
  }
  if (!found || best.st_name >= image.strtabSize) {
    return;
  }
  char name[256];
  std::size_t limit =
      static_cast<std::size_t>(std::min<std::uint64_t>(sizeof(name) - 1, image.strtabSize - best.st_name));
  // Read the name in one piece when the whole slot is readable, else byte by byte up to the first bad byte.
  if (!VynSafeMemory::read(image.strtab + best.st_name, name, limit)) {
    std::size_t n = 0;
    while (n < limit && VynSafeMemory::read(image.strtab + best.st_name + n, name + n, 1) &&
           name[n] != '\0') {
      ++n;
    }
    limit = n;
  }
  name[limit] = '\0';
  if (name[0] == '\0') {
    return;
  }
  std::uint64_t start = image.bias + best.st_value;
  std::size_t position = append(buffer, size, 0, name);
  position = append(buffer, size, position, " + ");
  appendDecimal(buffer, size, position, shown - start);
}
