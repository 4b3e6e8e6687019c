#pragma once
// VynCrashImageTable: a copy of the loaded image list in fixed, preallocated memory, for the signal
// handler: finding the image of an address and the dynamic symbol nearest to it, with no allocation and
// no lock. It is refreshed outside the handler whenever the image list is read.
//
// The images' own symbol tables are read from their files, which takes a while for a large program: a
// refresh can leave that to a thread of its own, at a lower priority, and the table takes them in once
// they are read. A crash that comes while they are being read waits a moment for them (awaitFileSymbols).

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "KivoPlayerMac/crashreporter/compat/VynElfImageReader.h"

class VynElfSymbolFile;

class VynCrashImageTable {
 public:
  static constexpr std::size_t kMaxImages = 512;
  static constexpr std::size_t kMaxPath = 256;
  static constexpr std::size_t kMaxBuildId = 65;
  static constexpr std::size_t kMaxCpu = 16;

  struct Image {
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    char path[kMaxPath] = {};
    std::uint32_t shortNameOffset = 0;  // where the short name starts in path
    char uuid[kMaxBuildId] = {};
    char cpu[kMaxCpu] = {};
    std::uint64_t bias = 0;  // what symbol values are relative to
    std::uint64_t symtab = 0;
    std::uint64_t symbolCount = 0;
    std::uint64_t strtab = 0;
    std::uint64_t strtabSize = 0;
    // The image file's own symbol table, when it has one (kept for the process's life).
    const VynElfSymbolFile* fileSymbols = nullptr;

    const char* shortName() const { return path + shortNameOffset; }
    bool holds(std::uint64_t address) const { return base <= address && address - base <= size; }
  };

  // When a refresh reads the images' files for their own symbol tables.
  enum class FileSymbols {
    Now,         // before it returns
    Background,  // on a thread of their own: the images appear at once with the tables read so far
  };

  static VynCrashImageTable& shared();

  // Outside a signal handler: copies the images (paths longer than the slot are cut). Skipped while a
  // crash is being handled, so the handler never sees a table change under it.
  void refresh(const std::vector<VynElfImageFacts>& images, FileSymbols fileSymbols = FileSymbols::Now);
  // Signal-safe: while symbol tables are read in the background, waits for them up to the limit (not on
  // the reading thread itself, which cannot wait for itself). Answers whether none is left being read.
  bool awaitFileSymbols(pid_t self, std::chrono::milliseconds limit) const;
  bool fileSymbolsPending() const { return loaderThread_.load() != 0; }
  // For tests: runs on the background reader before it reads anything.
  void setBeforeBackgroundReadForTesting(std::function<void()> hook);
  // Set by the signal handler for the rest of the process's life.
  void freeze() { frozen_.store(true); }

  // Signal-safe readers.
  std::size_t count() const;
  const Image& at(std::size_t index) const;
  // The first image whose range holds the address, or null.
  const Image* find(std::uint64_t address) const;
  // Writes "<symbol> + <distance>" for the symbol that holds the address into buffer, from the dynamic
  // symbols and the image file's own symbol table (the nearer start wins); leaves it empty when none is
  // found. Dynamic symbol tables are read through VynSafeMemory, so an image unloaded since the refresh
  // does no harm.
  static void symbolicate(const Image& image, std::uint64_t address, char* buffer, std::size_t size);
  // The same for a return address: the symbol is looked up at address - 1 (a call can be the last
  // instruction of a function, so the return address may lie past its end), the distance is the return
  // address's own.
  static void symbolicateReturn(const Image& image, std::uint64_t address, char* buffer, std::size_t size);

 private:
  struct Snapshot {
    std::size_t count = 0;
    Image images[kMaxImages];
  };

  static void symbolicateAt(const Image& image,
                            std::uint64_t lookup,
                            std::uint64_t shown,
                            char* buffer,
                            std::size_t size);
  const Snapshot& current() const { return snapshots_[active_.load(std::memory_order_acquire)]; }
  // With refreshMutex_ held: fills the inactive snapshot from the facts and makes it the active one.
  void publish(const std::vector<VynElfImageFacts>& images,
               const std::vector<const VynElfSymbolFile*>& fileSymbols);
  // The background reader: reads the tables of the latest images, publishes them, again while refreshes
  // came in meanwhile.
  void readFileSymbols();

  Snapshot snapshots_[2];
  std::atomic<int> active_{0};
  std::atomic<bool> frozen_{false};
  std::mutex refreshMutex_;
  // Guarded by refreshMutex_: the images of the latest refresh, and the background reader's state.
  std::vector<VynElfImageFacts> latest_;
  bool readerRunning_ = false;
  bool readAgain_ = false;
  std::function<void()> beforeBackgroundRead_;
  std::atomic<pid_t> loaderThread_{0};  // the background reader's thread while it reads
};
