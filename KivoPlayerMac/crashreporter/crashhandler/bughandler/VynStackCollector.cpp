#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"

#include <dirent.h>
#include <fcntl.h>
#include <libunwind.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/compat/VynSafeMemory.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "pal/foundation/StringUtils.h"

namespace {

constexpr std::size_t kModuleWidth = 30;

pid_t callingThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

std::int64_t monotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void pause(long nanos) {
  timespec tick{0, nanos};
  nanosleep(&tick, nullptr);
}

// One guarded walk at a time: its owner's thread id, and where a fault during the walk returns to.
std::atomic<pid_t> gWalkOwner{0};
sigjmp_buf gWalkJump;

bool takeWalk(pid_t self) {
  constexpr std::int64_t kWaitNanos = 20 * 1000 * 1000;
  std::int64_t until = monotonicNanos() + kWaitNanos;
  do {
    pid_t expected = 0;
    if (gWalkOwner.compare_exchange_strong(expected, self)) {
      return true;
    }
    if (expected == self) {
      return false;  // a walk on this thread is already under way
    }
    pause(50 * 1000);
  } while (monotonicNanos() < until);
  return false;
}

// The walk under way: the innermost frames go to out; past its limit, the walk goes on for a bounded
// number of steps keeping the outermost frames (a deep recursion still shows where the thread began).
struct WalkState {
  static constexpr std::size_t kTailFrames = 32;
  static constexpr std::size_t kMaxSteps = 8192;

  const ucontext_t* context = nullptr;
  sigset_t previousMask;
  std::uint64_t* out = nullptr;
  std::size_t limit = 0;
  std::size_t count = 0;
  std::uint64_t tail[kTailFrames] = {};
  std::size_t tailCount = 0;

  void add(std::uint64_t address) {
    if (count < limit) {
      out[count++] = address;
    } else {
      tail[tailCount++ % kTailFrames] = address;
    }
  }
  // The innermost frames, then the outermost ones in place of the last of them.
  std::size_t finish() {
    if (tailCount == 0) {
      return count;
    }
    std::size_t keep = tailCount < kTailFrames ? tailCount : kTailFrames;
    if (keep > limit / 2) {
      keep = limit / 2;
    }
    for (std::size_t i = 0; i < keep; ++i) {
      out[limit - keep + i] = tail[(tailCount - keep + i) % kTailFrames];
    }
    return limit;
  }
};
WalkState gWalk;

// The stack as a walk reads it (frame records, return addresses near its top): a window of it copied at a
// time, so the thousands of small reads of a deep stack are a few system calls rather than one each. The
// window is emptied at the start of every walk; reads outside it copy the pages from there on, as far as
// they are readable.
struct StackWindow {
  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kPages = 16;

  alignas(16) unsigned char bytes[kPage * kPages];
  std::uint64_t start = 0;
  std::size_t length = 0;
  long process = 0;

  void reset() {
    start = 0;
    length = 0;
    process = syscall(SYS_getpid);  // a forked child walks its own memory, not its parent's
  }
  bool read(std::uint64_t address, void* out, std::size_t size) {
    if (!(address >= start && address - start <= length && size <= length - (address - start))) {
      start = address & ~std::uint64_t{kPage - 1};
      length = 0;
      iovec local{bytes, sizeof(bytes)};
      iovec remote[kPages];
      for (std::size_t i = 0; i < kPages; ++i) {
        remote[i] = iovec{reinterpret_cast<void*>(start + i * kPage), kPage};
      }
      // A page that cannot be read ends the copy there: the pages before it are kept.
      const long done = syscall(SYS_process_vm_readv, process, &local, 1ul, remote, kPages, 0ul);
      length = done > 0 ? static_cast<std::size_t>(done) : 0;
      if (address - start > length || size > length - (address - start)) {
        return false;
      }
    }
    std::memcpy(out, bytes + (address - start), size);
    return true;
  }
};
StackWindow gStackWindow;

// The hexadecimal number at text (an optional "0x" first); moves text past it.
std::uint64_t parseHex(const char*& text) {
  while (*text == ' ' || *text == '\t') {
    ++text;
  }
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text += 2;
  }
  std::uint64_t value = 0;
  for (;; ++text) {
    char c = *text;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) {
      return value;
    }
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
}

