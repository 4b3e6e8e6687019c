#include "CrashKinds.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynMinimalCrashRecord.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/dispatch/WorkerPool.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/UserDefaults.h"

namespace {

// Written by the child, read by the parent: a shared page.
struct Stamps {
  std::atomic<std::int64_t> fault{0};
  std::atomic<std::int64_t> minimal{0};
  std::atomic<std::int64_t> record{0};
};
Stamps* gStamps = nullptr;

std::int64_t monotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void markFault() {
  if (gStamps != nullptr) {
    gStamps->fault.store(monotonicNanos());
  }
}

volatile int gKeepRecursing = 1;
std::atomic<bool> gParked{false};
std::atomic<int> gMallocRounds{0};
std::atomic<int> gTwinsReady{0};
int gEarlyThreadPipe[2] = {-1, -1};

void waitForever() {
  for (;;) {
    pause();
  }
}

}  // namespace

// The crashing functions have C names, so the checks can name them; none is exported: their names come
// from the program's own symbol table.
extern "C" {
// Two threads crashing at once both write to the null address: ThreadSanitizer would report that as a race
// and hold the second fault until its report is printed.
__attribute__((noinline, no_sanitize("undefined", "thread"))) void stackCaseNullWrite() {
  markFault();
  // A null the optimiser can see makes the call undefined, and an optimised build then drops the call
  // altogether: the pointer itself is volatile, so its value is unknown until run time.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
__attribute__((noinline)) void stackCaseBus() {
  // A mapping past the end of an empty file: the first read of it is a bus error.
  int fd = memfd_create("stack-case-bus", MFD_CLOEXEC);
  void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  volatile const char* bytes = static_cast<const char*>(mapped);
  markFault();
  (void)bytes[16];
}
__attribute__((noinline, no_sanitize("undefined"))) void stackCaseDivide() {
  volatile int zero = 0;
  volatile int dividend = 7;
  markFault();
  volatile int result = dividend / zero;
  (void)result;
}
__attribute__((noinline)) void stackCaseIllegal() {
  markFault();
  __builtin_trap();
}
__attribute__((noinline)) void stackCaseAbort() {
  markFault();
  std::abort();
}
__attribute__((noinline)) void stackCaseThrow() {
  markFault();
  throw std::runtime_error("nobody catches this");
}
// A thread of its own: nothing below it can catch what it throws (the child's own stack holds the test
// framework's handlers).
__attribute__((noinline)) void* stackCaseThreadMain(void*) {
  stackCaseThrow();
  asm volatile("" ::: "memory");
  return nullptr;
}
__attribute__((noinline)) void stackCaseThrowOnThread() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, stackCaseThreadMain, nullptr) == 0) {
    pthread_join(thread, nullptr);
  }
}
// Each frame touches a page of its own, so the stack's end is reached in a few thousand calls. Each frame
// stamps the time: the last stamp is the one just before the fault (reaching the stack's end takes far
// longer than handling the fault).
__attribute__((noinline)) void stackCaseRecurse(int depth) {
  markFault();
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  asm volatile("" : : "r"(page) : "memory");
  if (gKeepRecursing) {
    stackCaseRecurse(depth + 1);
  }
  page[1] = 0;
}
__attribute__((noinline)) void stackCaseOverflow() {
  stackCaseRecurse(0);
}
// The same runaway recursion in code built without frame pointers (as most libraries are) and in small
// frames: over a hundred thousand of them, far more than a walk can step through one by one. Such code
// may keep anything in rbp: here it holds a number that is no frame.
__attribute__((noinline, optimize("omit-frame-pointer"))) void stackCaseRecurseLean(int depth) {
  markFault();
  volatile char bytes[32];
  bytes[0] = static_cast<char>(depth);
  asm volatile("mov $8, %%rbp" : : "r"(bytes) : "rbp", "memory");
  if (gKeepRecursing) {
    stackCaseRecurseLean(depth + 1);
  }
  bytes[1] = 0;
}
__attribute__((noinline)) void stackCaseLeanOverflow() {
  stackCaseRecurseLean(0);
}
__attribute__((noinline)) void stackCaseWorkerOverflow() {
  pal::WorkerPool::shared().submit(pal::QualityOfService::Default, [] { stackCaseOverflow(); });
  for (;;) {
    pause();
  }
}
__attribute__((noinline, no_sanitize("undefined"))) int stackCaseCompare(const void* a, const void* b) {
  markFault();
  volatile int* volatile nowhere = nullptr;  // kept, as above
  *nowhere = *static_cast<const int*>(a) - *static_cast<const int*>(b);
  return 0;
}
__attribute__((noinline)) void stackCaseSort() {
  int values[64];
  for (int i = 0; i < 64; ++i) {
    values[i] = 64 - i;
  }
  qsort(values, 64, sizeof(int), stackCaseCompare);
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void stackCaseParked(int fd) {
  gParked.store(true);
  char byte = 0;
  while (read(fd, &byte, 1) < 0) {
  }
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void stackCaseBesideParkedThread() {
  int fds[2];
  if (pipe(fds) != 0) {
    _exit(93);
  }
  std::thread([fd = fds[0]] { stackCaseParked(fd); }).detach();
  while (!gParked.load()) {
    std::this_thread::yield();
  }
  stackCaseNullWrite();
}
// A thread of the C++ library's making (std::thread), which the dispatch layer knows nothing of.
__attribute__((noinline)) void stackCaseStdThreadMain() {
  stackCaseOverflow();
  asm volatile("" ::: "memory");
}
__attribute__((noinline)) void stackCaseStdThreadOverflow() {
  std::thread([] { stackCaseStdThreadMain(); }).detach();
  waitForever();
}
// A thread that exists before the handlers are installed, parked on a pipe until the crash starts.
__attribute__((noinline)) void stackCaseEarlyThreadMain() {
  char byte = 0;
  while (read(gEarlyThreadPipe[0], &byte, 1) < 0) {
  }
  stackCaseOverflow();
  asm volatile("" ::: "memory");
}
void stackCaseStartEarlyThread() {
  if (pipe(gEarlyThreadPipe) != 0) {
    _exit(93);
  }
  std::thread([] { stackCaseEarlyThreadMain(); }).detach();
}
__attribute__((noinline)) void stackCaseEarlyThreadOverflow() {
  char byte = 1;
  if (write(gEarlyThreadPipe[1], &byte, 1) != 1) {
    _exit(93);
  }
  waitForever();
}
// Another thread allocates and frees without pause, all threads sharing one allocator arena, so it holds the
// arena's lock at any moment the crash path may want it.
__attribute__((noinline)) void stackCaseMallocLoop() {
  for (std::size_t round = 0;; ++round) {
    std::size_t size = 2048 + (round * 7919) % (256 * 1024);
    auto* block = static_cast<volatile char*>(std::malloc(size));
    if (block != nullptr) {
      block[0] = 1;
      block[size - 1] = 1;
    }
    std::free(const_cast<char*>(block));
    gMallocRounds.fetch_add(1, std::memory_order_relaxed);
  }
}
__attribute__((noinline)) void stackCaseBesideMalloc() {
  mallopt(M_ARENA_MAX, 1);
  std::thread([] { stackCaseMallocLoop(); }).detach();
  while (gMallocRounds.load() < 1000) {
    std::this_thread::yield();
  }
  stackCaseNullWrite();
}
// Frees a block after overwriting the header of the block behind it: the allocator's own check aborts the
// process inside free, with its arena's lock held by this thread.
__attribute__((noinline)) void stackCaseCorruptFree() {
  // The allocator takes its arena's lock only once the process has had a second thread.
  std::thread([] {}).join();
  auto* block = static_cast<char*>(std::malloc(0x5000));
  void* behind = std::malloc(0x5000);
  asm volatile("" : : "r"(behind) : "memory");
  // The size field of the next block follows the usable bytes of this one.
  auto* header = reinterpret_cast<volatile std::size_t*>(block + malloc_usable_size(block));
  *header = 1;
  markFault();
  std::free(block);
  asm volatile("" ::: "memory");
}
// Two threads fault at the same moment, from two places (so their records are two crashes, not one).
__attribute__((noinline)) void stackCaseTwinMain(int which) {
  gTwinsReady.fetch_add(1);
  while (gTwinsReady.load() < 2) {
  }
  if (which == 0) {
    stackCaseNullWrite();
    asm volatile("" ::: "memory");
  } else {
    asm volatile("nop" ::: "memory");
    stackCaseNullWrite();
    asm volatile("" ::: "memory");
  }
}
__attribute__((noinline)) void stackCaseTwoAtOnce() {
  std::thread([] { stackCaseTwinMain(0); }).detach();
  std::thread([] { stackCaseTwinMain(1); }).detach();
  waitForever();
}
// Keeps main's frame below the crash (no tail call).
__attribute__((noinline)) void stackCaseStart(void (*crash)()) {
  crash();
  asm volatile("" ::: "memory");
}
}

namespace crashkinds {

namespace {

constexpr const char* kWorkerStart = "_ZN3pal10WorkerPool10workerMainEv";

// The product's crash handler core; besides, the crashed thread's crash log goes to a file opened in
// advance (for the stack checks), and the times the records reach the disk are stamped. A run whose save
// path must hang hangs there until the watchdog ends the process.
class RecordingHandler : public VynCrashHandler {
 public:
  RecordingHandler(Dependencies dependencies, int logFd, bool hangSavePath)
      : VynCrashHandler(std::move(dependencies)), logFd_(logFd), hangSavePath_(hangSavePath) {}

  void crashLogReady(const VynCrashCapture& capture, const char* text, std::size_t length) override {
    VynCrashHandler::crashLogReady(capture, text, length);
    if (&capture == &VynCrashCapture::shared()) {
      ssize_t ignored = ftruncate(logFd_, 0);
      ignored = pwrite(logFd_, text, length, 0);
      (void)ignored;
    }
    std::int64_t none = 0;
    gStamps->minimal.compare_exchange_strong(none, monotonicNanos());
  }
  void crashHapped(const VynCrashCapture& capture) override {
    if (hangSavePath_) {
      waitForever();
    }
    VynCrashHandler::crashHapped(capture);
    gStamps->record.store(monotonicNanos());
  }

 private:
  int logFd_;
  bool hangSavePath_;
};

// The store, model and defaults of one launch in the run's folder.
struct Launch {
  pal::Ref<VynModelBase> model;
  pal::Ref<VynFilePersistHandler> store;
  std::unique_ptr<pal::UserDefaults> defaults;
  std::unique_ptr<pal::NotificationCenter> center;

  explicit Launch(const std::filesystem::path& folder) {
    model = VynModelBase::create(folder / "model");
    model->setAppId(std::string("com.example.player"));
    model->setAppVersion("3.1.0");
    store = VynFilePersistHandler::create(folder / "store");
    defaults = std::make_unique<pal::UserDefaults>(folder / "defaults.plist");
    center = std::make_unique<pal::NotificationCenter>();
  }
  VynCrashHandler::Dependencies dependencies() const {
    VynCrashHandler::Dependencies deps;
    deps.model = [model = model] { return model; };
    deps.store = [store = store] { return store; };
    deps.defaults = defaults.get();
    deps.center = center.get();
    return deps;
  }
};

// The next launch: stores what the crashed process left and counts the records it would upload.
int countRecordsAtNextLaunch(const std::filesystem::path& folder) {
  Launch launch(folder);
  auto handler = VynCrashHandler::create(launch.dependencies());
  handler->recoverMinimalRecords();
  VynMinimalCrashRecord::shared().close();
  VynCrashUploadHandler::Dependencies deps;
  deps.store = [store = launch.store] { return store; };
  deps.model = [model = launch.model] { return model; };
  deps.crashHandler = handler.get();
  auto records = VynCrashUploadHandler::create(std::move(deps))->getCrashToUpload(100);
  launch.store->waitForPendingWrites();
  return records ? static_cast<int>(records->size()) : 0;
}

// The next launch runs in a process of its own: the threads it starts would otherwise stay in this one,
// and a crashing child forked while one of them holds a lock could never take that lock.
int recordsAtNextLaunch(const std::filesystem::path& folder) {
  auto* count = static_cast<std::atomic<int>*>(
      mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (count == MAP_FAILED) {
    return -1;
  }
  new (count) std::atomic<int>(-1);
  pid_t pid = fork();
  if (pid == 0) {
    count->store(countRecordsAtNextLaunch(folder));
    _exit(0);
  }
  int status = 0;
  int result = pid > 0 && waitpid(pid, &status, 0) == pid ? count->load() : -1;
  munmap(count, sizeof(std::atomic<int>));
  return result;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string programShortName() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string text(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  auto slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

bool parseFrame(const std::string& line, Frame& frame) {
  // "%-2d <module padded to 30> 0x%016llx <symbol>"
  std::istringstream in(line);
  std::string address;
  if (!(in >> frame.index >> frame.module >> address) || address.rfind("0x", 0) != 0) {
    return false;
  }
  frame.address = std::strtoull(address.c_str() + 2, nullptr, 16);
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') {
    rest.erase(0, 1);
  }
  auto plus = rest.rfind(" + ");
  if (plus != std::string::npos) {
    frame.symbol = rest.substr(0, plus);
    frame.distance = std::strtoll(rest.c_str() + plus + 3, nullptr, 10);
  } else {
    frame.symbol = rest;
  }
  return true;
}

// The frame lines after the header line at position start, up to the first empty line.
std::vector<Frame> framesAfter(const std::string& log, std::size_t start) {
  std::vector<Frame> frames;
  std::size_t at = log.find('\n', start);
  while (at != std::string::npos && at + 1 < log.size() && log[at + 1] != '\n') {
    std::size_t end = log.find('\n', at + 1);
    Frame frame;
    if (parseFrame(log.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1), frame)) {
      frames.push_back(frame);
    }
    at = end;
  }
  return frames;
}

}  // namespace

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"NullWrite", stackCaseNullWrite, SIGSEGV, reinterpret_cast<const void*>(stackCaseNullWrite),
       "stackCaseNullWrite", "main", nullptr},
      {"BusError", stackCaseBus, SIGBUS, reinterpret_cast<const void*>(stackCaseBus), "stackCaseBus", "main",
       nullptr},
      {"IntegerDivide", stackCaseDivide, SIGFPE, reinterpret_cast<const void*>(stackCaseDivide),
       "stackCaseDivide", "main", nullptr},
      {"IllegalInstruction", stackCaseIllegal, SIGILL, reinterpret_cast<const void*>(stackCaseIllegal),
       "stackCaseIllegal", "main", nullptr},
      {"Abort", stackCaseAbort, SIGABRT, reinterpret_cast<const void*>(stackCaseAbort), "stackCaseAbort",
       "main", nullptr},
      {"UncaughtException", stackCaseThrowOnThread, SIGABRT, reinterpret_cast<const void*>(stackCaseThrow),
       "stackCaseThrow", "stackCaseThreadMain", nullptr},
      {"StackOverflowMain", stackCaseOverflow, SIGSEGV, reinterpret_cast<const void*>(stackCaseRecurse),
       "stackCaseRecurse", "main", nullptr},
      {"StackOverflowWithoutFramePointers", stackCaseLeanOverflow, SIGSEGV,
       reinterpret_cast<const void*>(stackCaseRecurseLean), "stackCaseRecurseLean", "main", nullptr, nullptr,
       false, 1, false,
       "open: in the sanitizers' unoptimised builds the search near the stack's top does not find main yet"},
      {"StackOverflowWorker", stackCaseWorkerOverflow, SIGSEGV,
       reinterpret_cast<const void*>(stackCaseRecurse), "stackCaseRecurse", kWorkerStart, nullptr},
      {"CrashInQsortCallback", stackCaseSort, SIGSEGV, reinterpret_cast<const void*>(stackCaseCompare),
       "stackCaseCompare", "main", nullptr},
      {"OtherThreadStack", stackCaseBesideParkedThread, SIGSEGV,
       reinterpret_cast<const void*>(stackCaseNullWrite), "stackCaseNullWrite", "main", "stackCaseParked"},
      {"StackOverflowStdThread", stackCaseStdThreadOverflow, SIGSEGV,
       reinterpret_cast<const void*>(stackCaseRecurse), "stackCaseRecurse", "stackCaseStdThreadMain",
       nullptr},
      {"StackOverflowEarlyThread", stackCaseEarlyThreadOverflow, SIGSEGV,
       reinterpret_cast<const void*>(stackCaseRecurse), "stackCaseRecurse", "stackCaseEarlyThreadMain",
       nullptr, stackCaseStartEarlyThread, false, 1, false, nullptr,
       "ThreadSanitizer calls an asynchronous signal's handler with a copy of the signal's context, so the "
       "alternate stack the handler puts there for a thread that existed at installation never reaches the "
       "thread, and its stack overflow ends the process unhandled"},
      {"CrashBesideMalloc", stackCaseBesideMalloc, SIGSEGV, reinterpret_cast<const void*>(stackCaseNullWrite),
       "stackCaseNullWrite", "main", nullptr},
      {"TwoThreadsAtOnce", stackCaseTwoAtOnce, SIGSEGV, reinterpret_cast<const void*>(stackCaseNullWrite),
       "stackCaseNullWrite", "stackCaseTwinMain", nullptr, nullptr, false, 2},
      {"HungSavePath", stackCaseNullWrite, SIGSEGV, reinterpret_cast<const void*>(stackCaseNullWrite),
       "stackCaseNullWrite", "main", nullptr, nullptr, true},
      {"CrashInsideMalloc", stackCaseCorruptFree, SIGABRT,
       reinterpret_cast<const void*>(stackCaseCorruptFree), "stackCaseCorruptFree", "main", nullptr, nullptr,
       false, 1, true,
       "a sanitizer's allocator takes the place of the C library's: there is no arena header to overwrite"},
  };
  return all;
}

