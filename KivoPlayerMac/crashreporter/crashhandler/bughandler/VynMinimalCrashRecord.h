#pragma once
// VynMinimalCrashRecord: the durable first trace of a crash, written in the signal handler before the save
// path runs, with async-signal-safe calls only (write(2) to a file opened at install). Each crash appends
// one block: its facts and its crash log. The save path appends a completion line for its thread once the
// full record is stored. At the next launch, a block that no completion line followed (the save path
// hung and the watchdog ended the process, or a second thread crashed meanwhile) becomes a crash record.

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct VynCrashCapture;

class VynMinimalCrashRecord {
 public:
  static constexpr const char* kFileName = "crash_minimal.log";

  // A block of the file that no completion line followed.
  struct Pending {
    std::int64_t time = 0;  // ms since 1970
    std::string type;
    std::string error;
    std::string address;
    pid_t thread = 0;
    std::string log;  // the crash log, cut where the block ends when it was not written in full
  };

  static VynMinimalCrashRecord& shared();

  // ---- Outside a signal handler ----
  // The blocks of the file at path that no completion line of their thread followed, in file order.
  static std::vector<Pending> readPending(const std::filesystem::path& path);
  // Opens the file at path for the crash path, emptied; false when it cannot be opened.
  bool open(const std::filesystem::path& path);
  void close();
  bool isOpen() const { return fd_.load() >= 0; }

  // ---- Signal-safe ----
  // Appends the crash's block (one write, so blocks of two threads never mix).
  void write(const VynCrashCapture& capture, const char* log, std::size_t length);
  // Notes that the crash of that thread is stored in full.
  void markComplete(pid_t thread);

 private:
  std::atomic<int> fd_{-1};
};