// True when the address lies in a loaded image just after a call instruction. Reads the code directly:
// only within a guarded walk, where a fault ends the walk.
bool looksLikeReturnAddress(std::uint64_t address) {
  if (address < 8 || VynCrashImageTable::shared().find(address - 1) == nullptr) {
    return false;
  }
  const auto* code = reinterpret_cast<const unsigned char*>(address - 8);
  auto indirectCall = [&](int at) { return code[at] == 0xff && (code[at + 1] & 0x38) == 0x10; };
  return code[3] == 0xe8 || indirectCall(6) || indirectCall(5) || indirectCall(2) || indirectCall(1);
}

// Past the innermost frames of a deep stack (a runaway recursion walks thousands), the unwinder's checked
// steps cost tens of microseconds each. There the walk follows the frame pointers directly, from the
// frame pointer of the frame at hand, as long as each record holds a caller frame further up and a return
// address, keeping the addresses for the outermost frames; then the unwinder resumes in the caller of the
// last record, so the frames without frame pointers at the stack's bottom are walked right again. Fills
// resume and answers true when it skipped at least one frame.
bool skipWithFramePointers(std::uint64_t rbp, ucontext_t& resume) {
  constexpr std::uint64_t kFrameReach = 1 << 20;
  std::uint64_t frame = rbp;
  std::uint64_t lastFrame = 0;
  std::uint64_t lastCaller = 0;
  std::uint64_t lastReturn = 0;
  for (std::size_t skipped = 0; skipped < WalkState::kMaxSteps && frame != 0 && frame % 8 == 0; ++skipped) {
    // Read through the window, safely: code without frame pointers may leave anything in rbp, and a fault
    // here would end the whole walk with the innermost frames only.
    std::uint64_t record[2];
    if (!gStackWindow.read(frame, record, sizeof(record))) {
      break;
    }
    const std::uint64_t caller = record[0];
    const std::uint64_t address = record[1];
    if (!looksLikeReturnAddress(address)) {
      break;
    }
    gWalk.add(address);
    lastFrame = frame;
    lastCaller = caller;
    lastReturn = address;
    if (caller <= frame || caller - frame > kFrameReach) {
      break;  // the caller keeps no frame pointer (the C library's start of the thread, say)
    }
    frame = caller;
  }
  if (lastFrame == 0) {
    return false;
  }
  // The caller of the last record, as it was when that record's function returned to it.
  resume.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(lastReturn);
  resume.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(lastFrame + 16);
  resume.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(lastCaller);
  return true;
}

// The end of the mapping of /proc/self/maps that holds the address (for a stack address: the top of that
// thread's stack), 0 when none does. Raw reads, no allocation: signal-safe.
std::uint64_t mappingEnd(std::uint64_t address) {
  int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (fd < 0) {
    return 0;
  }
  char chunk[4096];
  char line[160];  // only the range at a line's start is read
  std::size_t lineLength = 0;
  std::uint64_t found = 0;
  for (ssize_t n; found == 0 && (n = read(fd, chunk, sizeof(chunk))) > 0;) {
    for (ssize_t i = 0; i < n && found == 0; ++i) {
      if (chunk[i] != '\n') {
        if (lineLength + 1 < sizeof(line)) {
          line[lineLength++] = chunk[i];
        }
        continue;
      }
      line[lineLength] = '\0';
      lineLength = 0;
      const char* at = line;
      const std::uint64_t start = parseHex(at);
      if (*at != '-') {
        continue;
      }
      ++at;
      const std::uint64_t end = parseHex(at);
      if (start <= address && address < end) {
        found = end;
      }
    }
  }
  close(fd);
  return found;
}

