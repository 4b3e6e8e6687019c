#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"

#include <pthread.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashEnvironment.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashHandlerHooks.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashInfoCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynNSExpHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSignalLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"
#include "pal/dispatch/ThreadStartHook.h"

namespace {

// How long a crash waits for the images' symbol tables still being read in the background.
constexpr std::chrono::milliseconds kFileSymbolsWait{2000};

struct SignalName {
  int signal;
  const char* name;
};

// The first entry with the number wins (SIGABRT before SIGIOT).
constexpr SignalName kSignalNames[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
    {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},     {SIGIOT, "SIGIOT"},   {SIGFPE, "SIGFPE"},
    {SIGKILL, "SIGKILL"}, {SIGBUS, "SIGBUS"},       {SIGSEGV, "SIGSEGV"}, {SIGSYS, "SIGSYS"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGURG, "SIGURG"},
    {SIGSTOP, "SIGSTOP"}, {SIGTSTP, "SIGTSTP"},     {SIGCONT, "SIGCONT"}, {SIGCHLD, "SIGCHLD"},
    {SIGTTIN, "SIGTTIN"}, {SIGTTOU, "SIGTTOU"},     {SIGIO, "SIGIO"},     {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGWINCH, "SIGWINCH"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
};

struct CodeName {
  int signal;
  int code;
  const char* name;
};

// Names with this system's code numbers.
constexpr CodeName kCodeNames[] = {
    {SIGILL, 0, "ILL_NOOP"},
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},
    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
    {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},
    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_PRVREG, "ILL_PRVREG"},
    {SIGILL, ILL_COPROC, "ILL_COPROC"},
    {SIGILL, ILL_BADSTK, "ILL_BADSTK"},
    {SIGFPE, 0, "FPE_NOOP"},
    {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},
    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
    {SIGSEGV, 0, "SEGV_NOOP"},
    {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"},
    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGBUS, 0, "BUS_NOOP"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},
    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
    {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
};

struct sigaction gPrevious[VynSigHandler::kSignalCount];
bool gHavePrevious = false;
std::atomic<bool> gInstalled{false};
// The alternate stack of the installing thread: mapped once and never released, since the handler may run
// on it.
char* gAltStack = nullptr;
bool gAltStackRegistered = false;
siginfo_t gLastInfo;
std::atomic<bool> gHaveLastInfo{false};
std::atomic<int> gCrashCount{0};
std::atomic<pid_t> gHandlingThread{0};
std::atomic<int> gWatchedSignal{0};
std::atomic<unsigned> gWatchdogMilliseconds{VynSigHandler::kWatchdogSeconds * 1000};
std::atomic<bool> gCrashAccidentHappen{false};

class DefaultHooks : public VynCrashHandlerHooks {};
DefaultHooks gDefaultHooks;
std::atomic<VynCrashHandlerHooks*> gHooks{&gDefaultHooks};

pid_t currentThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

int slotOf(int signal) {
  for (int i = 0; i < VynSigHandler::kSignalCount; ++i) {
    if (VynSigHandler::kFatalSignals[i] == signal) {
      return i;
    }
  }
  return -1;
}

struct sigaction handlerAction() {
  struct sigaction action {};
  action.sa_sigaction = vyn_signal_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_SIGINFO;
  return action;
}

// Installs the handler for the six signals, saving what each replaces; rolls back on a failure.
bool registerAll() {
  struct sigaction action = handlerAction();
  struct sigaction replaced[VynSigHandler::kSignalCount];
  for (int i = 0; i < VynSigHandler::kSignalCount; ++i) {
    if (sigaction(VynSigHandler::kFatalSignals[i], &action, &replaced[i]) != 0) {
      for (int j = i - 1; j >= 0; --j) {
        sigaction(VynSigHandler::kFatalSignals[j], &replaced[j], nullptr);
      }
      return false;
    }
  }
  std::memcpy(gPrevious, replaced, sizeof(replaced));
  gHavePrevious = true;
  return true;
}

bool sameSignal(const siginfo_t& a, const siginfo_t& b) {
  return a.si_signo == b.si_signo && a.si_errno == b.si_errno && a.si_code == b.si_code &&
         a.si_pid == b.si_pid && a.si_uid == b.si_uid && a.si_status == b.si_status &&
         a.si_addr == b.si_addr && a.si_band == b.si_band;
}

// "<signal> info(<number>, <errno>, <code>)" pieces of the handler's lines.
void addSignalInfo(VynCrashText& text, int signal, const siginfo_t* info) {
  text.addDecimal(signal);
  text.add(" info(").addDecimal(info ? info->si_signo : 0).add(", ").addDecimal(info ? info->si_errno : 0);
  text.add(", ").addDecimal(info ? info->si_code : 0).add(')');
}

void addEvent(VynCrashCapture& capture, const VynCrashText& event) {
  if (capture.eventCount < VynCrashCapture::kMaxEvents) {
    VynCrashText slot(capture.events[capture.eventCount++], VynCrashCapture::kMaxEvent);
    slot.add(event.view());
  }
}

void copyText(char* destination, std::size_t size, std::string_view text) {
  VynCrashText out(destination, size);
  out.add(text);
}

// Ends the process with the crash's signal when the save path has not returned in time.
void watchdogFired(int) {
  int signal = gWatchedSignal.load();
  if (signal == 0) {
    signal = SIGABRT;
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void runSavePathUnderWatchdog(int signal, const VynCrashCapture& capture) {
  gWatchedSignal.store(signal);
  struct sigaction alarmAction {};
  alarmAction.sa_handler = watchdogFired;
  sigemptyset(&alarmAction.sa_mask);
  alarmAction.sa_flags = SA_ONSTACK;
  struct sigaction previousAlarm {};
  sigaction(SIGALRM, &alarmAction, &previousAlarm);
  const unsigned milliseconds = gWatchdogMilliseconds.load();
  itimerval watchdog{};
  watchdog.it_value.tv_sec = milliseconds / 1000;
  watchdog.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
  setitimer(ITIMER_REAL, &watchdog, nullptr);
  VynSigHandler::hooks().crashHapped(capture);
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previousAlarm, nullptr);
}

void forwardToPrevious(int signal, siginfo_t* info, void* context) {
  int slot = slotOf(signal);
  if (!gHavePrevious || slot < 0) {
    return;
  }
  const struct sigaction& previous = gPrevious[slot];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction != nullptr && previous.sa_sigaction != vyn_signal_handler) {
      previous.sa_sigaction(signal, info, context);
    }
    return;
  }
  if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) {
    return;
  }
  char line[128];
  VynCrashText text(line, sizeof(line));
  text.add("Forward signal ").addDecimal(signal).add(" to the handler ");
  text.addHexSpacePadded(reinterpret_cast<std::uint64_t>(previous.sa_handler), 0);
  VynSignalLog::info(text.view());
  previous.sa_handler(signal);
}

