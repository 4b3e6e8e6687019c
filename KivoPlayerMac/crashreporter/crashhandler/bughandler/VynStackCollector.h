#pragma once
// VynStackCollector: the threads and stacks of a crash. The frame-pointer walk, the thread list and the
// frame lines of the crash log work in a signal handler (fixed memory, safe memory reads, no locks); frame
// conversion into records (with a process-wide cache) runs outside it.

#include <sys/types.h>
#include <ucontext.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashAddrInfo.h"

class VynCrashText;
struct VynCrashCapture;

class VynStackCollector {
 public:
  static constexpr std::size_t kMaxFrames = 256;

  static VynStackCollector& sharedInstance();

  // Whether frames get symbol names (set by the facade); else they show image base and offset.
  bool needSymbol() const { return needSymbol_.load(); }
  void setNeedSymbol(bool value) { needSymbol_.store(value); }

  // ---- Signal-safe ----

  // Walks a stack from an instruction pointer and a frame pointer: entry 0 is the instruction pointer, then
  // the return address found beside each frame pointer, read with safe memory reads (a bad read ends the
  // walk). Answers the number of entries written (at most kMaxFrames and at most capacity); 0 when the
  // frame pointer is 0.
  static std::size_t backtraceFetch(std::uint64_t rip,
                                    std::uint64_t rbp,
                                    std::uint64_t* out,
                                    std::size_t capacity);
  // The crashed thread's walk: backtraceFetch when rbp is a frame pointer of this stack; else (a crash in
  // code without frame pointers) a scan of the stack above rsp for return addresses until the first frame
  // record, from where frame pointers are followed again.
  static std::size_t crashedThreadBacktrace(std::uint64_t rip,
                                            std::uint64_t rbp,
                                            std::uint64_t rsp,
                                            std::uint64_t* out,
                                            std::size_t capacity);
  // Walks the stack of a signal's user context with the call-frame information the images carry
  // (.eh_frame), so code built without frame pointers (the C library, codecs, toolkits) is walked right;
  // where an image has none, the unwinder follows frame pointers. Entry 0 is the interrupted instruction,
  // then return addresses. A fault on a corrupt stack ends the walk instead of the process. Falls back to
  // crashedThreadBacktrace when the unwinder finds no caller at all. On a deep stack (more frames than
  // fit), the frames between the innermost and the outermost ones are passed by following frame pointers
  // directly where they hold, which keeps a runaway recursion's walk to a few milliseconds.
  static std::size_t unwindContext(const ucontext_t& context, std::uint64_t* out, std::size_t capacity);
  // Makes the unwinder ready (outside any signal handler): no caches that take locks in the handler.
  static void prepareUnwinder();
  // The signal handler of a fault calls this first: when the fault struck a guarded walk on this thread,
  // the walk is abandoned (does not return); else it returns.
  static void recoverGuardedWalk(pid_t thread);
  // The stacks of the other listed threads, each walked by the thread itself in a handler of
  // kSampleSignal (from its interrupted context) into the capture's preallocated slots. One thread at a
  // time, all together at most totalNanos. A thread that blocks the sample signal (toolkit and driver
  // threads often block every signal), or that has not answered within perThreadNanos while it still
  // sleeps in a system call, is walked from what the kernel shows of it instead (walkWaitingThread). One
  // that has begun its walk or is runnable (woken by the signal, waiting for a processor on a loaded
  // machine) is waited for within the total. Answers the number of threads walked.
  static std::size_t sampleOtherThreads(VynCrashCapture& capture,
                                        pid_t self,
                                        long perThreadNanos,
                                        long totalNanos);
  static int sampleSignal();
  // Whether the thread of this process blocks the signal, from its /proc status; false when unknown.
  // Signal-safe.
  static bool threadBlocksSignal(pid_t tid, int signal);
  // The stack of another thread of this process that waits in a system call, without its help: the kernel
  // shows its stack pointer and the instruction after the call (/proc/self/task/<tid>/syscall), and the
  // stack above is scanned for return addresses with safe reads (crashedThreadBacktrace). Nothing for a
  // thread that is running. Signal-safe.
  static std::size_t walkWaitingThread(pid_t tid, std::uint64_t* out, std::size_t capacity);
  // True when the address lies in a loaded image just after a call instruction.
  static bool isReturnAddress(std::uint64_t address);
  // The threads of this process in the kernel's order with their names, from /proc/self/task; marks the
  // thread with the crashed id (exact match). False when the list cannot be read.
  static bool listThreads(VynCrashCapture& capture);
  // Writes the crash log's line for the frame at position index, or nothing (false) when no loaded image
  // holds the address. The address is shown exactly; for positions after 0 (return addresses), and for
  // position 0 too in a stack of return addresses only (allReturns: an exception's), the image and
  // symbol are those of the call instruction, looked up at address - 1.
  bool writeFrameLine(VynCrashText& text, int index, std::uint64_t address, bool allReturns = false) const;

  // ---- Outside a signal handler ----

  // Frames of the addresses (positions count every address, also those dropped for having no image).
  std::vector<VynCrashAddrInfo> createAddrInfos(const std::vector<std::uint64_t>& addresses,
                                                bool allReturns = false);
  // A frame for the address at that position; nothing when no loaded image holds it. The offset is the
  // exact address's; positions after 0 (and all with allReturns) are return addresses, looked up at
  // address - 1.
  std::optional<VynCrashAddrInfo> createAddrInfo(std::uint64_t address, int index, bool allReturns = false);

  // Symbol text of the address ("name + distance") into a buffer of 512; empty when none is found.
  static void symbolicate(std::uint64_t address, char* buffer, std::size_t size);
  // The same for a return address: named after the call before it (looked up at address - 1).
  static void symbolicateReturn(std::uint64_t address, char* buffer, std::size_t size);

 private:
  VynStackCollector() = default;
  static std::size_t followFramePointers(std::uint64_t rbp,
                                         std::uint64_t* out,
                                         std::size_t count,
                                         std::size_t limit);

  std::atomic<bool> needSymbol_{true};
  std::mutex cacheMutex_;
  // By address, and whether it was looked up as a return address.
  std::map<std::pair<std::uint64_t, bool>, VynCrashAddrInfo> allAdrMaps_;
};