// Whether the unwinder, started in the state of a caller just returned to (instruction, stack pointer and
// frame pointer), walks without a break to the end of the stack at top: each step further up, none past
// top, the last frame one that has no caller (the thread's or the program's start). The frames go to the
// walk's outermost frames when it does.
bool chainReachesStackEnd(std::uint64_t ip, std::uint64_t sp, std::uint64_t rbp, std::uint64_t top) {
  // The outer part of a stack (a toolkit's main loop, a test framework) can be a few hundred frames deep;
  // the last kTailFrames of the chain are kept.
  constexpr std::size_t kMaxChain = 1024;
  ucontext_t state = *gWalk.context;
  state.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(ip);
  state.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp);
  state.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(rbp);
  unw_cursor_t cursor;
  if (unw_init_local2(&cursor, &state, 0) != 0) {
    return false;
  }
  std::uint64_t frames[WalkState::kTailFrames];
  std::size_t count = 0;
  frames[count++ % WalkState::kTailFrames] = ip;
  std::uint64_t lastSp = sp;
  for (std::size_t step = 0; step < kMaxChain; ++step) {
    const int stepped = unw_step(&cursor);
    if (stepped == 0) {
      const std::size_t keep = count < WalkState::kTailFrames ? count : WalkState::kTailFrames;
      gWalk.tailCount = 0;
      for (std::size_t i = count - keep; i < count; ++i) {
        gWalk.tail[gWalk.tailCount++ % WalkState::kTailFrames] = frames[i % WalkState::kTailFrames];
      }
      return true;
    }
    unw_word_t nextIp = 0;
    unw_word_t nextSp = 0;
    if (stepped < 0 || unw_get_reg(&cursor, UNW_REG_IP, &nextIp) != 0 ||
        unw_get_reg(&cursor, UNW_REG_SP, &nextSp) != 0 || nextIp == 0 || nextSp <= lastSp || nextSp > top) {
      return false;
    }
    frames[count++ % WalkState::kTailFrames] = nextIp;
    lastSp = nextSp;
  }
  return false;
}

// A deep stack of code built without frame pointers (a runaway recursion in such code runs to hundreds of
// thousands of frames) cannot be passed quickly, step by step. Its outermost frames are found near the top
// of the stack instead: the lowest return address in the stack's top part from which the unwinder walks
// without a break to the stack's end. The frame pointer there is the one the callee saved right below the
// return address, or, when the callee keeps none, the one the crash left (code without frame pointers
// leaves it alone). True when the outermost frames were found.
bool walkOutermostFrames(std::uint64_t sp, std::uint64_t rbp) {
  constexpr std::uint64_t kTopPart = 64 * 1024;
  const std::uint64_t top = mappingEnd(sp);
  if (top <= sp + 16) {
    return false;
  }
  std::uint64_t slot = top - sp > kTopPart ? top - kTopPart : sp + 8;
  for (slot &= ~std::uint64_t{7}; slot + 8 <= top; slot += 8) {
    std::uint64_t words[2];
    if (!gStackWindow.read(slot - 8, words, sizeof(words)) || !looksLikeReturnAddress(words[1])) {
      continue;
    }
    if (chainReachesStackEnd(words[1], slot + 8, words[0], top) ||
        chainReachesStackEnd(words[1], slot + 8, rbp, top)) {
      return true;
    }
  }
  return false;
}

void walkWithUnwinder(const ucontext_t& context) {
  ucontext_t copy = context;
  unw_cursor_t cursor;
  if (unw_init_local2(&cursor, &copy, UNW_INIT_SIGNAL_FRAME) != 0) {
    return;
  }
  ucontext_t resume = context;
  bool skipped = false;
  bool skipNextAddress = false;
  for (std::size_t step = 0; step < WalkState::kMaxSteps; ++step) {
    unw_word_t ip = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) {
      break;
    }
    if (!skipNextAddress) {
      gWalk.add(ip);
    }
    skipNextAddress = false;
    if (!skipped && gWalk.count >= gWalk.limit) {
      skipped = true;
      unw_word_t rbp = 0;
      if (unw_get_reg(&cursor, UNW_X86_64_RBP, &rbp) == 0 && skipWithFramePointers(rbp, resume)) {
        // The unwinder goes on from the caller of the last record; its first address is already kept.
        if (unw_init_local2(&cursor, &resume, 0) != 0) {
          break;
        }
        skipNextAddress = true;
        continue;
      }
      unw_word_t sp = 0;
      if (unw_get_reg(&cursor, UNW_REG_SP, &sp) == 0 && walkOutermostFrames(sp, rbp)) {
        break;
      }
    }
    if (unw_step(&cursor) <= 0) {
      break;
    }
  }
}