// Claims the handling of a crash for this thread; false when another thread already handles one.
bool claimHandling(pid_t self) {
  pid_t handling = 0;
  return gHandlingThread.compare_exchange_strong(handling, self) || handling == self;
}

// The facts of the signal into a capture: time, signal, type, error, address, crashed thread.
void fillSignalFacts(VynCrashCapture& capture, int signal, const siginfo_t* info, pid_t self, int count) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  capture.signal = signal;
  capture.signalErrno = info ? info->si_errno : 0;
  capture.signalCode = info ? info->si_code : 0;
  capture.faultAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
  capture.time = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  capture.crashCount = count;
  copyText(capture.handler, sizeof(capture.handler), "Signal Handler");
  char numberBuffer[16];
  char codeBuffer[16];
  const char* signalText = VynSigHandler::signalName(signal, numberBuffer);
  const char* codeText = VynSigHandler::codeName(signal, capture.signalCode, codeBuffer);
  if (capture.type[0] != '\0') {
    char previous[VynCrashCapture::kMaxName];
    copyText(previous, sizeof(previous), capture.type);
    VynCrashText type(capture.type, sizeof(capture.type));
    type.add(previous).add('(').add(signalText).add(')');
  } else {
    copyText(capture.type, sizeof(capture.type), signalText);
  }
  if (capture.error[0] == '\0') {
    copyText(capture.error, sizeof(capture.error), codeText);
  }
  VynCrashText address(capture.address, sizeof(capture.address));
  address.addHexZeroPadded(capture.faultAddress, 18);
  capture.crashThread = self;
}

