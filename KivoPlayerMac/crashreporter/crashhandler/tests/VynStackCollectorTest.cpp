/*
 * Runs the stack walker, the crash-text writer and the register dump in a live process and
 * compares what they produce with text known beforehand. The walker tests build real frames with
 * small helpers that are not inlined, take raw code addresses from them and have the shared
 * collector turn those into "symbol + offset" lines. They load the binary images before any
 * address is resolved. The sampling test does the same for a second thread blocked in a read,
 * whose frames arrive through a capture record. The formatting tests need no such setup and write
 * into local buffers or a fresh record.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashInfoCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynRegisterDataCollector.h"

extern "C" {
// C linkage keeps the symbol unmangled, so the tests can look for the bare name, and noinline
// gives the function a frame of its own for the walk to start from.
__attribute__((noinline)) std::size_t vynWalkInner(std::uint64_t* out, std::size_t capacity) {
  auto rbp = reinterpret_cast<std::uint64_t>(__builtin_frame_address(0));
  // This address lies in the caller, so the first entry of a walk names vynWalkOuter and not this
  // function.
  auto rip = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
  return VynStackCollector::backtraceFetch(rip, rbp, out, capacity);
}
__attribute__((noinline)) std::size_t vynWalkOuter(std::uint64_t* out, std::size_t capacity) {
  std::size_t count = vynWalkInner(out, capacity);
  // Work after the call keeps it from becoming a tail call, which would drop this function's frame
  // before the walk could see it.
  asm volatile("" ::: "memory");
  return count;
}
__attribute__((noinline)) void vynParkedOnPipe(int fd, std::atomic<pid_t>* tid) {
  // The kernel's thread id, not the pthread handle, is what the capture record stores. It is
  // published before the read blocks, so a nonzero value tells the test that the thread is
  // running.
  tid->store(static_cast<pid_t>(syscall(SYS_gettid)));
  char byte = 0;
  // A signal can interrupt the read with -1, and the thread must then park again. A byte, or the
  // end of the pipe, lets it leave.
  while (read(fd, &byte, 1) < 0) {
  }
  asm volatile("" ::: "memory");
}
}

namespace {

std::vector<std::string> symbolsOf(const std::vector<VynCrashAddrInfo>& frames) {
  std::vector<std::string> symbols;
  for (const auto& frame : frames) {
    // A frame without text becomes an empty string, so the result keeps the length and order of
    // the frames.
    symbols.push_back(frame.lineStr.value_or(""));
  }
  return symbols;
}

bool anyStartsWith(const std::vector<std::string>& texts, const std::string& prefix) {
  for (const auto& text : texts) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (text.rfind(prefix, 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(VynStackCollectorTest, WalkOfTheCurrentThreadFindsTheCallersAndStopsAtTheLimit) {
  VynBinaryImageCollector::sharedInstance().loadBinarys();
  std::uint64_t addresses[VynStackCollector::kMaxFrames] = {};
  std::size_t count = vynWalkOuter(addresses, VynStackCollector::kMaxFrames);
  ASSERT_GE(count, 3u);
  std::vector<VynCrashAddrInfo> frames = VynStackCollector::sharedInstance().createAddrInfos(
      std::vector<std::uint64_t>(addresses, addresses + count));
  std::vector<std::string> symbols = symbolsOf(frames);
  EXPECT_TRUE(anyStartsWith(symbols, "vynWalkOuter + ")) << testing::PrintToString(symbols);
  // The innermost address is in this test's own executable, so its module is the running program's
  // short name.
  EXPECT_EQ(frames.front().moduleName, std::string(program_invocation_short_name));

  // The first walk found at least three frames, so a room of two must be filled exactly and end
  // the walk there.
  std::uint64_t two[2] = {};
  EXPECT_EQ(vynWalkOuter(two, 2), 2u);
  EXPECT_EQ(VynStackCollector::backtraceFetch(1, 0, two, 2), 0u) << "no frame pointer, nothing written";
  // The given instruction address is stored before the frame pointer is followed. Address 8 cannot
  // be read, so 0x1234 remains as the only entry.
  std::uint64_t bad[4] = {};
  EXPECT_EQ(VynStackCollector::backtraceFetch(0x1234, 8, bad, 4), 1u) << "an unreadable frame ends the walk";
  EXPECT_EQ(bad[0], 0x1234u);
}

TEST(VynStackCollectorTest, FramesKeepTheirPositionsAndFallBackToImageOffsets) {
  VynBinaryImageCollector::sharedInstance().loadBinarys();
  auto& stacks = VynStackCollector::sharedInstance();
  // An address inside vynWalkOuter, wherever the compiler put its code: the return from its call of
  // vynWalkInner (a fixed distance from its start can lie past an optimised function's end).
  std::uint64_t walked[2] = {};
  ASSERT_EQ(vynWalkOuter(walked, 2), 2u);
  const auto own = walked[0];
  // The distance depends on the generated code, so it is measured here instead of being written as
  // a constant.
  const auto distance = own - reinterpret_cast<std::uint64_t>(&vynWalkOuter);
  // The address 0x10 lies in no image and is dropped: three inputs give two frames, numbered 0 and
  // 2.
  auto frames = stacks.createAddrInfos({own, 0x10, own});
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].index, 0);
  EXPECT_EQ(frames[1].index, 2) << "a dropped address keeps its position used";
  EXPECT_EQ(frames[0].addr, own);
  auto image = VynBinaryImageCollector::sharedInstance().getImageByAddr(own);
  ASSERT_TRUE(image);
  EXPECT_EQ(frames[0].offset, own - image->base) << "the exact address, not moved to a boundary";
  EXPECT_EQ(frames[0].lineStr, "vynWalkOuter + " + std::to_string(distance));
  EXPECT_EQ(frames[0].lineStr, frames[1].lineStr) << "a return address inside the function names it alike";

  // A return address right at a function's start belongs to the call before it (a call that never returns
  // can be a function's last instruction): looked up at address - 1 it does not name the next function.
  auto start = reinterpret_cast<std::uint64_t>(&vynWalkInner);
  // Index 0 stands for the instruction being executed and is looked up exactly; a later index
  // stands for a return address. The same address therefore gives two different names here, while
  // the offset in the image stays equal.
  auto atStart = stacks.createAddrInfo(start, 0);
  auto returning = stacks.createAddrInfo(start, 1);
  ASSERT_TRUE(atStart && returning);
  EXPECT_EQ(atStart->lineStr, "vynWalkInner + 0");
  EXPECT_EQ(returning->offset, atStart->offset);
  EXPECT_FALSE(returning->lineStr.value_or("").starts_with("vynWalkInner")) << *returning->lineStr;

  // The switch lives in the shared collector, so it is set back before the first assertion that
  // could leave the test early.
  stacks.setNeedSymbol(false);
  auto plain = stacks.createAddrInfo(reinterpret_cast<std::uint64_t>(&vynWalkInner) + 0x11, 4);
  stacks.setNeedSymbol(true);
  ASSERT_TRUE(plain);
  char expected[64];
  // The width of 18 includes the "0x", so a base of 0x400000 reads 0x0000000000400000. The offset
  // after it is decimal.
  std::snprintf(expected, sizeof(expected), "%#018llx + %lu", static_cast<unsigned long long>(image->base),
                static_cast<unsigned long>(plain->offset));
  EXPECT_EQ(plain->lineStr, expected);
  EXPECT_EQ(plain->index, 4);
}

// A thread parked in a system call that the sample signal has woken but that has not run yet when its own
// time is up (on a loaded machine it waits for a processor) still walks its stack within the total time: a
// per-thread time of zero makes every thread that late. Several rounds: a thread may also have begun its
// walk by then.
TEST(VynStackCollectorTest, SamplingWaitsForAWokenThreadThatHasNotRunYet) {
  VynBinaryImageCollector::sharedInstance().loadBinarys();
  VynStackCollector::prepareUnwinder();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<pid_t> tid{0};
  // Woken and ended however the test ends.
  struct Parked {
    std::thread thread;
    int fds[2];
    // The byte has to be written before the join, because the thread stays in its read until one
    // arrives. The descriptors are closed last, when nobody reads from them any more.
    ~Parked() {
      char byte = 1;
      if (write(fds[1], &byte, 1) == 1) {
        thread.join();
      }
      close(fds[0]);
      close(fds[1]);
    }
  } parked{std::thread([&tid, fd = fds[0]] { vynParkedOnPipe(fd, &tid); }), {fds[0], fds[1]}};
  while (tid.load() == 0) {
    std::this_thread::yield();
  }
  auto capture = std::make_unique<VynCrashCapture>();
  // Two seconds for the whole sampling pass.
  constexpr long kTotalNanos = 2000L * 1000 * 1000;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round starts from a record with one thread and none marked as crashed. Clearing the
    // frame count ensures that the frames checked below come from this round.
    capture->threadCount = 1;
    capture->crashedIndex = -1;
    capture->threads[0].tid = tid.load();
    capture->threads[0].frameCount = 0;
    ASSERT_EQ(VynStackCollector::sampleOtherThreads(*capture, static_cast<pid_t>(syscall(SYS_gettid)), 0,
                                                    kTotalNanos),
              1u);
    const VynCrashCapture::Thread& sampled = capture->threads[0];
    std::vector<std::string> symbols = symbolsOf(VynStackCollector::sharedInstance().createAddrInfos(
        std::vector<std::uint64_t>(sampled.frames, sampled.frames + sampled.frameCount)));
    ASSERT_TRUE(anyStartsWith(symbols, "vynParkedOnPipe + ")) << testing::PrintToString(symbols);
  }
}

TEST(VynCrashTextTest, FormatsMatchThePrintfForms) {
  char buffer[256];
  // Zero is a case of its own, since printf adds "0x" only to nonzero values: it gives 18 plain
  // zeros. The largest value needs 18 characters and overruns the width of 10 without being cut.
  for (std::uint64_t value : {0ull, 1ull, 0x7fff5fbff8a0ull, ~0ull}) {
    VynCrashText text(buffer, sizeof(buffer));
    text.addHexZeroPadded(value, 18).add('|').addHexSpacePadded(value, 10).add('|').addDecimalLeft(
        static_cast<std::int64_t>(value % 100), 2);
    char expected[128];
    std::snprintf(expected, sizeof(expected), "%#018llx|%#10llx|%-2d", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>(value), static_cast<int>(value % 100));
    EXPECT_EQ(text.view(), expected);
  }
  // Four bytes hold three characters of text.
  VynCrashText small(buffer, 4);
  small.add("abcdef");
  EXPECT_EQ(small.view(), "abc") << "output that does not fit is cut";
}

TEST(VynCrashTextTest, LocalTimeTexts) {
  char buffer[64];
  struct Case {
    std::int64_t ms, offset;
    const char* text;
  };
  // Times are in milliseconds and offsets in seconds. 1700000000123 is 22:13:20.123 UTC on 14
  // November, so eight hours more cross into the 15th. The third case has an offset with a half
  // hour and a minus sign, the last a leap day in a century year.
  for (const Case& c : {Case{0, 0, "1970-01-01 00:00:00.000 +0000"},
                        Case{1700000000123, 8 * 3600, "2023-11-15 06:13:20.123 +0800"},
                        Case{1700000000999, -(5 * 3600 + 30 * 60), "2023-11-14 16:43:20.999 -0530"},
                        Case{951782400000, 0, "2000-02-29 00:00:00.000 +0000"}}) {
    VynCrashText text(buffer, sizeof(buffer));
    VynCrashInfoCollector::writeTimeMs(text, c.ms, c.offset);
    EXPECT_EQ(text.view(), c.text);
  }
}

TEST(VynRegisterDataCollectorTest, RegisterTextLines) {
  // Value initialisation zeroes the registers that are not set below, and the expected text relies
  // on that.
  VynCrashCapture::Registers registers{};
  registers.rax = 0x1234;
  registers.r15 = 0xabcdef;
  registers.rflags = 0x246;
  VynCrashData record;
  VynRegisterDataCollector::collectAllRegisterInfos(3, registers, record);
  // A zero register prints as 18 zeros without "0x", as wide as a nonzero one.
  const std::string zero(18, '0');
  // The comparison is exact, so the uneven spacing before r12 and r13 is part of the expected
  // text.
  std::string expected =
      "\nThread 3 crashed with X86_64 Thread State:\n"
      "   rax: 0x0000000000001234    rbx: " +
      zero + "    rcx: " + zero + "    rdx: " + zero +
      "\n"
      "   rsi: " +
      zero + "    rdi: " + zero + "    rbp: " + zero + "    rsp: " + zero +
      "\n"
      "    r8: " +
      zero + "     r9: " + zero + "    r10: " + zero + "    r11: " + zero +
      "\n"
      "    r12: " +
      zero + "     r13: " + zero + "    r14: " + zero +
      "    r15: 0x0000000000abcdef\n"
      "rflags: 0x0000000000000246     cs: " +
      zero + "     fs: " + zero + "     gs: " + zero + "\n";
  EXPECT_EQ(record.registerDatas, expected);
}

}  // namespace
