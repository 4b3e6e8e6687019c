#pragma once
// VynSigHandler: the handler of the six fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP).
// At a signal it records the crash into the process-wide capture and writes the crash log without
// allocating or locking, hands the crash to the crash handler core, then passes the signal to the handler
// installed before and raises it again so it ends the process.

#include <signal.h>

#include <atomic>

class VynCrashHandlerHooks;

class VynSigHandler {
 public:
  static constexpr int kSignalCount = 6;
  static constexpr const int kFatalSignals[kSignalCount] = {SIGSEGV, SIGABRT, SIGBUS,
                                                            SIGFPE,  SIGILL,  SIGTRAP};
  // The save path runs on the alternate stack too and takes about 80 KiB of it (more in a build without
  // optimisation): 256 KiB, with 64 KiB kept inaccessible below so a deeper use faults rather than writes
  // over other memory. Pages take memory only once touched.
  static constexpr std::size_t kAltStackSize = 256 * 1024;
  static constexpr std::size_t kAltStackGuardSize = 64 * 1024;
  // How long the core's save path may take before the watchdog ends the process.
  static constexpr unsigned kWatchdogSeconds = 10;
  // The watchdog's time in milliseconds (kWatchdogSeconds unless set; tests that force a hung save path
  // shorten it).
  static void setWatchdogMilliseconds(unsigned milliseconds);
  static unsigned watchdogMilliseconds();

  static VynSigHandler& sharedInstance();

  // The core's hooks (the default hooks do nothing but uninstall). Not owned; must live for the process.
  static void setHooks(VynCrashHandlerHooks* hooks);
  static VynCrashHandlerHooks& hooks();
  // A crash is being handled in this process: marks it and tells the hooks. Signal-safe.
  static void setCrashAccidentHappen();
  static bool isCrashAccidentHappen();

  // Installs the handler for the six signals on the calling thread's alternate stack; false when disabled,
  // already installed, or a registration failed (those made are rolled back).
  bool install();
  // Sets the default action for the six signals; the alternate stack stays (the handler may be running on
  // it). False when not installed.
  bool uninstall();
  // Re-arms the six signals after another component replaced the handler; the replaced handlers become
  // the ones the crash path forwards to.
  bool reset();
  // True when SIGSEGV's current handler is this one.
  bool checkHandler() const;
  // Makes sure the calling thread has an alternate stack: one it has already is kept, else the process's
  // own (never released) is registered, or a stack of its own for a second installing thread. False when
  // the registration fails.
  bool initAltStack();
  void enableHandler(bool enable) { handlerEnable_.store(enable); }
  bool handlerEnable() const { return handlerEnable_.load(); }
  bool isInstalled() const;

  // Gives the calling thread an alternate stack of its own (with a guard page below it), so a stack
  // overflow on it can still be handled; released when the thread ends. Installing sets it as the thread
  // start hook, so every thread started afterwards runs it (pal::ThreadStartHook). False when the thread
  // already has an alternate stack (this one or another component's, which is kept) or on a failure.
  static bool initAltStackForCurrentThread();
  // Asks every other thread that exists now to give itself an alternate stack (a signal each thread
  // handles on itself; no waiting). Those stacks stay mapped for the process. Answers the threads asked.
  static std::size_t provisionExistingThreads();
  static int provisionSignal();

  // The name of a signal and the name of its code (the decimal numbers when the tables have none).
  static const char* signalName(int signal, char* buffer15);
  static const char* codeName(int signal, int code, char* buffer16);

 private:
  VynSigHandler() = default;

  std::atomic<bool> handlerEnable_{true};
};

// The handler itself (three-argument form).
void vyn_signal_handler(int signal, siginfo_t* info, void* context);
// Sets the default action for the six signals and forgets the last signal handled.
void vyn_uninstall_signal_handler();