// The walk of gWalk.context under a guard: a corrupt stack can send the unwinder to unmapped memory, and the
// fault returns here. A handler of SIGSEGV or SIGBUS runs with that signal blocked, so both are let through
// for the walk. Everything the walk uses and finds is in static memory (one walk at a time), which a return
// from the fault leaves intact; nothing local lives across the jump.
__attribute__((noinline)) void guardedWalk() {
  sigset_t faults;
  sigemptyset(&faults);
  sigaddset(&faults, SIGSEGV);
  sigaddset(&faults, SIGBUS);
  pthread_sigmask(SIG_UNBLOCK, &faults, &gWalk.previousMask);
  if (sigsetjmp(gWalkJump, 1) == 0) {
    walkWithUnwinder(*gWalk.context);
  }
  pthread_sigmask(SIG_SETMASK, &gWalk.previousMask, nullptr);
}

// The request of a sample: idle (0), asked of a thread (its id), claimed by it while it walks (its id
// negated), or answered (kSampleAnswered plus the number of frames). The thread's frames go to the slot; its
// frame count is written there by the sampler alone, once the answer is in. A request the sampler takes back
// (unclaimed, or claimed but not answered within the time) cannot be answered any more: a late walk still
// writes frames into the slot, but they stay uncounted and unread.
constexpr std::int64_t kSampleAnswered = std::int64_t{1} << 40;
std::atomic<std::int64_t> gSampleState{0};
std::atomic<VynCrashCapture::Thread*> gSampleSlot{nullptr};

void sampleHandler(int, siginfo_t*, void* context) {
  int savedErrno = errno;
  const std::int64_t self = callingThreadId();
  std::int64_t expected = self;
  if (context != nullptr && gSampleState.compare_exchange_strong(expected, -self)) {
    VynCrashCapture::Thread* slot = gSampleSlot.load();
    std::size_t count = 0;
    if (slot != nullptr) {
      count = VynStackCollector::unwindContext(*static_cast<const ucontext_t*>(context), slot->frames,
                                               VynCrashCapture::kMaxFrames);
    }
    expected = -self;
    gSampleState.compare_exchange_strong(expected, kSampleAnswered + static_cast<std::int64_t>(count));
  }
  errno = savedErrno;
}

bool parseTid(const char* name, pid_t& tid) {
  if (*name == '\0') {
    return false;
  }
  long value = 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') {
      return false;
    }
    value = value * 10 + (*name - '0');
  }
  tid = static_cast<pid_t>(value);
  return true;
}

// Reads up to size - 1 bytes of /proc/self/task/<tid>/<file> into buffer, zero-terminated; the length read,
// 0 on a failure. Signal-safe.
std::size_t readTaskFile(pid_t tid, const char* file, char* buffer, std::size_t size) {
  char path[64];
  VynCrashText text(path, sizeof(path));
  text.add("/proc/self/task/").addDecimal(tid).add('/').add(file);
  buffer[0] = '\0';
  int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
  if (fd < 0) {
    return 0;
  }
  std::size_t length = 0;
  while (length + 1 < size) {
    ssize_t n = read(fd, buffer + length, size - 1 - length);
    if (n <= 0) {
      break;
    }
    length += static_cast<std::size_t>(n);
  }
  close(fd);
  buffer[length] = '\0';
  return length;
}

// Whether the thread of this process is runnable or running (its state in /proc/self/task/<tid>/stat is
// R); false when unknown. Signal-safe.
bool threadRunnable(pid_t tid) {
  char stat[512];
  if (readTaskFile(tid, "stat", stat, sizeof(stat)) == 0) {
    return false;
  }
  // "<tid> (<name>) <state> ...": the name may hold anything, parentheses too.
  const char* close = std::strrchr(stat, ')');
  return close != nullptr && close[1] == ' ' && close[2] == 'R';
}

