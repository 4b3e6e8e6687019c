// Crash tests: a forked child installs the handlers and really crashes; the parent checks how it ended, the
// crash log the handler wrote, the record the save path built and that the previous handler ran.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "CrashChild.h"
#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynElfSymbolFile.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashHandlerHooks.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashInfoCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynNSExpHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "tests/support/TempDir.h"

// The crashing functions are exported so the crash log can name them. The null write and the division by
// zero are left out of the undefined-behaviour checks: under the sanitizer build those checks would end the
// child before the signal these tests are about is raised.
extern "C" {
__attribute__((noinline, no_sanitize("undefined"))) void vynCrashTestNullWrite() {
  // A null the optimiser can see makes the call undefined, and an optimised build then drops the call
  // altogether: the pointer itself is volatile, so its value is unknown until run time.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
__attribute__((noinline)) void vynCrashTestAbort() {
  std::abort();
}
__attribute__((noinline)) void vynCrashTestRaiseFpe() {
  raise(SIGFPE);
}
__attribute__((noinline, no_sanitize("undefined"))) void vynCrashTestDivide() {
  volatile int zero = 0;
  volatile int dividend = 7;
  volatile int result = dividend / zero;
  (void)result;
}
__attribute__((noinline)) void vynCrashTestThrow() {
  throw std::runtime_error("boom at the bottom");
}
__attribute__((noinline)) void vynCrashTestOuter(void (*crash)());
const char* gBusFile = nullptr;
__attribute__((noinline)) void vynCrashTestBus() {
  int fd = open(gBusFile, O_RDWR | O_CREAT | O_TRUNC, 0600);
  void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  volatile const char* bytes = static_cast<const char*>(mapped);
  (void)bytes[16];
}
// An exception that leaves a thread's function is uncaught: nothing above it can catch it.
__attribute__((noinline)) void vynCrashTestThrowOnThread() {
  std::thread([] {
    pthread_setname_np(pthread_self(), "thrower");
    vynCrashTestOuter(vynCrashTestThrow);
  }).join();
}
__attribute__((noinline)) void vynCrashTestOuter(void (*crash)()) {
  crash();
  asm volatile("" ::: "memory");  // keeps this frame from becoming a tail call
}
}

namespace {

// Not exported: only the executable's own symbol table names it.
__attribute__((noinline, no_sanitize("undefined"))) void localCrashTestNullWrite() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

int gMarkerFd = -1;

void previousHandler(int signal, siginfo_t*, void*) {
  char text[] = "previous handler ran for signal   \n";
  text[sizeof(text) - 4] = static_cast<char>('0' + signal / 10);
  text[sizeof(text) - 3] = static_cast<char>('0' + signal % 10);
  ssize_t ignored = write(gMarkerFd, text, sizeof(text) - 1);
  (void)ignored;
}

// Writes the crash log to a file opened in advance, and on the save path the record it builds.
class FileHooks : public VynCrashHandlerHooks {
 public:
  FileHooks(int logFd, std::string recordPath) : logFd_(logFd), recordPath_(std::move(recordPath)) {}
  void crashLogReady(const VynCrashCapture&, const char* text, std::size_t length) override {
    ssize_t ignored = ftruncate(logFd_, 0);
    ignored = pwrite(logFd_, text, length, 0);
    (void)ignored;
  }
  void crashHapped(const VynCrashCapture& capture) override {
    auto record = VynCrashData::expData();
    VynCrashInfoCollector::fillRecord(capture, *record);
    std::string text =
        "type=" + record->type.value_or("") + "\nerror=" + record->error.value_or("") +
        "\nsameLog=" + (record->crashlog == std::string(capture.log, capture.logLength) ? "yes" : "no") +
        "\nprocess=" + record->processName.value_or("") + "\nstack=\n" + record->crashStack();
    testsupport::writeFile(recordPath_, text);
  }

 private:
  int logFd_;
  std::string recordPath_;
};

struct CrashResult {
  crashtest::ChildEnd end;
  std::string log;
  std::string record;
  std::string marker;
};

// beforeCrash runs in the child after the installation, just before the crash.
CrashResult crashInChild(void (*crash)(), int previousSignal, void (*beforeCrash)() = nullptr) {
  testsupport::TempDir dir("vyn-crash");
  std::string logPath = dir / "crash.log";
  std::string recordPath = dir / "record.txt";
  std::string markerPath = dir / "marker.txt";
  std::string busPath = dir / "bus.bin";
  CrashResult result;
  result.end = crashtest::runInChild([&] {
    gBusFile = busPath.c_str();
    gMarkerFd = open(markerPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    struct sigaction previous {};
    previous.sa_sigaction = previousHandler;
    previous.sa_flags = SA_SIGINFO;
    sigaction(previousSignal, &previous, nullptr);
    static FileHooks* hooks = new FileHooks(logFd, recordPath);
    VynSigHandler::setHooks(hooks);
    VynNSExpHandler::sharedInstance().install();
    if (!VynSigHandler::sharedInstance().install()) {
      _exit(90);
    }
    if (beforeCrash) {
      beforeCrash();
    }
    vynCrashTestOuter(crash);
    _exit(91);
  });
  result.log = testsupport::readFile(logPath);
  if (std::filesystem::exists(recordPath)) {
    result.record = testsupport::readFile(recordPath);
  }
  result.marker = testsupport::readFile(markerPath);
  return result;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The crashed thread's frame lines (between "Crashed: " and the empty line after them).
std::string crashedThreadBlock(const std::string& log) {
  auto start = log.find(" Crashed: \n");
  if (start == std::string::npos) {
    return "";
  }
  auto end = log.find("\n\n", start);
  return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct SignalCase {
  const char* name;
  void (*crash)();
  int signal;
  const char* type;
  const char* error;
  const char* frame;  // a test function that must be among the crashed thread's frames
};

// Printed by name: the raw bytes gtest would print hold function addresses, which differ from run to run,
// and the CTest names are made from the printout.
void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class VynSigHandlerCrashTest : public testing::TestWithParam<SignalCase> {};

TEST_P(VynSigHandlerCrashTest, ChildDiesOfTheSignalAfterWritingTheCrashLog) {
  const SignalCase& c = GetParam();
  CrashResult result = crashInChild(c.crash, c.signal);
  ASSERT_TRUE(result.end.signaled) << "exit status " << result.end.exitStatus;
  EXPECT_EQ(result.end.signal, c.signal);

  const std::string& log = result.log;
  EXPECT_TRUE(log.starts_with("Handler: Signal Handler\n\n")) << log;
  EXPECT_TRUE(contains(log, std::string("Exception Type: ") + c.type + "\n")) << log;
  EXPECT_TRUE(contains(log, std::string("Exception Codes: ") + c.error + " at ")) << log;
  EXPECT_TRUE(contains(log, "Crashed Thread: 0\n\n")) << log;
  EXPECT_TRUE(contains(log, "Code Type: X86_64\n"));
  EXPECT_TRUE(contains(log, "Report Version: 11\n\n"));
  std::string crashed = crashedThreadBlock(log);
  EXPECT_TRUE(contains(crashed, c.frame)) << log;
  EXPECT_TRUE(contains(crashed, "vynCrashTestOuter")) << log;
  EXPECT_TRUE(contains(log, "\nThread 0 crashed with X86_64 Thread State:\n")) << log;
  EXPECT_TRUE(contains(log, "   rax: ")) << log;
  EXPECT_TRUE(contains(log, "\nBinary Images:\n")) << log;
  auto self = VynBinaryImageCollector::sharedInstance().collectBinaryImages().front();
  EXPECT_TRUE(contains(log, "+" + self.sname + " x86_64 <" + self.uuid + "> " + self.name + "\n")) << log;

  char marker[64];
  std::snprintf(marker, sizeof(marker), "previous handler ran for signal %02d\n", c.signal);
  EXPECT_EQ(result.marker, marker);
  EXPECT_TRUE(contains(result.record, std::string("type=") + c.type + "\n")) << result.record;
  EXPECT_TRUE(contains(result.record, "sameLog=yes")) << result.record;
  EXPECT_TRUE(contains(result.record, "process=" + self.sname)) << result.record;
  EXPECT_TRUE(contains(result.record, "vynCrashTestOuter")) << result.record;
}

INSTANTIATE_TEST_SUITE_P(
    Signals,
    VynSigHandlerCrashTest,
    testing::Values(SignalCase{"NullWrite", vynCrashTestNullWrite, SIGSEGV, "SIGSEGV", "SEGV_MAPERR",
                               "vynCrashTestNullWrite"},
                    SignalCase{"Abort", vynCrashTestAbort, SIGABRT, "SIGABRT", "-6", "vynCrashTestOuter"},
                    SignalCase{"RaisedFpe", vynCrashTestRaiseFpe, SIGFPE, "SIGFPE", "-6",
                               "vynCrashTestOuter"},
                    SignalCase{"DivisionByZero", vynCrashTestDivide, SIGFPE, "SIGFPE", "FPE_INTDIV",
                               "vynCrashTestDivide"},
                    SignalCase{"MappedPastEndOfFile", vynCrashTestBus, SIGBUS, "SIGBUS", "BUS_ADRERR",
                               "vynCrashTestBus"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(VynSigHandlerExceptionTest, UncaughtExceptionIsTypedWithTheAbortAndShowsWhereItWasThrown) {
  CrashResult result = crashInChild(vynCrashTestThrowOnThread, SIGABRT);
  ASSERT_TRUE(result.end.signaled) << "exit status " << result.end.exitStatus;
  EXPECT_EQ(result.end.signal, SIGABRT);
  const std::string& log = result.log;
  EXPECT_TRUE(contains(log, "Exception Type: std::runtime_error(SIGABRT)\n")) << log;
  EXPECT_TRUE(contains(log, "Exception Codes: boom at the bottom at ")) << log;
  auto backtrace = log.find("Last Exception Backtrace :\n");
  ASSERT_NE(backtrace, std::string::npos) << log;
  std::string thrown = log.substr(backtrace, log.find("\n\n", backtrace) - backtrace);
  // The throwing function comes first: not the terminate handler's own frames nor the runtime's throw.
  const auto firstLine = thrown.find('\n') + 1;
  const std::string first = thrown.substr(firstLine, thrown.find('\n', firstLine) - firstLine);
  EXPECT_TRUE(first.starts_with("0 ")) << log;
  EXPECT_TRUE(contains(first, " vynCrashTestThrow + ")) << log;
  EXPECT_TRUE(contains(thrown, " vynCrashTestOuter + ")) << log;
  // The crashed thread is the one that threw, not the main thread (a sanitizer may add threads of its own,
  // so the index is read back rather than assumed).
  const std::string crashedLine = "Crashed Thread: ";
  auto at = log.find(crashedLine);
  ASSERT_NE(at, std::string::npos) << log;
  const int index = std::atoi(log.c_str() + at + crashedLine.size());
  EXPECT_GE(index, 1) << log;
  const std::string block =
      "Thread " + std::to_string(index) + " Name: thrower\nThread " + std::to_string(index) + " Crashed: \n";
  EXPECT_TRUE(contains(log, block)) << log;
  EXPECT_EQ(result.marker, "previous handler ran for signal 06\n");
  EXPECT_TRUE(contains(result.record, "error=boom at the bottom\n")) << result.record;
  EXPECT_TRUE(contains(result.record, "stack=\n")) << result.record;
  EXPECT_TRUE(contains(result.record.substr(result.record.find("stack=")), "vynCrashTestThrow"))
      << result.record;
}

// The installation leaves the images' own symbol tables to a background thread; a crash right after it,
// while that thread is still held back, waits for the tables and names a function that is not exported.
TEST(VynSigHandlerCrashEarlyTest, CrashBeforeTheSymbolTablesAreReadStillNamesLocalFunctions) {
  const std::string executable = VynBinaryImageCollector::sharedInstance().collectBinaryImages().front().name;
  if (VynElfSymbolFile::loaded(executable) != nullptr) {
    GTEST_SKIP() << "this process has read the executable's symbol table already";
  }
  VynCrashImageTable::shared().setBeforeBackgroundReadForTesting(
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  CrashResult result = crashInChild(localCrashTestNullWrite, SIGSEGV, [] {
    // The crash comes while the tables are still unread: the table published so far has none for the
    // executable.
    const VynCrashImageTable& table = VynCrashImageTable::shared();
    CHILD_CHECK(table.fileSymbolsPending());
    const auto* image = table.find(reinterpret_cast<std::uint64_t>(&localCrashTestNullWrite));
    CHILD_CHECK(image != nullptr && image->fileSymbols == nullptr);
  });
  VynCrashImageTable::shared().setBeforeBackgroundReadForTesting(nullptr);
  ASSERT_TRUE(result.end.signaled) << "exit status " << result.end.exitStatus;
  EXPECT_EQ(result.end.signal, SIGSEGV);
  EXPECT_TRUE(contains(crashedThreadBlock(result.log), "localCrashTestNullWrite")) << result.log;
  EXPECT_TRUE(contains(result.record, "localCrashTestNullWrite")) << result.record;
}

TEST(VynSigHandlerTest, InstallOnceCheckAndRearmAfterAnotherComponentReplacedTheHandler) {
  crashtest::ChildEnd end = crashtest::runInChild([] {
    VynSigHandler& handler = VynSigHandler::sharedInstance();
    CHILD_CHECK(!handler.checkHandler());
    CHILD_CHECK(handler.install());
    CHILD_CHECK(!handler.install());
    CHILD_CHECK(handler.checkHandler());
    struct sigaction other {};
    other.sa_handler = [](int) {};
    sigaction(SIGSEGV, &other, nullptr);
    CHILD_CHECK(!handler.checkHandler());
    CHILD_CHECK(handler.reset());
    CHILD_CHECK(handler.checkHandler());
    CHILD_CHECK(handler.uninstall());
    CHILD_CHECK(!handler.uninstall());
    struct sigaction now {};
    sigaction(SIGSEGV, nullptr, &now);
    CHILD_CHECK(now.sa_handler == SIG_DFL);
    // Installing again after an uninstall works, on this thread and on another one.
    CHILD_CHECK(handler.install());
    CHILD_CHECK(handler.checkHandler());
    CHILD_CHECK(handler.uninstall());
    bool installedElsewhere = false;
    std::thread([&] { installedElsewhere = handler.install(); }).join();
    CHILD_CHECK(installedElsewhere);
    CHILD_CHECK(handler.checkHandler());
    CHILD_CHECK(handler.uninstall());
    handler.enableHandler(false);
    CHILD_CHECK(!handler.install());
  });
  EXPECT_FALSE(end.signaled);
  EXPECT_EQ(end.exitStatus, 0) << "failed check at line (status - 1)";
}

TEST(VynSigHandlerTest, SignalAndCodeNames) {
  struct Case {
    int signal, code;
    const char* signalName;
    const char* codeName;
  };
  for (const Case& c :
       {Case{SIGSEGV, SEGV_MAPERR, "SIGSEGV", "SEGV_MAPERR"},
        Case{SIGSEGV, SEGV_ACCERR, "SIGSEGV", "SEGV_ACCERR"}, Case{SIGABRT, 0, "SIGABRT", "0"},
        Case{SIGFPE, FPE_INTDIV, "SIGFPE", "FPE_INTDIV"}, Case{SIGBUS, BUS_ADRALN, "SIGBUS", "BUS_ADRALN"},
        Case{SIGILL, ILL_ILLOPC, "SIGILL", "ILL_ILLOPC"}, Case{SIGTRAP, TRAP_BRKPT, "SIGTRAP", "TRAP_BRKPT"},
        Case{SIGTRAP, 0, "SIGTRAP", "0"}, Case{64, 3, "64", "3"}}) {
    char signalBuffer[16];
    char codeBuffer[16];
    EXPECT_STREQ(VynSigHandler::signalName(c.signal, signalBuffer), c.signalName);
    EXPECT_STREQ(VynSigHandler::codeName(c.signal, c.code, codeBuffer), c.codeName);
  }
}

}  // namespace
