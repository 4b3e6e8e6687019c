// Crash capture over many runs: for each kind of crash, a child process installs the handlers and dies of
// it, many times. Prints for each kind the records written, the stacks right (the crashing function first
// among the program's own frames, the thread's start present) and the time from just before the fault to
// the record on disk (median and max). Usage: bench_crash_stacks [runs per kind, default 200]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/tests/CrashKinds.h"

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs <= 0) {
    runs = 200;
  }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-crash-stacks-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("%-22s %6s %8s %8s %8s %11s %8s\n", "kind", "runs", "signal", "records", "stacks", "median ms",
              "max ms");
  bool allRight = true;
  for (const crashkinds::Kind& kind : crashkinds::kinds()) {
    int bySignal = 0;
    int records = 0;
    int right = 0;
    std::vector<double> times;
    std::string firstWrong;
    for (int i = 0; i < runs; ++i) {
      crashkinds::Run run = crashkinds::run(kind, folder.string(), 30);
      bySignal += run.signaled && run.signal == kind.signal ? 1 : 0;
      records += run.recordWritten ? 1 : 0;
      std::string wrong = crashkinds::checkStacks(kind, run.log);
      if (wrong.empty()) {
        ++right;
      } else if (firstWrong.empty()) {
        firstWrong = wrong;
      }
      if (run.faultToRecordMs >= 0) {
        times.push_back(run.faultToRecordMs);
      }
    }
    std::sort(times.begin(), times.end());
    double median = times.empty() ? -1 : times[times.size() / 2];
    double max = times.empty() ? -1 : times.back();
    std::printf("%-22s %6d %8d %8d %8d %11.1f %8.1f\n", kind.name, runs, bySignal, records, right, median,
                max);
    if (!firstWrong.empty()) {
      std::printf("  first wrong stack: %s\n", firstWrong.c_str());
    }
    allRight = allRight && bySignal == runs && records == runs && right == runs;
  }
  std::filesystem::remove_all(folder);
  return allRight ? 0 : 1;
}
