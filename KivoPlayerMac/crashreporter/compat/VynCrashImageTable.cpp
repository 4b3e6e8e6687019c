/*
 * Keeps two fixed snapshots of the loaded images, fills the idle one and flips an atomic index, so
 * a signal handler can look up an address without a lock. Refreshes and the background reader
 * change latest_ and publish under refreshMutex_, and both check the frozen flag first. In
 * background mode a refresh publishes with the symbol tables already at hand, then one detached
 * thread loads the rest and publishes again.
 */
#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"

#include <elf.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"
#include "KivoPlayerMac/crashreporter/compat/VynSafeMemory.h"

namespace {

// Cuts text that does not fit and always ends it with a zero. The size must be at least 1, as size
// - 1 would wrap at 0.
void copyText(char* destination, std::size_t size, const std::string& text) {
  std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

// Appends text to buffer at position, keeping the terminating zero; answers the new position.
std::size_t append(char* buffer, std::size_t size, std::size_t position, const char* text) {
  // One byte stays reserved for the zero, so once the buffer is full further appends change
  // nothing.
  while (*text && position + 1 < size) {
    buffer[position++] = *text++;
  }
  buffer[position] = '\0';
  return position;
}

// Digits come out lowest first and are then reversed. The largest 64-bit value has 20 digits, so
// 24 bytes hold it with its zero; the do-while makes 0 print as "0".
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

void VynCrashImageTable::refresh(const std::vector<VynElfImageFacts>& images, FileSymbols fileSymbols) {
  const std::size_t count = std::min(images.size(), kMaxImages);
  std::vector<const VynElfSymbolFile*> tables(count, nullptr);
  if (fileSymbols == FileSymbols::Now) {
    // Read before the snapshot is touched: a file is read once per process, later refreshes find it kept.
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& path = images[i].path;
      tables[i] = path.starts_with("/") ? VynElfSymbolFile::load(path) : nullptr;
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      tables[i] = VynElfSymbolFile::loaded(images[i].path);
    }
  }
  std::lock_guard lock(refreshMutex_);
  if (frozen_.load()) {
    return;
  }
  latest_.assign(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(count));
  publish(latest_, tables);
  if (fileSymbols == FileSymbols::Now) {
    return;
  }
  // Only one reader runs at a time. A running one is told to go round again and will find the new
  // list in latest_.
  if (readerRunning_) {
    readAgain_ = true;
    return;
  }
  readerRunning_ = true;
  // Marked before the thread starts, so a crash right after this call already knows to wait.
  loaderThread_.store(-1);
  std::thread([this] { readFileSymbols(); }).detach();
}

void VynCrashImageTable::readFileSymbols() {
  const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  // Replaces the -1 placeholder with the real thread id, so awaitFileSymbols can tell when it is
  // called on this very thread and give up at once.
  loaderThread_.store(self);
  // Behind the work the program starts with: on Linux the nice value is the thread's own.
  setpriority(PRIO_PROCESS, static_cast<id_t>(self), 10);
  std::function<void()> before;
  std::vector<std::string> paths;
  {
    std::lock_guard lock(refreshMutex_);
    // Copied under the lock but run outside it, so the hook may call refresh without deadlock.
    before = beforeBackgroundRead_;
  }
  if (before) {
    before();
  }
  while (true) {
    {
      // Paths are copied so the slow file reads below run without the lock and do not hold up a
      // refresh.
      std::lock_guard lock(refreshMutex_);
      paths.clear();
      for (const VynElfImageFacts& facts : latest_) {
        paths.push_back(facts.path);
      }
    }
    for (const std::string& path : paths) {
      if (path.starts_with("/")) {
        VynElfSymbolFile::load(path);
      }
    }
    // A refresh may have replaced latest_ during the reads, so the tables are looked up again for
    // the images now in it, keeping both lists the same length and order.
    std::lock_guard lock(refreshMutex_);
    if (!frozen_.load()) {
      std::vector<const VynElfSymbolFile*> tables;
      for (const VynElfImageFacts& facts : latest_) {
        tables.push_back(VynElfSymbolFile::loaded(facts.path));
      }
      publish(latest_, tables);
    }
    // Testing readAgain_ and clearing readerRunning_ under one lock leaves no gap: a refresh
    // either sees the reader running and asks for another round, or starts a new thread.
    if (!readAgain_ || frozen_.load()) {
      readerRunning_ = false;
      readAgain_ = false;
      loaderThread_.store(0);
      return;
    }
    readAgain_ = false;
  }
}

void VynCrashImageTable::publish(const std::vector<VynElfImageFacts>& images,
                                 const std::vector<const VynElfSymbolFile*>& fileSymbols) {
  // Writes only the snapshot that is not active, then switches to it. The two slots alternate, so
  // the caller must hold refreshMutex_ to keep two writers off the same slot.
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
    // Searched in the copied path, so the offset stays inside it even when the path was cut:
    // "/usr/lib/libm.so" has its last slash at 8 and gives 9.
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
  // The release store pairs with the acquire load in current(): a reader that sees the new index
  // also sees the filled images.
  active_.store(next, std::memory_order_release);
}

// Polls in 5 ms steps, using no lock or condition variable. Time is counted in steps, not
// measured: a limit of 12 ms allows three sleeps. The pending check comes first, so a limit of 0
// still answers true when nothing is being read.
bool VynCrashImageTable::awaitFileSymbols(pid_t self, std::chrono::milliseconds limit) const {
  constexpr long kStepMs = 5;
  for (long waited = 0;; waited += kStepMs) {
    const pid_t loader = loaderThread_.load();
    if (loader == 0) {
      return true;
    }
    if (loader == self || waited >= limit.count()) {
      return false;
    }
    timespec step{0, kStepMs * 1000000};
    nanosleep(&step, nullptr);
  }
}

void VynCrashImageTable::setBeforeBackgroundReadForTesting(std::function<void()> hook) {
  std::lock_guard lock(refreshMutex_);
  beforeBackgroundRead_ = std::move(hook);
}

std::size_t VynCrashImageTable::count() const {
  return current().count;
}

// The index is not checked; it must be below the count of the same snapshot.
const VynCrashImageTable::Image& VynCrashImageTable::at(std::size_t index) const {
  return current().images[index];
}

const VynCrashImageTable::Image* VynCrashImageTable::find(std::uint64_t address) const {
  // Taken once, so the count and the images belong to the same snapshot even if a refresh switches
  // meanwhile.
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

// For a function at 0x1000 of size 0x20 whose last instruction is a call, the return address is
// 0x1020: the lookup uses 0x101F and finds the function, while the text shows + 32. Address 0 is
// kept as it is, since subtracting 1 would wrap.
void VynCrashImageTable::symbolicateReturn(const Image& image,
                                           std::uint64_t address,
                                           char* buffer,
                                           std::size_t size) {
  symbolicateAt(image, address == 0 ? 0 : address - 1, address, buffer, size);
}

// The first address chooses the symbol; shown only sets the printed distance. Both candidate
// tables are searched, and the buffer stays an empty string when neither names the address.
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
  // File symbols are relative to the load bias; an address below it would wrap in the subtraction.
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
  // Reads the table in pieces small enough for the stack, with no allocation.
  constexpr std::size_t kBatch = 128;
  ElfW(Sym) symbols[kBatch];
  bool found = false;
  ElfW(Sym) best{};
  for (std::uint64_t first = 0; first < image.symbolCount; first += kBatch) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBatch, image.symbolCount - first));
    // A failed read ends the scan but keeps the best match found so far.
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
      // A sized symbol covers its start up to, not including, start plus size: 0x100 with size
      // 0x10 holds 0x10F but not 0x110. A symbol without a size matches its exact start only.
      if (sym.st_size != 0 ? address - absoluteStart >= sym.st_size : address != absoluteStart) {
        continue;
      }
      // Among symbols that overlap, the highest start wins; on a tie the first one stays.
      if (!found || sym.st_value > best.st_value) {
        best = sym;
        found = true;
      }
    }
  }
  // The file's symbol must start strictly later to win; at equal starts the dynamic name is used.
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
  // Reads at most 255 bytes and never past the string table's end.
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
