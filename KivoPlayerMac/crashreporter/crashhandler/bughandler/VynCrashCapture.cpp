#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"

VynCrashCapture& VynCrashCapture::shared() {
  // Static storage: in place before any crash, never freed.
  static VynCrashCapture capture;
  return capture;
}

VynCrashCapture& VynCrashCapture::secondary() {
  static VynCrashCapture capture;
  return capture;
}