// A crash on a thread while another thread handles one: recorded at once into a capture of its own and
// handed to the signal-safe hook (the minimal record), then the thread waits for the first handling to
// end the process. Only the first such thread is recorded; the capture is not shared.
std::atomic<bool> gSecondaryTaken{false};
std::atomic<bool> gSecondaryWritten{false};

void recordSecondCrash(int signal, const siginfo_t* info, void* context, pid_t self, int count) {
  if (gSecondaryTaken.exchange(true)) {
    return;
  }
  VynCrashCapture& capture = VynCrashCapture::secondary();
  fillSignalFacts(capture, signal, info, self, count);
  char line[160];
  VynCrashText text(line, sizeof(line));
  text.add("sdk handle signal on a second thread while a crash is handled: ").addDecimal(signal);
  addEvent(capture, text);
  // The first handling may be asking every thread for its stack: this one does not ask again.
  VynCrashInfoCollector::collectCrashInfos(capture, static_cast<const ucontext_t*>(context), false);
  VynSigHandler::hooks().crashLogReady(capture, capture.log, capture.logLength);
  gSecondaryWritten.store(true);
}

void waitForOtherHandler() {
  timespec tick{0, 10 * 1000 * 1000};
  for (unsigned i = 0; i < gWatchdogMilliseconds.load() / 10 + 500; ++i) {
    nanosleep(&tick, nullptr);
  }
}

// Before the first handling ends the process: a second thread that crashed meanwhile and is still writing
// its record gets a moment to finish it (two threads crashing at once would otherwise lose one record).
void awaitSecondCrashRecord() {
  constexpr int kWaitMilliseconds = 500;
  timespec tick{0, 1000 * 1000};
  for (int i = 0; i < kWaitMilliseconds && gSecondaryTaken.load() && !gSecondaryWritten.load(); ++i) {
    nanosleep(&tick, nullptr);
  }
}

// The crashed thread may hold the allocator's lock (a fault inside malloc or free, or an abort by the
// allocator's own consistency checks): the save path, which allocates, would then wait for that lock until
// the watchdog ends the process. The probe asks the allocator for a block it serves from its shared area
// under that lock (too large for the thread's cache), with a timer aimed at this thread that abandons the
// probe when the block does not come in time. A fault inside the probe (a corrupt heap) abandons it too.
// Under a sanitizer the allocator is the sanitizer's own, not the C library's with its arena locks, and an
// allocation begun in the probe's signal context left it unusable for the save path: no probe there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif
constexpr long kProbeNanos = 250L * 1000 * 1000;
constexpr std::size_t kProbeBytes = 4096;
std::atomic<pid_t> gProbeThread{0};
sigjmp_buf gProbeJump;

int probeSignal() {
  // A real-time signal nothing else in the program uses (SIGRTMAX - 3 and - 4 are the crash reporter's).
  return SIGRTMAX - 5;
}

void probeExpired(int) {
  if (gProbeThread.load() == currentThreadId()) {
    siglongjmp(gProbeJump, 1);
  }
}

// A fault while this thread probes the allocator ends the probe (does not return then).
void recoverAllocatorProbe(pid_t self) {
  if (gProbeThread.load() == self) {
    siglongjmp(gProbeJump, 1);
  }
}

