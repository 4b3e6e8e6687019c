// A burst of preference changes on the global storage space, as a slider dragged through its range makes
// them: prints the changes, the space files written (renames), the fsyncs, the time the burst took on the
// writing thread and the time until the file held the last value. The system calls are counted by this
// program's own fsync/fdatasync/rename/renameat definitions, which the whole process (the static libraries
// and libstdc++ alike) calls in place of the C library's and which forward to it.
// Usage: bench_preference_saves [changes, default 2000]

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"

namespace {

std::atomic<long> fsyncs{0};
std::atomic<long> renames{0};

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  ++fsyncs;
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  ++fsyncs;
  return real(fd);
}

int rename(const char* from, const char* to) {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  ++renames;
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  ++renames;
  return real(fromFolder, from, toFolder, to);
}

}  // extern "C"

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (changes <= 0) {
    std::fprintf(stderr, "usage: %s [changes]\n", argv[0]);
    return 2;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "preference-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  int status = 0;
  {
    auto manager = KVPPStorageManager::managerWithBaseFolder(folder.string());
    auto space = manager->getGlobalStorageSpace();
    // The start-up's own saves are not part of the burst.
    manager->synchronize();
    fsyncs = 0;
    renames = 0;

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < changes; ++i) {
      space->setPreferenceValue(pal::Value(i), KVPPreferencePlayerWindowMode);
    }
    const double burstMs = millisecondsSince(start);
    std::dynamic_pointer_cast<KVPFileStorageSpace>(space)->waitForPendingSaves();
    const double flushedMs = millisecondsSince(start);
    const long writes = renames.load();
    const long syncs = fsyncs.load();

    auto reread = KVPPStorageManager::managerWithBaseFolder(folder.string());
    const bool last = reread->preferenceValueForKey(KVPPreferencePlayerWindowMode) == pal::Value(changes - 1);
    std::printf("%-8s %-8s %-8s %-10s %-12s %s\n", "changes", "writes", "fsyncs", "burst_ms", "flushed_ms",
                "file_holds_last");
    std::printf("%-8d %-8ld %-8ld %-10.1f %-12.1f %s\n", changes, writes, syncs, burstMs, flushedMs,
                last ? "yes" : "NO");
    status = last ? 0 : 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
