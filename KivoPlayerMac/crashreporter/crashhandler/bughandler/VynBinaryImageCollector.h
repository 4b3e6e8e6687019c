#pragma once
// VynBinaryImageCollector: the process's list of loaded images (executable, libraries, the kernel's virtual
// image) read from the dynamic linker: the image that holds an address, the image lines of crash logs and
// the image facts of a crash record. Reading the list also refreshes the signal handler's copy.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynMachImageInfo.h"

class VynCrashData;

class VynBinaryImageCollector {
 public:
  static VynBinaryImageCollector& sharedInstance();

  // Reads the list when it is empty or when libraries were loaded or unloaded since it was read. The
  // signal handler's copy takes the images' own symbol tables as fileSymbols says.
  void loadBinarys(VynCrashImageTable::FileSymbols fileSymbols = VynCrashImageTable::FileSymbols::Now);
  // Reads the list again whatever it holds.
  void reloadBinarys(VynCrashImageTable::FileSymbols fileSymbols = VynCrashImageTable::FileSymbols::Now);
  // A fresh list; the stored one is not touched and nothing is logged.
  std::vector<VynMachImageInfo> collectBinaryImages() const;
  std::vector<VynMachImageInfo> getAllBinarys() const;
  // The first stored image whose range holds the address (its end included).
  std::optional<VynMachImageInfo> getImageByAddr(std::uint64_t address) const;
  // Writes the crash's image facts into the record: the executable's into its process fields, the images
  // that hold frames of some thread into crashBinInfos. Nothing happens without a name or a list.
  void collectBinaryInfos(const std::optional<std::string>& processName, VynCrashData& record) const;

  std::vector<VynMachImageInfo> vynBinaryInfos() const { return getAllBinarys(); }
  void setVynBinaryInfos(std::vector<VynMachImageInfo> images);

  // The CPU name of an ELF machine type and flags (see VynElfImageReader::cpuName).
  static std::string getcpu(std::int32_t type, std::int32_t subType);

 private:
  VynBinaryImageCollector() = default;
  std::vector<VynMachImageInfo> readAll(bool logFailures) const;

  mutable std::mutex mutex_;
  std::vector<VynMachImageInfo> images_;
  std::uint64_t readAdds_ = 0;  // the dynamic linker's load and unload counts when the list was read
  std::uint64_t readSubs_ = 0;
};