__attribute__((noinline)) void probeAllocation() {
  void* block = std::malloc(kProbeBytes);
  asm volatile("" : : "r"(block) : "memory");  // the pair must not be optimised away
  std::free(block);
}

// True when an allocation on this thread completes within the probe's time. Signal-safe apart from the
// allocation itself, which is what it tries.
bool allocatorAnswers(pid_t self) {
  if (kSanitizerAllocator) {
    return true;
  }
  struct sigaction action {};
  action.sa_handler = probeExpired;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  struct sigaction previous {};
  if (sigaction(probeSignal(), &action, &previous) != 0) {
    return true;  // cannot probe: the save path runs under its watchdog as before
  }
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = probeSignal();
  event._sigev_un._tid = self;
  int timer = -1;
  if (syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer) != 0) {
    sigaction(probeSignal(), &previous, nullptr);
    return true;
  }
  sigset_t wake;
  sigset_t mask;
  sigemptyset(&wake);
  sigaddset(&wake, probeSignal());
  sigaddset(&wake, SIGSEGV);
  sigaddset(&wake, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &wake, &mask);
  volatile bool answered = false;
  gProbeThread.store(self);
  if (sigsetjmp(gProbeJump, 1) == 0) {
    itimerspec expiry{};
    expiry.it_value.tv_nsec = kProbeNanos;
    syscall(SYS_timer_settime, timer, 0, &expiry, nullptr);
    probeAllocation();
    answered = true;
  }
  gProbeThread.store(0);
  syscall(SYS_timer_delete, timer);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(probeSignal(), &previous, nullptr);
  return answered;
}

// An alternate stack with an inaccessible guard area below it (a handler that outgrows the stack faults
// instead of writing over whatever lies below); nullptr on a failure. Only the pages a handler touches take
// memory. Signal-safe.
char* mapAltStack() {
  constexpr std::size_t kGuard = VynSigHandler::kAltStackGuardSize;
  void* mapping = mmap(nullptr, kGuard + VynSigHandler::kAltStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    return nullptr;
  }
  mprotect(mapping, kGuard, PROT_NONE);
  return static_cast<char*>(mapping) + kGuard;
}

void unmapAltStack(char* stack) {
  constexpr std::size_t kGuard = VynSigHandler::kAltStackGuardSize;
  munmap(stack - kGuard, kGuard + VynSigHandler::kAltStackSize);
}

// Whether an alternate stack the thread has already will do for the handler: one of at least our size.
// Another component's smaller one (a sanitizer's runtime gives every thread one of a few pages) would be
// overrun by the save path, which then writes over whatever lies below it.
bool altStackWillDo(const stack_t& stack) {
  return !(stack.ss_flags & SS_DISABLE) && stack.ss_size >= VynSigHandler::kAltStackSize;
}

// Registers the stack unless the thread has a large enough alternate stack already; the one it replaces
// goes to previous (disabled when there was none). Signal-safe.
bool registerAltStack(char* stack, stack_t& previous) {
  if (sigaltstack(nullptr, &previous) == 0 && altStackWillDo(previous)) {
    return false;
  }
  stack_t wanted{};
  wanted.ss_sp = stack;
  wanted.ss_size = VynSigHandler::kAltStackSize;
  return sigaltstack(&wanted, nullptr) == 0;
}

// Run by each thread asked at installation: a stack that stays for the process (nothing can release it
// safely from a signal handler when the thread ends; only threads that existed at installation get one).
// The return from a handler restores the alternate stack saved in its context, so the new stack goes there.
void provisionHandler(int, siginfo_t*, void* raw) {
  int savedErrno = errno;
  auto* context = static_cast<ucontext_t*>(raw);
  if (context != nullptr && !altStackWillDo(context->uc_stack)) {
    if (char* stack = mapAltStack()) {
      context->uc_stack.ss_sp = stack;
      context->uc_stack.ss_size = VynSigHandler::kAltStackSize;
      context->uc_stack.ss_flags = 0;
    }
  }
  errno = savedErrno;
}

}  // namespace

