/*
 * Turns a crash into two results: a readable log in the capture's own buffer, and later a
 * structured record built with ordinary containers. collectCrashInfos() resets the capture's
 * frames and registers, fills them with the thread list, samples the other threads and ends by
 * calling generateCrashLog(). That function combines the capture with the environment's fixed
 * facts and the shared image table. fillRecord() runs after this, since it copies the finished log
 * text along with the frames, and it allocates freely, which the first stage avoids.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashInfoCollector.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "KivoPlayerMac/crashreporter/compat/VynCrashImageTable.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynBinaryImageCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashEnvironment.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynRegisterDataCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSignalLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"

namespace {

// How long the other threads are given to walk their own stacks: each before one asleep in a system call
// is read from outside, and all together. A thread answers within a millisecond on an idle machine; on a
// loaded one a single thread was seen to take 200 ms to get a processor, so the total leaves room for a few
// such while bounding how long the crash waits before its minimal record is written.
constexpr long kSamplePerThreadNanos = 50L * 1000 * 1000;
constexpr long kSampleTotalNanos = 1000L * 1000 * 1000;

// A return address (any position after 0) belongs to the call before it.
std::uint64_t lookupAddress(std::size_t position, std::uint64_t address) {
  // A call can be the last instruction of its function, so its return address may already lie in
  // the next one; one byte less falls inside the call. With 0x1000 at position 1 the lookup uses
  // 0xfff. Position 0 is the interrupted instruction and stays as it is, and a zero address is
  // kept from wrapping round.
  return position > 0 && address > 0 ? address - 1 : address;
}

// Visits the crashed thread's frames from capture.frames first and then those stored for each
// listed thread, already adjusted for lookup. The visitor is a template parameter, so no
// std::function is built and nothing is allocated on the signal path. Positions start at 0 again
// for each thread.
template <typename Visit>
void forEachFrame(const VynCrashCapture& capture, Visit visit) {
  for (std::size_t i = 0; i < capture.frameCount; ++i) {
    visit(lookupAddress(i, capture.frames[i]));
  }
  for (std::size_t t = 0; t < capture.threadCount; ++t) {
    const VynCrashCapture::Thread& thread = capture.threads[t];
    for (std::size_t i = 0; i < thread.frameCount; ++i) {
      visit(lookupAddress(i, thread.frames[i]));
    }
  }
}

// A calendar date and time of day without a zone; the caller adds the local offset before the
// conversion.
struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
Civil civilFromSeconds(std::int64_t seconds) {
  // Rounds down for times before 1970 too, so that rest stays within 0 to 86399. Second -1 gives
  // day -1 and rest 86399, which is 23:59:59 of the day before; plain division would give day 0
  // and a negative rest.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - days * 86400;
  // Moves day 0 from 1970-01-01 to 0000-03-01. With years that begin in March the leap day is the
  // last day of the year, so month lengths do not depend on it. An era is 400 years, or 146097
  // days, after which the calendar repeats.
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t doe = days - era * 146097;
  // Year within the era, 0 to 399; the terms take out the leap days before dividing by 365. For
  // 1970-01-01 doe is 135080, which gives yoe 369 and, on the next line, doy 306.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0, using the 153 days that five months from March take. Day 306
  // gives mp 10, which becomes day 1 of month 1 below.
  std::int64_t mp = (5 * doy + 2) / 153;
  Civil civil{};
  civil.day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  civil.month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they add one: 369 + 4 * 400 + 1
  // = 1970.
  civil.year = yoe + era * 400 + (civil.month <= 2 ? 1 : 0);
  civil.hour = static_cast<unsigned>(rest / 3600);
  civil.minute = static_cast<unsigned>(rest % 3600 / 60);
  civil.second = static_cast<unsigned>(rest % 60);
  return civil;
}

// clock_gettime is async-signal-safe, so the log can take its own time inside the handler.
std::int64_t nowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool imageHoldsFrame(const VynCrashImageTable::Image& image, const VynCrashCapture& capture) {
  bool held = false;
  forEachFrame(capture, [&](std::uint64_t address) { held = held || image.holds(address); });
  return held;
}

// Tells whether the image table can explain at least one frame; writeImageLines() filters the list
// only then.
bool anyFrameInImages(const VynCrashCapture& capture) {
  const VynCrashImageTable& table = VynCrashImageTable::shared();
  bool any = false;
  forEachFrame(capture, [&](std::uint64_t address) { any = any || table.find(address) != nullptr; });
  return any;
}

void writeFrames(VynCrashText& text,
                 const std::uint64_t* frames,
                 std::size_t count,
                 bool allReturns = false) {
  const VynStackCollector& stacks = VynStackCollector::sharedInstance();
  for (std::size_t i = 0; i < count; ++i) {
    // The newline depends on the result, so a frame for which no line is reported leaves no blank
    // row. The number passed is the frame's position, so skipped frames leave a gap in the
    // numbering.
    if (stacks.writeFrameLine(text, static_cast<int>(i), frames[i], allReturns)) {
      text.add('\n');
    }
  }
}

void writeThreadBlocks(VynCrashText& text, const VynCrashCapture& capture) {
  for (std::size_t i = 0; i < capture.threadCount; ++i) {
    const VynCrashCapture::Thread& thread = capture.threads[i];
    bool crashed = static_cast<int>(i) == capture.crashedIndex;
    if (thread.name[0] != '\0') {
      text.add("Thread ").addUnsigned(i).add(" Name: ").add(thread.name).add('\n');
    }
    text.add("Thread ").addUnsigned(i).add(crashed ? " Crashed" : "").add(": \n");
    // The crashed thread's stack was unwound from the machine context into capture.frames, so it
    // is taken from there and not from the thread's own entry.
    if (crashed) {
      writeFrames(text, capture.frames, capture.frameCount);
    } else {
      writeFrames(text, thread.frames, thread.frameCount);
    }
    text.add('\n');
  }
}

void writeImageLines(VynCrashText& text,
                     const VynCrashCapture& capture,
                     const VynCrashEnvironment::Fixed& env) {
  const VynCrashImageTable& table = VynCrashImageTable::shared();
  // If no frame falls in a known image, filtering would empty the list, so then the whole table is
  // written. This pass over all frames is done once, ahead of the loop.
  bool filter = anyFrameInImages(capture);
  text.add("\nBinary Images:\n");
  for (std::size_t i = 0; i < table.count(); ++i) {
    const VynCrashImageTable::Image& image = table.at(i);
    if (filter && !imageHoldsFrame(image, capture)) {
      continue;
    }
    bool isProcess = std::strcmp(image.shortName(), env.processName) == 0;
    // The range is inclusive: base 0x1000 with size 0x200 is shown as ending at 0x11ff.
    text.addHexSpacePadded(image.base, 10)
        .add(" - ")
        .addHexSpacePadded(image.base + image.size - 1, 10)
        .add(' ');
    text.add(isProcess ? "+" : " ").add(image.shortName()).add(' ').add(image.cpu).add(" <").add(image.uuid);
    text.add("> ").add(image.path).add('\n');
  }
}

}  // namespace

void VynCrashInfoCollector::writeTime(VynCrashText& text, std::int64_t seconds, std::int64_t utcOffset) {
  // Adding the offset first makes the converted fields local time: second 0 with offset 3600
  // becomes 1970-01-01 01:00:00.
  Civil c = civilFromSeconds(seconds + utcOffset);
  text.addDecimal(c.year).add('-').addZeroPadded(c.month, 2).add('-').addZeroPadded(c.day, 2).add(' ');
  text.addZeroPadded(c.hour, 2).add(':').addZeroPadded(c.minute, 2).add(':').addZeroPadded(c.second, 2);
}

void VynCrashInfoCollector::writeTimeMs(VynCrashText& text,
                                        std::int64_t milliseconds,
                                        std::int64_t utcOffset) {
  // Rounds down so the fraction stays within 0 to 999: -1 ms becomes second -1 and fraction 999.
  std::int64_t seconds = milliseconds >= 0 ? milliseconds / 1000 : (milliseconds - 999) / 1000;
  writeTime(text, seconds, utcOffset);
  text.add('.').addZeroPadded(static_cast<std::uint64_t>(milliseconds - seconds * 1000), 3).add(' ');
  std::int64_t minutes = utcOffset / 60;
  // Puts hours and minutes side by side as decimal digits. An offset of 19800 s is 330 minutes, so
  // 5 * 100 + 30 = 530, written +0530. Division and remainder both keep the sign, so -12600 s
  // gives -330, written -0330.
  std::int64_t zone = minutes / 60 * 100 + minutes % 60;
  text.add(zone < 0 ? '-' : '+').addZeroPadded(static_cast<std::uint64_t>(zone < 0 ? -zone : zone), 4);
}

void VynCrashInfoCollector::addLastExceptionInfo(VynCrashCapture& capture, std::string_view line) {
  // Once a second signal has set crashOnceMore the lines are frozen, because generateCrashLog()
  // then prints them as the account of the first crash.
  if (line.empty() || capture.crashOnceMore) {
    return;
  }
  VynCrashText text(capture.lastExceptionInfo, sizeof(capture.lastExceptionInfo));
  // Continue after what is there.
  text.add(std::string_view(capture.lastExceptionInfo, capture.lastExceptionInfoLength));
  text.add(line).add('\n');
  capture.lastExceptionInfoLength = text.size();
}

void VynCrashInfoCollector::collectCrashInfos(VynCrashCapture& capture,
                                              const ucontext_t* context,
                                              bool sampleOtherThreads) {
  // Cleared first, so a null context leaves no frames or registers from an earlier pass.
  capture.frameCount = 0;
  capture.hasRegisters = false;
  if (context != nullptr) {
    const greg_t* g = context->uc_mcontext.gregs;
    auto u = [](greg_t value) { return static_cast<std::uint64_t>(value); };
    // Linux packs the segment registers into one word: cs in bits 0 to 15, gs in 16 to 31 and fs
    // in 32 to 47. The list below is positional and ends with cs, fs, gs, so its order must stay
    // in step with the fields of Registers.
    std::uint64_t csgsfs = u(g[REG_CSGSFS]);
    capture.registers = VynCrashCapture::Registers{
        u(g[REG_RAX]),          u(g[REG_RBX]), u(g[REG_RCX]), u(g[REG_RDX]),   u(g[REG_RDI]),
        u(g[REG_RSI]),          u(g[REG_RBP]), u(g[REG_RSP]), u(g[REG_R8]),    u(g[REG_R9]),
        u(g[REG_R10]),          u(g[REG_R11]), u(g[REG_R12]), u(g[REG_R13]),   u(g[REG_R14]),
        u(g[REG_R15]),          u(g[REG_RIP]), u(g[REG_EFL]), csgsfs & 0xffff, (csgsfs >> 32) & 0xffff,
        (csgsfs >> 16) & 0xffff};
    capture.hasRegisters = true;
    capture.frameCount =
        VynStackCollector::unwindContext(*context, capture.frames, VynCrashCapture::kMaxFrames);
  }
  // A failure here is reported but does not stop the collection; the registers and frames above
  // are already stored. The message is built in a stack buffer to avoid the heap.
  if (!VynStackCollector::listThreads(capture)) {
    char line[128];
    VynCrashText text(line, sizeof(line));
    text.add("<VYN> task_threads: cannot read /proc/self/task");
    VynSignalLog::plain(text.view());
  }
  // Needs the index from the thread list, so it comes after listThreads(); a negative index means
  // the crashed thread was not found there.
  if (capture.crashedIndex >= 0) {
    char line[64];
    VynCrashText text(line, sizeof(line));
    text.add("Highlighted Thread: ").addDecimal(capture.crashedIndex);
    addLastExceptionInfo(capture, text.view());
  }
  // Has to come after the list exists and before the log is written, since writeThreadBlocks()
  // prints the frames present at that moment. The crashing thread's id is passed along because its
  // stack was already taken above.
  if (sampleOtherThreads) {
    VynStackCollector::sampleOtherThreads(capture, capture.crashThread, kSamplePerThreadNanos,
                                          kSampleTotalNanos);
  }
  generateCrashLog(capture);
}

void VynCrashInfoCollector::generateCrashLog(VynCrashCapture& capture) {
  VynSignalLog::info("Generate the crash.log");
  const VynCrashEnvironment::Fixed& env = VynCrashEnvironment::shared().current();
  // Starts again at the beginning of capture.log, so a repeated call replaces the earlier text.
  // Text that no longer fits is dropped, so the order of the sections decides what is lost first:
  // the image list at the end.
  VynCrashText text(capture.log, sizeof(capture.log));
  std::int64_t now = nowMilliseconds();

  text.add("Handler: ").add(capture.handler).add("\n\n");
  text.add("Hardware Model: ").add(env.hardwareModel).add('\n');
  text.add("Process: ").add(env.processName).add(" [").addUnsigned(env.processId).add("]\n");
  text.add("Path: ").add(env.path).add('\n');
  text.add("Identifier: ").add(env.bundleId).add('\n');
  text.add("Version: ").add(env.appVersion).add('\n');
  text.add("Code Type: X86_64\n");
  text.add("Parent Process: ").add(env.parentProcName).add(" [").addUnsigned(env.parentProcId).add("]\n\n");
  text.add("Date/Time: ");
  writeTimeMs(text, now, env.utcOffsetSeconds);
  text.add('\n');
  text.add("OS Version: ").add(env.osVer).add('\n');
  text.add("Report Version: 11\n\n");
  struct TimeRow {
    const char* label;
    std::int64_t value;
  };
  // The rows are milliseconds while writeTime() takes seconds, hence the division. Zero means not
  // known and leaves the row out.
  for (TimeRow row : {TimeRow{"SDK start time: ", env.startTime},
                      TimeRow{"SDK enter background time: ", env.backGroundTime},
                      TimeRow{"SDK resume time: ", env.resumeTime}}) {
    if (row.value > 0) {
      text.add(row.label);
      writeTime(text, row.value / 1000, env.utcOffsetSeconds);
      text.add('\n');
    }
  }
  if (env.serverTimeDelta != 0) {
    text.add("SDK server time delta: ").addDecimal(env.serverTimeDelta / 1000).add(" s\n");
  }
  // Without a last record time the delta counts from the start time.
  text.add("last record time delta : ")
      .addDecimal(now - (env.lastRecordTime > 0 ? env.lastRecordTime : env.startTime))
      .add(" ms\n");
  if (env.hasSdkVersion) {
    text.add("KBT SDK Version: ").add(env.sdkVersion).add('\n');
  }
  if (env.hasUserid) {
    text.add("KBT Registed User : ").add(env.userid).add('\n');
  }
  if (env.hasOpenudid) {
    text.add("KBT DeviceId: ").add(env.openudid).add('\n');
  }
  if (env.hasPIdentity) {
    text.add("KBT CI UUID: ").add(env.pIdentity).add('\n');
  }
  text.add("KBT APP KEY: ").add(env.appId).add("\n\n");

  // After a second signal the log opens its crash part with the lines gathered for the first one.
  if (capture.crashOnceMore) {
    text.add("Last Exception :\n")
        .add(std::string_view(capture.lastExceptionInfo, capture.lastExceptionInfoLength))
        .add("\n------\n\n");
  }
  if (capture.hasException) {
    text.add("Last Exception Backtrace :\n");
    // Every address of the thrown stack is a return address.
    writeFrames(text, capture.exceptionFrames, capture.exceptionFrameCount, true);
    text.add('\n');
  }
  text.add("Exception Type: ").add(capture.type).add('\n');
  text.add("Exception Codes: ").add(capture.error).add(" at ").add(capture.address).add('\n');
  if (capture.threadCount > 0) {
    text.add("Crashed Thread: ").addDecimal(capture.crashedIndex).add("\n\n");
    writeThreadBlocks(text, capture);
  } else {
    // No thread list: the crashed thread alone, by its id.
    text.add("Crashed Thread: -1\n\n");
    text.add("Crashed Thread(gettid() ").addDecimal(capture.crashThread).add(") Backtrace:\n");
    writeFrames(text, capture.frames, capture.frameCount);
    text.add('\n');
  }
  // The index is passed as unsigned, so -1 is turned into 0 first instead of becoming 4294967295.
  if (capture.hasRegisters) {
    VynRegisterDataCollector::writeRegisterText(
        text, static_cast<std::uint32_t>(capture.crashedIndex >= 0 ? capture.crashedIndex : 0),
        capture.registers);
    text.add('\n');
  }
  if (capture.sdkCrashCallStack[0] != '\0') {
    text.add("Maybe SDK Crash:\n").add(capture.sdkCrashCallStack).add("\n\n");
  }
  writeImageLines(text, capture, env);
  // Length of what fitted into the buffer, without the terminator; fillRecord() copies exactly
  // this many bytes.
  capture.logLength = text.size();
}

void VynCrashInfoCollector::fillRecord(const VynCrashCapture& capture, VynCrashData& record) {
  VynStackCollector& stacks = VynStackCollector::sharedInstance();
  record.time = capture.time;
  record.type = capture.type;
  record.error = capture.error;
  record.address = capture.address;
  record.handler = capture.handler;
  record.crashThread = capture.crashThread;
  record.crashOnceMore = capture.crashOnceMore;
  for (std::size_t i = 0; i < capture.eventCount; ++i) {
    record.appendSessionEvent(std::string(capture.events[i]));
  }
  // A customized exception keeps what its reporter put into the record. Otherwise an exception
  // already recorded is kept and only a missing one is built here, while the frames are taken from
  // the capture in both cases.
  if (capture.hasException && !record.isCustomizedException()) {
    std::vector<std::uint64_t> addresses(capture.exceptionFrames,
                                         capture.exceptionFrames + capture.exceptionFrameCount);
    if (!record.exp) {
      record.exp =
          VynCrashData::Exception{capture.exceptionName, capture.exceptionReason, addresses, {}, false};
    }
    record.ocThreadInfo = std::make_shared<VynThreadInfo>();
    // The flag marks each address as a return address, as in the log's exception backtrace; the
    // thread stacks below leave it out because their first frame is an instruction address.
    record.ocThreadInfo->threadStacks = stacks.createAddrInfos(addresses, true);
  }
  std::vector<std::uint64_t> crashedFrames(capture.frames, capture.frames + capture.frameCount);
  // Both are emptied so a record filled before does not keep old threads, and so the later test of
  // crashThreadInfo reflects this capture.
  record.allThreadInfos.clear();
  record.crashThreadInfo.reset();
  for (std::size_t i = 0; i < capture.threadCount; ++i) {
    auto thread = std::make_shared<VynThreadInfo>();
    thread->threadIndex = static_cast<std::int32_t>(i);
    thread->threadName = capture.threads[i].name;
    if (static_cast<int>(i) == capture.crashedIndex) {
      thread->isCrashThread = true;
      thread->threadStacks = stacks.createAddrInfos(crashedFrames);
      // The same object goes into allThreadInfos below, so a change made through one is seen
      // through the other.
      record.crashThreadInfo = thread;
    } else if (capture.threads[i].frameCount > 0) {
      const VynCrashCapture::Thread& source = capture.threads[i];
      thread->threadStacks = stacks.createAddrInfos(
          std::vector<std::uint64_t>(source.frames, source.frames + source.frameCount));
    }
    record.allThreadInfos.push_back(thread);
  }
  std::vector<std::string> names;
  for (const auto& thread : record.allThreadInfos) {
    for (const std::string& name : thread->getAllShortNames()) {
      // Keeps the first occurrence of each name in thread order: a, b, a, c becomes a, b, c.
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
  }
  record.allStackShortNames = names;
  VynBinaryImageCollector::sharedInstance().collectBinaryInfos(
      std::string(VynCrashEnvironment::shared().current().processName), record);
  // The thrown exception's stack is preferred for the crash's module names, as the signal stack
  // may show just the abort that followed it.
  if (record.ocThreadInfo) {
    record.crashStackShortNames = record.ocThreadInfo->getAllShortNames();
  } else if (record.crashThreadInfo) {
    record.crashStackShortNames = record.crashThreadInfo->getAllShortNames();
  }
  // When no listed thread is the crashed one, its frames are kept under its thread id. Index -1
  // matches the log's "Crashed Thread: -1", and this entry is not added to allThreadInfos.
  // Registers are collected in the other branch alone, where the index is a real list position.
  if (!record.crashThreadInfo) {
    auto thread = std::make_shared<VynThreadInfo>();
    thread->isCrashThread = true;
    thread->threadIndex = -1;
    thread->threadName = "gettid() " + std::to_string(capture.crashThread);
    thread->threadStacks = stacks.createAddrInfos(crashedFrames);
    record.crashThreadInfo = thread;
  } else if (capture.hasRegisters) {
    VynRegisterDataCollector::collectAllRegisterInfos(
        static_cast<std::uint32_t>(record.crashThreadInfo->threadIndex), capture.registers, record);
  }
  record.crashlog = std::string(capture.log, capture.logLength);
}
