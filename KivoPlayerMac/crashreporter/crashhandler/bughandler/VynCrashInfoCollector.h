#pragma once
// VynCrashInfoCollector: what a crash report carries beyond the signal itself. In the signal handler it
// gathers the thread list, the crashed thread's frames and registers and writes the crash log text, all
// into the process-wide capture. Afterwards (outside the handler's safe part) it turns the capture into
// the process-wide crash record.

#include <ucontext.h>

#include <cstdint>
#include <string_view>

struct VynCrashCapture;
class VynCrashData;

class VynCrashInfoCollector {
 public:
  // Signal-safe. Registers and frames from the machine context (none when it is null), the thread list,
  // the highlighted-thread line, the other threads' stacks (when sampleOtherThreads), then the crash log.
  static void collectCrashInfos(VynCrashCapture& capture,
                                const ucontext_t* context,
                                bool sampleOtherThreads = true);
  // Signal-safe. Writes the crash log text into capture.log.
  static void generateCrashLog(VynCrashCapture& capture);
  // Signal-safe. Appends a line to the lines gathered while the first signal is handled (not once a second
  // signal arrived).
  static void addLastExceptionInfo(VynCrashCapture& capture, std::string_view line);

  // Not signal-safe. Fills the record from the capture: time, type, error, address, handler, the thread
  // infos with their frames, the exception's frames, module names, image facts, registers, the crash log.
  static void fillRecord(const VynCrashCapture& capture, VynCrashData& record);

  // Local time texts the log uses, from seconds since 1970 and the local offset in seconds (signal-safe).
  // "%d-%02d-%02d %02d:%02d:%02d"
  static void writeTime(class VynCrashText& text, std::int64_t seconds, std::int64_t utcOffset);
  // "%d-%02d-%02d %02d:%02d:%02d.%03d %+05d" (the zone as signed hours and minutes, east positive).
  static void writeTimeMs(class VynCrashText& text, std::int64_t milliseconds, std::int64_t utcOffset);
};