void VynCrashHandlerHooks::uninstallHandler() {
  VynNSExpHandler::sharedInstance().uninstall();
  VynSigHandler::sharedInstance().uninstall();
}

VynSigHandler& VynSigHandler::sharedInstance() {
  static VynSigHandler* handler = new VynSigHandler();  // lives for the process
  return *handler;
}

void VynSigHandler::setHooks(VynCrashHandlerHooks* hooks) {
  gHooks.store(hooks ? hooks : &gDefaultHooks);
}

VynCrashHandlerHooks& VynSigHandler::hooks() {
  return *gHooks.load();
}

void VynSigHandler::setCrashAccidentHappen() {
  gCrashAccidentHappen.store(true);
  hooks().setCrashAccidentHappen();
}

bool VynSigHandler::isCrashAccidentHappen() {
  return gCrashAccidentHappen.load();
}

bool VynSigHandler::isInstalled() const {
  return gInstalled.load();
}

const char* VynSigHandler::signalName(int signal, char* buffer15) {
  for (const SignalName& entry : kSignalNames) {
    if (entry.signal == signal) {
      return entry.name;
    }
  }
  VynCrashText text(buffer15, 15);
  text.addDecimal(signal);
  return buffer15;
}

const char* VynSigHandler::codeName(int signal, int code, char* buffer16) {
  for (const CodeName& entry : kCodeNames) {
    if (entry.signal == signal && entry.code == code) {
      return entry.name;
    }
  }
  VynCrashText text(buffer16, 16);
  text.addDecimal(code);
  return buffer16;
}

bool VynSigHandler::initAltStack() {
  // A thread that has a large enough alternate stack already keeps it: the process's own from an earlier
  // install, or the one the thread start hook gave it.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && altStackWillDo(current)) {
    return true;
  }
  if (gAltStackRegistered) {
    // The process's stack stays registered for good on the thread that installed first; another
    // installing thread gets a stack of its own.
    return initAltStackForCurrentThread();
  }
  if (gAltStack == nullptr) {
    gAltStack = mapAltStack();
    if (gAltStack == nullptr) {
      return false;
    }
  }
  stack_t stack{};
  stack.ss_sp = gAltStack;
  stack.ss_size = kAltStackSize;
  stack.ss_flags = 0;
  if (sigaltstack(&stack, nullptr) != 0) {
    return false;
  }
  gAltStackRegistered = true;
  return true;
}

bool VynSigHandler::initAltStackForCurrentThread() {
  // The stack is released when the thread ends, after it is no longer registered; a smaller stack it
  // replaced is registered again, so that its owner finds and releases its own.
  struct ThreadStack {
    char* stack = nullptr;
    stack_t previous{};
    ~ThreadStack() {
      if (stack == nullptr) {
        return;
      }
      stack_t current{};
      if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) {
        stack_t restored = previous;
        if (restored.ss_flags & SS_DISABLE) {
          restored = stack_t{};
          restored.ss_flags = SS_DISABLE;
        }
        sigaltstack(&restored, nullptr);
      }
      unmapAltStack(stack);
    }
  };
  thread_local ThreadStack threadStack;
  if (threadStack.stack != nullptr) {
    return false;
  }
  char* stack = mapAltStack();
  if (stack == nullptr) {
    return false;
  }
  stack_t previous{};
  if (!registerAltStack(stack, previous)) {
    unmapAltStack(stack);
    return false;
  }
  threadStack.stack = stack;
  threadStack.previous = previous;
  return true;
}

int VynSigHandler::provisionSignal() {
  // A real-time signal nothing else in the program uses (the stack sampling uses SIGRTMAX - 3).
  return SIGRTMAX - 4;
}

