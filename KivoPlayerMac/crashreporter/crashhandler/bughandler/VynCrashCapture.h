#pragma once
// VynCrashCapture: everything the signal handler records about a crash, in fixed memory that exists before
// any crash (one process-wide instance), so the handler fills it without allocating. The crash handler
// core turns it into a crash record after the crash log is out.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct VynCrashCapture {
  static constexpr std::size_t kMaxFrames = 256;
  static constexpr std::size_t kMaxThreads = 256;
  static constexpr std::size_t kMaxName = 256;
  static constexpr std::size_t kMaxThreadName = 32;
  static constexpr std::size_t kMaxLastExceptionInfo = 2048;
  static constexpr std::size_t kMaxEvent = 128;
  static constexpr std::size_t kMaxEvents = 4;
  static constexpr std::size_t kMaxLog = 512 * 1024;

  struct Thread {
    pid_t tid = 0;
    char name[kMaxThreadName] = {};
    // The thread's own stack, innermost first, when it answered the request to walk it (the crashed
    // thread's stack is frames below).
    std::uint64_t frames[kMaxFrames] = {};
    std::size_t frameCount = 0;
  };

  // The x86-64 general registers of the crashed thread, from the signal's user context.
  struct Registers {
    std::uint64_t rax, rbx, rcx, rdx, rdi, rsi, rbp, rsp;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t rip, rflags, cs, fs, gs;
  };

  // The signal.
  int signal = 0;
  int signalErrno = 0;
  int signalCode = 0;
  std::uint64_t faultAddress = 0;
  std::int64_t time = 0;  // ms since 1970
  int crashCount = 0;
  bool crashOnceMore = false;
  pid_t crashThread = 0;  // the crashing thread's id

  // The record's texts: type (signal name, or exception name with the signal name in parentheses), error
  // (signal code name or exception reason), address ("%#018llx" of the fault address).
  char type[kMaxName] = {};
  char error[kMaxName * 4] = {};
  char address[24] = {};
  char handler[32] = {};

  // The uncaught exception noted before the signal, if any.
  bool hasException = false;
  char exceptionName[kMaxName] = {};
  char exceptionReason[kMaxName * 4] = {};
  std::uint64_t exceptionFrames[kMaxFrames] = {};
  std::size_t exceptionFrameCount = 0;
  // Symbols of an exception raised while a signal was being handled.
  char sdkCrashCallStack[kMaxName * 16] = {};

  // Threads in the kernel's order; crashedIndex is the crashed one's position, -1 when it is not listed.
  Thread threads[kMaxThreads] = {};
  std::size_t threadCount = 0;
  int crashedIndex = -1;
  // Return addresses of the crashed thread, innermost first.
  std::uint64_t frames[kMaxFrames] = {};
  std::size_t frameCount = 0;
  bool hasRegisters = false;
  Registers registers = {};

  // Lines gathered while the first signal is handled (exception type, highlighted thread).
  char lastExceptionInfo[kMaxLastExceptionInfo] = {};
  std::size_t lastExceptionInfoLength = 0;
  // Session events the handler adds ("sdk[...] handle signal: ...").
  char events[kMaxEvents][kMaxEvent] = {};
  std::size_t eventCount = 0;

  // The crash log text.
  char log[kMaxLog] = {};
  std::size_t logLength = 0;

  // The process-wide capture.
  static VynCrashCapture& shared();
  // The capture of a crash on another thread while the first one is handled.
  static VynCrashCapture& secondary();
};