// GCC says which sanitizer a build runs under by macros, clang by features.
#if defined(__has_feature)
#define CRASH_KINDS_HAS_FEATURE(name) __has_feature(name)
#else
#define CRASH_KINDS_HAS_FEATURE(name) 0
#endif

bool builtWithThreadSanitizer() {
#if defined(__SANITIZE_THREAD__) || CRASH_KINDS_HAS_FEATURE(thread_sanitizer)
  return true;
#else
  return false;
#endif
}

bool builtWithSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || CRASH_KINDS_HAS_FEATURE(address_sanitizer)
  return true;
#else
  return builtWithThreadSanitizer();
#endif
}

unsigned childWatchdogMs(const Kind& kind) {
  if (kind.hangsSavePath) {
    return kHungChildWatchdogMs;
  }
  return builtWithThreadSanitizer() ? kThreadSanitizerChildWatchdogMs : kChildWatchdogMs;
}

Run run(const Kind& kind, const std::string& folder, int timeoutSeconds) {
  const std::filesystem::path runFolder = std::filesystem::path(folder) / "run";
  std::filesystem::remove_all(runFolder);
  std::filesystem::create_directories(runFolder);
  const std::string logPath = (runFolder / "crash.log").string();
  void* page = mmap(nullptr, sizeof(Stamps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  Run result;
  if (page == MAP_FAILED) {
    return result;
  }
  auto* stamps = new (page) Stamps();
  pid_t pid = fork();
  if (pid == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    gStamps = stamps;
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (kind.beforeInstall != nullptr) {
      kind.beforeInstall();
    }
    VynSigHandler::setWatchdogMilliseconds(childWatchdogMs(kind));
    // Lives until the process ends.
    auto* launch = new Launch(runFolder);
    auto* handler = new RecordingHandler(launch->dependencies(), logFd, kind.hangsSavePath);
    handler->installHandler();
    if (!VynSigHandler::sharedInstance().checkHandler()) {
      _exit(90);
    }
    stackCaseStart(kind.crash);
    _exit(91);
  }
  int status = 0;
  std::int64_t until = monotonicNanos() + std::int64_t{timeoutSeconds} * 1000000000;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      break;
    }
    if (done < 0) {
      munmap(page, sizeof(Stamps));
      return result;
    }
    if (monotonicNanos() > until && !result.timedOut) {
      result.timedOut = true;
      kill(pid, SIGKILL);
    }
    timespec tick{0, 1000 * 1000};
    nanosleep(&tick, nullptr);
  }
  const std::int64_t ended = monotonicNanos();
  if (WIFSIGNALED(status)) {
    result.signaled = true;
    result.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  result.log = readAll(logPath);
  const std::int64_t fault = stamps->fault.load();
  auto sinceFault = [fault](std::int64_t at) {
    return fault != 0 && at != 0 ? static_cast<double>(at - fault) / 1e6 : -1.0;
  };
  result.recordWritten = stamps->record.load() != 0;
  result.faultToRecordMs = sinceFault(stamps->record.load());
  result.faultToMinimalMs = sinceFault(stamps->minimal.load());
  result.faultToEndMs = sinceFault(ended);
  munmap(page, sizeof(Stamps));
  result.nextLaunchRecords = recordsAtNextLaunch(runFolder);
  return result;
}

std::string checkRun(const Kind& kind, const Run& run) {
  if (run.timedOut) {
    return "still running at the time limit";
  }
  if (!run.signaled || run.signal != kind.signal) {
    return run.signaled ? "ended by signal " + std::to_string(run.signal)
                        : "exited with status " + std::to_string(run.exitStatus);
  }
  const double watchdog = childWatchdogMs(kind);
  if (run.faultToEndMs < 0 || run.faultToEndMs > watchdog + 2000) {
    return "ended " + std::to_string(run.faultToEndMs) + " ms after the fault, past the watchdog";
  }
  if (kind.allocatorHeld && run.faultToEndMs >= watchdog) {
    return "ended " + std::to_string(run.faultToEndMs) + " ms after the fault: it waited for the watchdog";
  }
  if (run.faultToMinimalMs < 0) {
    return "no minimal record";
  }
  const bool noFullRecord = kind.hangsSavePath || kind.allocatorHeld;
  if (run.recordWritten == noFullRecord) {
    return noFullRecord ? "the save path stored a record" : "the save path stored no record";
  }
  if (run.nextLaunchRecords != kind.records) {
    return "the next launch found " + std::to_string(run.nextLaunchRecords) + " records, not " +
           std::to_string(kind.records);
  }
  return "";
}

std::vector<Frame> crashedFrames(const std::string& log) {
  auto start = log.find(" Crashed: \n");
  return start == std::string::npos ? std::vector<Frame>{} : framesAfter(log, start);
}

std::vector<Frame> otherThreadFrames(const std::string& log, const std::string& function) {
  for (std::size_t at = log.find("\nThread "); at != std::string::npos; at = log.find("\nThread ", at + 1)) {
    std::size_t lineEnd = log.find('\n', at + 1);
    std::string header = log.substr(at + 1, lineEnd - at - 1);
    if (header.find(" Crashed") != std::string::npos || header.find(" Name: ") != std::string::npos ||
        header.find("crashed with") != std::string::npos) {
      continue;
    }
    std::vector<Frame> frames = framesAfter(log, at + 1);
    for (const Frame& frame : frames) {
      if (frame.symbol == function) {
        return frames;
      }
    }
  }
  return {};
}

std::string checkStacks(const Kind& kind, const std::string& log) {
  std::vector<Frame> frames = crashedFrames(log);
  if (frames.empty()) {
    return "no frames for the crashed thread";
  }
  const std::string own = programShortName();
  const Frame* first = nullptr;
  for (const Frame& frame : frames) {
    bool reporter =
        frame.symbol.find("Vyn") != std::string::npos || frame.symbol.find("vyn_") != std::string::npos;
    // The crash cases' own time stamp: a stack that runs out while the recursing function stamps the time
    // faults inside the stamping helper (or, built without inlining, the clock reading it calls), whose
    // caller is then the crashing function.
    bool stamp = frame.symbol.find("markFault") != std::string::npos ||
                 frame.symbol.find("monotonicNanos") != std::string::npos;
    if (frame.module == own && !reporter && !stamp) {
      first = &frame;
      break;
    }
  }
  char wanted[32];
  std::snprintf(wanted, sizeof(wanted), "%#llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(kind.crashing)));
  if (first == nullptr) {
    return "no frame of the program's own code";
  }
  // An optimised build may move the crashing call into the function's separate cold part, which has a
  // symbol of its own; the distance then counts from that part.
  const bool coldPart = first->symbol == std::string(kind.crashingName) + ".cold" && first->distance >= 0;
  if (!coldPart && (first->distance < 0 || first->address - static_cast<std::uint64_t>(first->distance) !=
                                               reinterpret_cast<std::uintptr_t>(kind.crashing))) {
    return "first own frame is " + first->symbol + " + " + std::to_string(first->distance) +
           ", not the crashing function at " + wanted;
  }
  bool bottom = false;
  for (const Frame& frame : frames) {
    bottom = bottom || frame.symbol == kind.bottom;
  }
  if (!bottom) {
    return std::string("no frame named ") + kind.bottom;
  }
  if (kind.otherThread != nullptr && otherThreadFrames(log, kind.otherThread).empty()) {
    return std::string("no other thread shows ") + kind.otherThread;
  }
  return "";
}

}  // namespace crashkinds
