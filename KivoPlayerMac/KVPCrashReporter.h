#pragma once
// KVPCrashReporter: sets up crash reporting for the program (version, application key, device and user
// identifiers, the crash callback) at launch. exception_callback_handler is the callback: while a crash is
// being saved it writes the crash to the application log and starts the log-upload helper ("crashUpload"),
// taking no lock the crashed thread could hold: the log file and the helper's command line are prepared
// beforehand (prepareCrashUpload, once logging is set up).

#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"

class KVPCrashReporter {
 public:
  KVPCrashReporter();

  CrashReporter& crashReporter() const { return *crashReporter_; }

  // Builds the command line of the crash-time log upload (the helper's path and its arguments), so that the
  // callback only has to start it. Call again when the log folder changes.
  static void prepareCrashUpload();

 private:
  CrashReporter* crashReporter_;
};

// Answers 1 in every case.
int exception_callback_handler();
