#pragma once
// The kinds of crash the stack tests and the crash bench make a child process die of, the child's run with
// the product's crash handler core installed over a store in a folder, the next launch over that folder,
// and the check of the crashed thread's frames in the crash log the child leaves. Shared by the test
// executable and the bench, so both judge the runs alike.

#include <cstdint>
#include <string>
#include <vector>

namespace crashkinds {

struct Kind {
  const char* name;
  void (*crash)();
  int signal;                // the signal the child must die of
  const void* crashing;      // the function that must be the first frame of the program's own code
  const char* crashingName;  // its name (an optimised build may place the crash in its ".cold" part)
  const char* bottom;        // a name that must be among the crashed thread's frames ("main", ...)
  const char* otherThread;   // a function another thread's stack must show, or null
  // Runs in the child before the handlers are installed (threads that must exist before), or null.
  void (*beforeInstall)() = nullptr;
  // The save path hangs (forced by the run): the watchdog ends the process, the minimal record remains.
  bool hangsSavePath = false;
  // Records the next launch must find (two threads crashing at once leave two).
  int records = 1;
  // The crash leaves the allocator locked on the crashed thread: the save path is not taken (the minimal
  // record remains) and the process ends without waiting for the watchdog.
  bool allocatorHeld = false;
  // Why a build with a sanitizer cannot run the kind, or null when it can.
  const char* notUnderSanitizer = nullptr;
  // Why a build with ThreadSanitizer alone cannot run the kind, or null when it can.
  const char* notUnderThreadSanitizer = nullptr;
};

// Whether this build runs under AddressSanitizer or ThreadSanitizer.
bool builtWithSanitizer();
// Whether this build runs under ThreadSanitizer.
bool builtWithThreadSanitizer();

const std::vector<Kind>& kinds();

struct Run {
  bool signaled = false;
  int signal = 0;
  int exitStatus = -1;
  bool timedOut = false;
  std::string log;               // the crash log the signal-safe stage wrote
  bool recordWritten = false;    // the save path stored the full record
  double faultToRecordMs = -1;   // from just before the fault to the full record stored
  double faultToMinimalMs = -1;  // from just before the fault to the minimal record on disk
  double faultToEndMs = -1;      // from just before the fault to the child's end
  int nextLaunchRecords = 0;     // crash records the next launch stores and would upload
};

// The watchdog of the children's save paths: short, so a hung one ends soon (the product's is 10 s).
constexpr unsigned kChildWatchdogMs = 3000;
constexpr unsigned kHungChildWatchdogMs = 300;
// Under ThreadSanitizer each allocation of the save path in the signal handler is reported as a
// signal-unsafe call and matched against its suppression, which needs the call's stack symbolised: the
// first such report in a child starts the sanitizer's symboliser over the whole debug build: 0.6 s on an
// idle machine, up to 6 s with four tables run at once on a loaded one (there a whole crash took up to
// 10 s), time the crash path does not spend outside the sanitizer.
constexpr unsigned kThreadSanitizerChildWatchdogMs = 15000;
// The watchdog a child of the kind runs its save path under, in this build.
unsigned childWatchdogMs(const Kind& kind);

// Forks a child that installs the crash handler core (store, model and minimal record in folder) and
// crashes as the kind says; waits for it (a child still running after timeoutSeconds is killed); then,
// as the next launch, stores what the child left and counts the records that would be uploaded.
Run run(const Kind& kind, const std::string& folder, int timeoutSeconds = 30);

// Empty when the run is right for the kind apart from the stacks: died by the kind's signal within the
// watchdog, the full record stored unless the save path hangs, the next launch finds the kind's records.
std::string checkRun(const Kind& kind, const Run& run);

// One frame line of a crash log.
struct Frame {
  int index = -1;
  std::string module;
  std::uint64_t address = 0;
  std::string symbol;          // the name without " + distance"
  std::int64_t distance = -1;  // -1 when the line shows no distance
};

// The frames of the crashed thread's block (or of the first other thread whose frames include
// otherThreadFunction, when that is given).
std::vector<Frame> crashedFrames(const std::string& log);
std::vector<Frame> otherThreadFrames(const std::string& log, const std::string& function);

// Empty when the crash log's stacks are right for the kind: the first frame of the program's own code
// (reporter frames aside) is the crashing function at its exact distance, the bottom name is present, and
// the other thread (if any) shows its function. Else what is wrong.
std::string checkStacks(const Kind& kind, const std::string& log);

}  // namespace crashkinds