// Reads /proc/self/task/<tid>/comm into name without its line break.
void readThreadName(pid_t tid, char* name, std::size_t size) {
  char path[64];
  VynCrashText text(path, sizeof(path));
  text.add("/proc/self/task/").addDecimal(tid).add("/comm");
  name[0] = '\0';
  int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
  if (fd < 0) {
    return;
  }
  ssize_t n = read(fd, name, size - 1);
  close(fd);
  if (n <= 0) {
    return;
  }
  name[n] = '\0';
  if (name[n - 1] == '\n') {
    name[n - 1] = '\0';
  }
}

}  // namespace

VynStackCollector& VynStackCollector::sharedInstance() {
  static VynStackCollector* collector = new VynStackCollector();  // lives for the process
  return *collector;
}

std::size_t VynStackCollector::backtraceFetch(std::uint64_t rip,
                                              std::uint64_t rbp,
                                              std::uint64_t* out,
                                              std::size_t capacity) {
  if (rbp == 0 || capacity == 0) {
    return 0;
  }
  std::size_t limit = capacity < kMaxFrames ? capacity : kMaxFrames;
  std::size_t count = 0;
  out[count++] = rip;
  return followFramePointers(rbp, out, count, limit);
}

std::size_t VynStackCollector::followFramePointers(std::uint64_t rbp,
                                                   std::uint64_t* out,
                                                   std::size_t count,
                                                   std::size_t limit) {
  std::uint64_t frame = rbp;
  while (count < limit) {
    std::uint64_t pair[2];
    if (!VynSafeMemory::read(frame, pair, sizeof(pair))) {
      break;
    }
    out[count++] = pair[1];
    frame = pair[0];
  }
  return count;
}

void VynStackCollector::prepareUnwinder() {
  // No cache: the unwinder's caches take locks, which a handler must not wait for (a per-thread cache
  // saved little on a deep stack: its steps cost their memory checks, not the table searches). One walk now
  // does the unwinder's first-use set-up outside any signal.
  unw_set_caching_policy(unw_local_addr_space, UNW_CACHE_NONE);
  ucontext_t context{};
  if (getcontext(&context) == 0) {
    std::uint64_t frames[8];
    unwindContext(context, frames, 8);
  }
}

void VynStackCollector::recoverGuardedWalk(pid_t thread) {
  if (thread != 0 && gWalkOwner.load() == thread) {
    siglongjmp(gWalkJump, 1);
  }
}

std::size_t VynStackCollector::unwindContext(const ucontext_t& context,
                                             std::uint64_t* out,
                                             std::size_t capacity) {
  std::size_t limit = capacity < kMaxFrames ? capacity : kMaxFrames;
  if (limit == 0) {
    return 0;
  }
  pid_t self = callingThreadId();
  std::size_t count = 0;
  if (takeWalk(self)) {
    gWalk.out = out;
    gWalk.limit = limit;
    gWalk.count = 0;
    gWalk.tailCount = 0;
    gWalk.context = &context;
    gStackWindow.reset();
    guardedWalk();
    count = gWalk.finish();
    gWalkOwner.store(0);
  }
  if (count > 1) {
    return count;
  }
  const greg_t* registers = context.uc_mcontext.gregs;
  return crashedThreadBacktrace(static_cast<std::uint64_t>(registers[REG_RIP]),
                                static_cast<std::uint64_t>(registers[REG_RBP]),
                                static_cast<std::uint64_t>(registers[REG_RSP]), out, limit);
}

bool VynStackCollector::threadBlocksSignal(pid_t tid, int signal) {
  char status[4096];
  if (readTaskFile(tid, "status", status, sizeof(status)) == 0 || signal < 1 || signal > 64) {
    return false;
  }
  const char* line = std::strstr(status, "\nSigBlk:");
  if (line == nullptr) {
    return false;
  }
  const char* at = line + 8;
  const std::uint64_t blocked = parseHex(at);
  return (blocked >> (signal - 1)) & 1;
}

