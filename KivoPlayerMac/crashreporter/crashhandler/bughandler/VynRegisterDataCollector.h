#pragma once
// VynRegisterDataCollector: the register text of the crashed thread (x86-64 general registers), written
// without allocation so the signal handler can use it.

#include <cstdint>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"

class VynCrashText;
class VynCrashData;

class VynRegisterDataCollector {
 public:
  // Appends the text for the thread at threadIndex. The instruction pointer is not part of it (it is the
  // crashed thread's frame 0).
  static void writeRegisterText(VynCrashText& text,
                                std::uint32_t threadIndex,
                                const VynCrashCapture::Registers& r);
  // The same text into the record's registerDatas.
  static void collectAllRegisterInfos(std::uint32_t threadIndex,
                                      const VynCrashCapture::Registers& registers,
                                      VynCrashData& record);
};