std::size_t VynSigHandler::provisionExistingThreads() {
  // The handler stays installed: a request still pending must not end the process.
  struct sigaction action {};
  action.sa_sigaction = provisionHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  if (sigaction(provisionSignal(), &action, nullptr) != 0) {
    return 0;
  }
  const pid_t process = getpid();
  const pid_t self = currentThreadId();
  std::size_t asked = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const std::string name = entry.path().filename().string();
    const pid_t tid = static_cast<pid_t>(std::atol(name.c_str()));
    if (tid > 0 && tid != self && syscall(SYS_tgkill, process, tid, provisionSignal()) == 0) {
      ++asked;
    }
  }
  return asked;
}

void VynSigHandler::setWatchdogMilliseconds(unsigned milliseconds) {
  gWatchdogMilliseconds.store(milliseconds > 0 ? milliseconds : kWatchdogSeconds * 1000);
}

unsigned VynSigHandler::watchdogMilliseconds() {
  return gWatchdogMilliseconds.load();
}

bool VynSigHandler::install() {
  if (!handlerEnable()) {
    VynSignalLog::warn("signal handler disable");
    return false;
  }
  if (gInstalled.load()) {
    VynSignalLog::error("signal handler already installed");
    return false;
  }
  if (!initAltStack()) {
    return false;
  }
  // What the handler reads is made ready now, outside any signal.
  VynCrashCapture::shared();
  VynCrashEnvironment::shared().refresh();
  // The images' own symbol tables are read on a thread of their own: a crash before they are in waits
  // for them (see the handler).
  VynBinaryImageCollector::sharedInstance().loadBinarys(VynCrashImageTable::FileSymbols::Background);
  VynStackCollector::sharedInstance();
  VynStackCollector::prepareUnwinder();
  // Threads the program starts from now on get an alternate stack, so a stack overflow on one of them is
  // handled rather than ending the process unrecorded.
  pal::ThreadStartHook::set([] { initAltStackForCurrentThread(); });
  provisionExistingThreads();
  if (!registerAll()) {
    VynSignalLog::error("install sighandler failed, uninstall it");
    uninstall();
    return false;
  }
  gInstalled.store(true);
  return true;
}

bool VynSigHandler::uninstall() {
  if (!gInstalled.load()) {
    VynSignalLog::info("signal handler already uninstalled");
    return false;
  }
  vyn_uninstall_signal_handler();
  VynSignalLog::info("Uninstall signal handler SUCCESS.");
  gInstalled.store(false);
  return true;
}

bool VynSigHandler::reset() {
  if (checkHandler()) {
    return true;
  }
  VynBinaryImageCollector::sharedInstance().loadBinarys(VynCrashImageTable::FileSymbols::Background);
  VynCrashEnvironment::shared().refresh();
  return registerAll();
}

bool VynSigHandler::checkHandler() const {
  struct sigaction current {};
  if (sigaction(SIGSEGV, nullptr, &current) != 0) {
    return false;
  }
  return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == vyn_signal_handler;
}

void vyn_uninstall_signal_handler() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int signal : VynSigHandler::kFatalSignals) {
    sigaction(signal, &dfl, nullptr);
  }
  gHaveLastInfo.store(false);
  std::memset(&gLastInfo, 0, sizeof(gLastInfo));
}

