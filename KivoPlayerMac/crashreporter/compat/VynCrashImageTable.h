#pragma once
// VynCrashImageTable: a copy of the loaded image list in fixed, preallocated memory, for the signal
// handler: finding the image of an address and the dynamic symbol nearest to it, with no allocation and
// no lock. It is refreshed outside the handler whenever the image list is read.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "KivoPlayerMac/crashreporter/compat/VynElfImageReader.h"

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

    const char* shortName() const { return path + shortNameOffset; }
    bool holds(std::uint64_t address) const { return base <= address && address - base <= size; }
  };

  static VynCrashImageTable& shared();

  // Outside a signal handler: copies the images (paths longer than the slot are cut). Skipped while a
  // crash is being handled, so the handler never sees a table change under it.
  void refresh(const std::vector<VynElfImageFacts>& images);
  // Set by the signal handler for the rest of the process's life.
  void freeze() { frozen_.store(true); }

  // Signal-safe readers.
  std::size_t count() const;
  const Image& at(std::size_t index) const;
  // The first image whose range holds the address, or null.
  const Image* find(std::uint64_t address) const;
  // Writes "<symbol> + <distance>" (or the name alone at distance 0 when the symbol has no start) for the
  // nearest dynamic symbol at or below the address into buffer; leaves it empty when none is found.
  // Symbol tables are read through VynSafeMemory, so an image unloaded since the refresh does no harm.
  static void symbolicate(const Image& image, std::uint64_t address, char* buffer, std::size_t size);

 private:
  struct Snapshot {
    std::size_t count = 0;
    Image images[kMaxImages];
  };

  const Snapshot& current() const { return snapshots_[active_.load(std::memory_order_acquire)]; }

  Snapshot snapshots_[2];
  std::atomic<int> active_{0};
  std::atomic<bool> frozen_{false};
  std::mutex refreshMutex_;
};