std::size_t VynStackCollector::walkWaitingThread(pid_t tid, std::uint64_t* out, std::size_t capacity) {
  // "<number> <six arguments> <stack pointer> <instruction>", or "running", or "-1 <sp> <pc>" for a thread
  // stopped outside a system call.
  char text[256];
  if (readTaskFile(tid, "syscall", text, sizeof(text)) == 0 || text[0] < '-' || text[0] == 'r') {
    return 0;
  }
  std::uint64_t fields[9] = {};
  std::size_t count = 0;
  const char* at = text;
  while (*at != '\0' && *at != '\n' && count < 9) {
    while (*at == ' ') {
      ++at;
    }
    if (*at == '\0' || *at == '\n') {
      break;
    }
    fields[count++] = parseHex(at);
    while (*at != ' ' && *at != '\0' && *at != '\n') {
      ++at;  // the first field is a decimal number (or -1): only the last two matter
    }
  }
  if (count < 3) {
    return 0;
  }
  const std::uint64_t sp = fields[count - 2];
  const std::uint64_t pc = fields[count - 1];
  if (sp == 0 || pc == 0) {
    return 0;
  }
  return crashedThreadBacktrace(pc, 0, sp, out, capacity);
}

int VynStackCollector::sampleSignal() {
  // A real-time signal nothing else in the program uses; queued, so none is lost.
  return SIGRTMAX - 3;
}

std::size_t VynStackCollector::sampleOtherThreads(VynCrashCapture& capture,
                                                  pid_t self,
                                                  long perThreadNanos,
                                                  long totalNanos) {
  // The handler stays installed afterwards: a late request still pending must not end the process with
  // the signal's default action.
  struct sigaction action {};
  action.sa_sigaction = sampleHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  if (sigaction(sampleSignal(), &action, nullptr) != 0) {
    return 0;
  }
  pid_t process = static_cast<pid_t>(syscall(SYS_getpid));
  std::int64_t end = monotonicNanos() + totalNanos;
  std::size_t walked = 0;
  for (std::size_t i = 0; i < capture.threadCount && monotonicNanos() < end; ++i) {
    VynCrashCapture::Thread& thread = capture.threads[i];
    if (thread.tid == self || static_cast<int>(i) == capture.crashedIndex) {
      continue;
    }
    thread.frameCount = 0;
    // A thread that blocks the signal would never answer: it is walked from outside at once.
    if (threadBlocksSignal(thread.tid, sampleSignal())) {
      thread.frameCount = walkWaitingThread(thread.tid, thread.frames, VynCrashCapture::kMaxFrames);
      walked += thread.frameCount > 0 ? 1 : 0;
      continue;
    }
    gSampleSlot.store(&thread);
    gSampleState.store(thread.tid);
    if (syscall(SYS_tgkill, process, thread.tid, sampleSignal()) != 0) {
      gSampleState.store(0);
      continue;
    }
    // Past its own time a thread that is on its way keeps waiting, within the total: it has claimed the
    // request (its walk is under way), or it is runnable (the signal woke it, and it takes the signal as
    // soon as it gets a processor). On a loaded machine either can wait tens of milliseconds for one, and
    // a woken thread read from outside shows no stack at all. A thread still asleep in a system call has
    // its signal held back (an uninterruptible wait, say): it is walked from outside at once.
    constexpr std::int64_t kRecheckNanos = 1000 * 1000;
    std::int64_t check = monotonicNanos() + perThreadNanos;
    while (gSampleState.load() < kSampleAnswered) {
      const std::int64_t now = monotonicNanos();
      if (now >= end) {
        break;
      }
      if (now >= check) {
        if (gSampleState.load() == thread.tid && !threadRunnable(thread.tid)) {
          break;
        }
        check = now + kRecheckNanos;
      }
      pause(20 * 1000);
    }
    std::int64_t state = thread.tid;
    if (gSampleState.compare_exchange_strong(state, 0)) {
      // Not claimed: the kernel's view of the thread instead.
      thread.frameCount = walkWaitingThread(thread.tid, thread.frames, VynCrashCapture::kMaxFrames);
      walked += thread.frameCount > 0 ? 1 : 0;
      continue;
    }
    if (state == -thread.tid && gSampleState.compare_exchange_strong(state, 0)) {
      continue;  // claimed but not answered in time: its stack stays empty
    }
    // Answered (also just now, between the two exchanges).
    thread.frameCount = static_cast<std::size_t>(state - kSampleAnswered);
    gSampleState.store(0);
    ++walked;
  }
  gSampleSlot.store(nullptr);
  return walked;
}

