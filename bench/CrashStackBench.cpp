// Crash capture over many runs: for each kind of crash, a child process installs the crash handler core and
// dies of it, many times, and the next launch stores what it left. Prints for each kind the runs that died
// by the kind's signal within the watchdog, those whose records the next launch found (and would upload),
// the stacks right (the crashing function first among the program's own frames, the thread's start
// present), and the times from just before the fault to the minimal record and to the full record on disk
// (median and max), and the longest time to the process's end.
// Usage: bench_crash_stacks [runs per kind, default 200] [part of the kind names to run]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/tests/CrashKinds.h"

namespace {

struct Times {
  std::vector<double> values;
  void add(double value) {
    if (value >= 0) {
      values.push_back(value);
    }
  }
  double median() {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
  }
  double max() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  if (runs <= 0) {
    runs = 200;
  }
  const std::string only = argc > 2 ? argv[2] : "";
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-crash-stacks-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("%-24s %5s %6s %7s %6s %9s %8s %9s %8s %8s\n", "kind", "runs", "ended", "records", "stacks",
              "min. med", "min. max", "full med", "full max", "end max");
  bool allRight = true;
  for (const crashkinds::Kind& kind : crashkinds::kinds()) {
    if (std::string(kind.name).find(only) == std::string::npos) {
      continue;
    }
    int ended = 0;
    int records = 0;
    int right = 0;
    Times minimal;
    Times full;
    Times end;
    std::string firstWrong;
    for (int i = 0; i < runs; ++i) {
      crashkinds::Run run = crashkinds::run(kind, folder.string(), 30);
      std::string wrongRun = crashkinds::checkRun(kind, run);
      const double watchdog = crashkinds::childWatchdogMs(kind);
      ended += !run.timedOut && run.signaled && run.signal == kind.signal && run.faultToEndMs >= 0 &&
                       run.faultToEndMs <= watchdog + 2000
                   ? 1
                   : 0;
      records += run.nextLaunchRecords == kind.records ? 1 : 0;
      std::string wrong = crashkinds::checkStacks(kind, run.log);
      right += wrong.empty() ? 1 : 0;
      if (firstWrong.empty() && !(wrongRun.empty() && wrong.empty())) {
        firstWrong = wrongRun.empty() ? wrong : wrongRun;
      }
      minimal.add(run.faultToMinimalMs);
      full.add(run.faultToRecordMs);
      end.add(run.faultToEndMs);
    }
    std::printf("%-24s %5d %6d %7d %6d %9.1f %8.1f %9.1f %8.1f %8.1f\n", kind.name, runs, ended, records,
                right, minimal.median(), minimal.max(), full.median(), full.max(), end.max());
    if (!firstWrong.empty()) {
      std::printf("  first wrong run: %s\n", firstWrong.c_str());
    }
    allRight = allRight && ended == runs && records == runs && right == runs;
  }
  std::filesystem::remove_all(folder);
  return allRight ? 0 : 1;
}
