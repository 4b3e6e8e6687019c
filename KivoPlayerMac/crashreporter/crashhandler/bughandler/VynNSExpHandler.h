#pragma once
// VynNSExpHandler: the handler of uncaught C++ exceptions (the terminate handler). It only notes the
// exception (type name, what() text, the stack where it was thrown) in the crash record and the capture and
// hands over to the terminate handler found at installation; the crash is saved by the signal handler when
// the process then aborts with SIGABRT.

#include <atomic>
#include <exception>

class VynNSExpHandler {
 public:
  static VynNSExpHandler& sharedInstance();

  // Remembers the current terminate handler (when it is not this one) and, when enabled, installs this one.
  bool install();
  // Puts back the terminate handler found at installation. Signal-safe.
  bool uninstall();
  bool checkHandler() const;
  void enableHandler(bool enable) { handlerEnable_.store(enable); }
  bool handlerEnable() const { return handlerEnable_.load(); }
  bool enableSignalHandlerCheck(bool enable);
  bool isSignalHandlerCheckEnable() const { return signalHandlerResetable_.load(); }

  // The handler run for an exception nothing caught (it never returns).
  [[noreturn]] static void uncaughtHandler();

 private:
  VynNSExpHandler() = default;

  std::atomic<bool> signalHandlerResetable_{false};
  std::atomic<bool> handlerEnable_{true};
};