void vyn_signal_handler(int signal, siginfo_t* info, void* context) {
  pid_t self = currentThreadId();
  // A fault inside a stack walk on this thread (a corrupt stack) abandons that walk, not the process; one
  // inside the allocator probe abandons the probe.
  VynStackCollector::recoverGuardedWalk(self);
  recoverAllocatorProbe(self);
  int count = gCrashCount.fetch_add(1) + 1;
  VynCrashCapture& capture = VynCrashCapture::shared();
  VynCrashHandlerHooks& hooks = VynSigHandler::hooks();
  char lineBuffer[512];
  VynCrashText line(lineBuffer, sizeof(lineBuffer));

  if (!claimHandling(self)) {
    recordSecondCrash(signal, info, context, self, count);
    VynSignalLog::plain("<VYN> A second thread crashed while a crash is handled: recorded, waiting.");
    waitForOtherHandler();
    // The other handling did not end the process in time.
    vyn_uninstall_signal_handler();
    raise(signal);
    return;
  }
  if (info != nullptr && gHaveLastInfo.load() && sameSignal(*info, gLastInfo)) {
    line.add("signal ").addDecimal(signal).add(" info(").addDecimal(info->si_signo).add(", ");
    line.addDecimal(info->si_errno).add(", ").addDecimal(info->si_code).add(") already handled,uninstall");
    VynSignalLog::info(line.view());
    vyn_uninstall_signal_handler();
    return;
  }
  if (info != nullptr) {
    gLastInfo = *info;
    gHaveLastInfo.store(true);
  }
  // A crash early in the start may come while the images' own symbol tables are still being read: the
  // frames of functions that are not exported are named from them, so they are waited for a moment.
  VynCrashImageTable::shared().awaitFileSymbols(self, kFileSymbolsWait);
  VynCrashImageTable::shared().freeze();
  VynSigHandler::setCrashAccidentHappen();
  hooks.stopBlockMonitor();
  if (!gInstalled.load()) {
    VynSignalLog::info("Signal handler uninstalled, won't handle it");
    vyn_uninstall_signal_handler();
    raise(signal);
    return;
  }
  line.clear();
  line.add("<VYN> Trap a fatal signal: ").addDecimal(signal).add(" [");
  line.addDecimal(info ? info->si_signo : 0).add(", ").addDecimal(info ? info->si_errno : 0).add(", ");
  line.addDecimal(info ? info->si_code : 0).add(']');
  VynSignalLog::plain(line.view());

  line.clear();
  if (count == 1) {
    line.add("sdk[").add(VynCrashEnvironment::shared().current().sdkVersion).add("] handle signal: ");
    addSignalInfo(line, signal, info);
    addEvent(capture, line);
  } else if (count == 2) {
    capture.crashOnceMore = true;
    line.add("sdk handle signal: ");
    addSignalInfo(line, signal, info);
    addEvent(capture, line);
    line.clear();
    line.add("<VYN> Trap a fatal signal ").addDecimal(signal).add(" [").addDecimal(info ? info->si_signo : 0);
    line.add(", ").addDecimal(info ? info->si_errno : 0).add(", ").addDecimal(info ? info->si_code : 0);
    line.add("] again");
    VynSignalLog::plain(line.view());
  } else {
    capture.crashOnceMore = true;
    line.add("<VYN> Trap a fatal singal ").addDecimal(signal).add(" once more, terminate the app now!!!");
    VynSignalLog::plain(line.view());
    hooks.uninstallHandler();
    raise(signal);
    return;
  }

  fillSignalFacts(capture, signal, info, self, count);
  if (!capture.crashOnceMore) {
    line.clear();
    line.add("Exception Type: ").add(capture.type).add("\nException Codes: ").add(capture.error).add(" at ");
    line.add(capture.address);
    VynCrashInfoCollector::addLastExceptionInfo(capture, line.view());
  }

  VynCrashInfoCollector::collectCrashInfos(capture, static_cast<const ucontext_t*>(context));
  hooks.crashLogReady(capture, capture.log, capture.logLength);

  if (allocatorAnswers(self)) {
    VynSignalLog::info("Notify crash happened.");
    runSavePathUnderWatchdog(signal, capture);
  } else {
    // The crash stays in the minimal record, which the next launch stores.
    VynSignalLog::plain("<VYN> The allocator does not answer on the crashed thread: no save path.");
  }

  awaitSecondCrashRecord();
  VynSignalLog::info("Crash handling complete. Uninstall the handlers and forward the signal.");
  hooks.uninstallHandler();
  forwardToPrevious(signal, info, context);
  raise(signal);
}