bool VynStackCollector::isReturnAddress(std::uint64_t address) {
  if (VynCrashImageTable::shared().find(address) == nullptr) {
    return false;
  }
  unsigned char code[8];
  if (!VynSafeMemory::read(address - sizeof(code), code, sizeof(code))) {
    return false;
  }
  // The instruction before it is a call: "e8 rel32", or "ff /2" with a register, a displacement or an index.
  auto indirectCall = [&](int at) { return code[at] == 0xff && (code[at + 1] & 0x38) == 0x10; };
  return code[3] == 0xe8 || indirectCall(6) || indirectCall(5) || indirectCall(2) || indirectCall(1);
}

std::size_t VynStackCollector::crashedThreadBacktrace(std::uint64_t rip,
                                                      std::uint64_t rbp,
                                                      std::uint64_t rsp,
                                                      std::uint64_t* out,
                                                      std::size_t capacity) {
  constexpr std::uint64_t kFrameReach = 1 << 20;
  if (rbp >= rsp && rbp - rsp < kFrameReach) {
    return backtraceFetch(rip, rbp, out, capacity);
  }
  // The crash struck in code built without frame pointers (the C library raising a signal, say), where rbp
  // holds anything. Scan the stack upwards for return addresses, and go back to following frame pointers at
  // the first frame record ({saved rbp, return address}) found.
  std::size_t limit = capacity < kMaxFrames ? capacity : kMaxFrames;
  if (limit == 0) {
    return 0;
  }
  std::size_t count = 0;
  out[count++] = rip;
  constexpr std::uint64_t kScanBytes = 64 * 1024;
  for (std::uint64_t at = rsp + 8; at < rsp + kScanBytes && count < limit; at += 8) {
    std::uint64_t word[2];
    if (!VynSafeMemory::read(at - 8, word, sizeof(word))) {
      break;
    }
    if (!isReturnAddress(word[1])) {
      continue;
    }
    out[count++] = word[1];
    std::uint64_t saved = word[0];
    std::uint64_t next[2];
    if (saved > at && saved - at < kFrameReach && VynSafeMemory::read(saved, next, sizeof(next)) &&
        isReturnAddress(next[1])) {
      return followFramePointers(saved, out, count, limit);
    }
  }
  return count;
}

bool VynStackCollector::listThreads(VynCrashCapture& capture) {
  capture.threadCount = 0;
  capture.crashedIndex = -1;
  int fd =
      static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd < 0) {
    return false;
  }
  alignas(8) char entries[4096];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, entries, sizeof(entries));
    if (n <= 0) {
      break;
    }
    for (long at = 0; at < n;) {
      struct LinuxDirent64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[1];
      };
      auto* entry = reinterpret_cast<LinuxDirent64*>(entries + at);
      at += entry->d_reclen;
      pid_t tid = 0;
      if (!parseTid(entry->d_name, tid) || capture.threadCount >= VynCrashCapture::kMaxThreads) {
        continue;
      }
      VynCrashCapture::Thread& thread = capture.threads[capture.threadCount];
      thread.tid = tid;
      thread.frameCount = 0;
      readThreadName(tid, thread.name, sizeof(thread.name));
      if (tid == capture.crashThread) {
        capture.crashedIndex = static_cast<int>(capture.threadCount);
      }
      ++capture.threadCount;
    }
  }
  close(fd);
  return true;
}

