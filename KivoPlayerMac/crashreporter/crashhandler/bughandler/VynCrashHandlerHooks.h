#pragma once
// VynCrashHandlerHooks: what the signal and exception handlers need of the crash handler core, as an
// interface the core implements and registers (the core in turn installs the handlers). Each operation says
// whether it is called where only async-signal-safe work is allowed.

#include <cstddef>

struct VynCrashCapture;

class VynCrashHandlerHooks {
 public:
  virtual ~VynCrashHandlerHooks() = default;

  // A fatal signal or uncaught exception is being handled. Signal-safe only (e.g. set an atomic flag or
  // write a file opened in advance).
  virtual void setCrashAccidentHappen() {}
  // The stall monitor must stop. Signal-safe only.
  virtual void stopBlockMonitor() {}
  // The crash log text is ready (also the capture). Signal-safe only: write it with write(2) to a file
  // opened in advance. Called again when a second signal arrives during the handling.
  virtual void crashLogReady(const VynCrashCapture& capture, const char* text, std::size_t length) {
    (void)capture;
    (void)text;
    (void)length;
  }
  // The save path (build the upload record, store it, tell listeners). Runs after the crash log is out,
  // under a watchdog that ends the process with the crash's signal if it does not return in time; it may
  // allocate and take locks, so a crash inside the allocator can make it hang until the watchdog fires.
  virtual void crashHapped(const VynCrashCapture& capture) { (void)capture; }
  // Uninstalls both handlers; the default does it directly.
  virtual void uninstallHandler();
};