bool VynStackCollector::writeFrameLine(VynCrashText& text,
                                       int index,
                                       std::uint64_t address,
                                       bool allReturns) const {
  bool returnAddress = (allReturns || index > 0) && address > 0;
  const VynCrashImageTable::Image* image =
      VynCrashImageTable::shared().find(returnAddress ? address - 1 : address);
  if (image == nullptr) {
    return false;
  }
  text.addDecimalLeft(index, 2).add(' ').addLeft(image->shortName(), kModuleWidth).add(' ');
  text.addHexZeroPadded(address, 18).add(' ');
  char symbol[512];
  symbol[0] = '\0';
  if (needSymbol()) {
    if (returnAddress) {
      VynCrashImageTable::symbolicateReturn(*image, address, symbol, sizeof(symbol));
    } else {
      VynCrashImageTable::symbolicate(*image, address, symbol, sizeof(symbol));
    }
  }
  if (symbol[0] != '\0' && std::strncmp(symbol, "<redacted>", 10) != 0) {
    text.add(symbol);
  } else {
    text.addHexZeroPadded(image->base, 18).add(" + ").addUnsigned(address - image->base);
  }
  return true;
}

void VynStackCollector::symbolicate(std::uint64_t address, char* buffer, std::size_t size) {
  if (size == 0) {
    return;
  }
  buffer[0] = '\0';
  const VynCrashImageTable::Image* image = VynCrashImageTable::shared().find(address);
  if (image != nullptr) {
    VynCrashImageTable::symbolicate(*image, address, buffer, size);
  }
}

void VynStackCollector::symbolicateReturn(std::uint64_t address, char* buffer, std::size_t size) {
  if (size == 0) {
    return;
  }
  buffer[0] = '\0';
  const VynCrashImageTable::Image* image =
      address == 0 ? nullptr : VynCrashImageTable::shared().find(address - 1);
  if (image != nullptr) {
    VynCrashImageTable::symbolicateReturn(*image, address, buffer, size);
  }
}

std::vector<VynCrashAddrInfo> VynStackCollector::createAddrInfos(const std::vector<std::uint64_t>& addresses,
                                                                 bool allReturns) {
  std::vector<VynCrashAddrInfo> frames;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (auto frame = createAddrInfo(addresses[i], static_cast<int>(i), allReturns)) {
      frames.push_back(std::move(*frame));
    }
  }
  return frames;
}

std::optional<VynCrashAddrInfo> VynStackCollector::createAddrInfo(std::uint64_t address,
                                                                  int index,
                                                                  bool allReturns) {
  if (address == 0) {
    return std::nullopt;
  }
  bool returnAddress = allReturns || index > 0;
  std::uint64_t lookup = returnAddress ? address - 1 : address;
  auto key = std::make_pair(address, returnAddress);
  {
    std::lock_guard lock(cacheMutex_);
    auto cached = allAdrMaps_.find(key);
    if (cached != allAdrMaps_.end()) {
      VynCrashAddrInfo frame = cached->second;
      frame.index = index;
      return frame;
    }
  }
  auto image = VynBinaryImageCollector::sharedInstance().getImageByAddr(lookup);
  if (!image) {
    return std::nullopt;
  }
  VynCrashAddrInfo frame;
  frame.index = index;
  frame.addr = address;
  frame.moduleName = image->sname;
  frame.offset = address - image->base;
  if (needSymbol()) {
    char symbol[512];
    symbol[0] = '\0';
    if (const VynCrashImageTable::Image* table = VynCrashImageTable::shared().find(lookup)) {
      if (returnAddress) {
        VynCrashImageTable::symbolicateReturn(*table, address, symbol, sizeof(symbol));
      } else {
        VynCrashImageTable::symbolicate(*table, address, symbol, sizeof(symbol));
      }
    }
    if (symbol[0] != '\0' && std::strncmp(symbol, "<redacted>", 10) != 0) {
      frame.lineStr = symbol;
    }
  }
  if (!frame.lineStr) {
    frame.lineStr = pal::format("%#018llx + %lu", static_cast<unsigned long long>(image->base),
                                static_cast<unsigned long>(frame.offset));
  }
  std::lock_guard lock(cacheMutex_);
  allAdrMaps_[key] = frame;
  return frame;
}
