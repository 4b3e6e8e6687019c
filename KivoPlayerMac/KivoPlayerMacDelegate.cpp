/*
 * Extends the base delegate's launch with the program's own services. Before launching finishes it
 * sets up preferences, the crash reporter and the plug-in configurations; afterwards it attaches
 * the log outputs and starts the update check, unless the launch was refused. The base class's
 * step runs first within each phase, apart from the preference router, which is made ahead of it.
 */
#include "KivoPlayerMac/KivoPlayerMacDelegate.h"

#include <spdlog/sinks/stdout_sinks.h>

#include <chrono>

#include "KVPEngine/LogManager/MZRFileLogger.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/LogManager/MZRLogFileManager.h"
#include "KVPEngine/LogManager/MZRLogFormatter.h"
#include "KVPEngine/PluginControl/MZRPluginController.h"
#include "KivoPlayerMac/KVPUpdaterController.h"
#include "pal/foundation/UserDefaults.h"

namespace {
constexpr auto kRollingFrequency = std::chrono::hours(24);
// 2 * 1024 * 1024.
constexpr std::uint64_t kMaximumFileSize = 2097152;
}  // namespace

void KivoPlayerMacDelegate::applicationWillFinishLaunching() {
  // A router that exists already is kept, so a repeated call doesn't replace it.
  if (!preferenceRouter_) {
    preferenceRouter_ = std::make_shared<KVPAppPreferenceRouter>();
  }
  KVPPlatformDelegate::applicationWillFinishLaunching();
  initializeVynComponent();
  loadPluginConfigurations();
}

void KivoPlayerMacDelegate::applicationDidFinishLaunching() {
  KVPPlatformDelegate::applicationDidFinishLaunching();
  // Asked after the base class's step. A refused launch gets no log file, no crash upload and no
  // update check from here.
  if (launchRefused()) {
    return;
  }
  initializeLogsComponent();
  initializeUpdaterComponent();
}

void KivoPlayerMacDelegate::checkUpdateAction() {
  KVPUpdaterController::defaultUpdater().activeCheckUpdate();
}

void KivoPlayerMacDelegate::initializeVynComponent() {
  crashReporter_ = std::make_unique<KVPCrashReporter>();
}

void KivoPlayerMacDelegate::loadPluginConfigurations() {
  for (const char* name : {"KVPEngine.framework", "KVPPlatform.framework"}) {
    auto controller = MZRPluginController::initWithFrameworkName(std::string_view(name));
    // A framework without a controller is logged as "(null)" and the loop carries on with the
    // next.
    MZR_LOG_INFO("'" + (controller ? controller->description() : std::string("(null)")) + "' loaded from '" +
                 name + "'");
  }
}

void KivoPlayerMacDelegate::initializeLogsComponent() {
  auto manager = std::make_shared<MZRLogFileManager>();
  auto formatter = std::make_shared<MZRLogFormatter>(std::nullopt);
  auto fileLogger = std::make_shared<MZRFileLogger>(manager);
  fileLogger->setRollingFrequency(kRollingFrequency);
  fileLogger->setMaximumFileSize(kMaximumFileSize);
  fileLogger->setLogFormatter(formatter);
  // The logger is fully configured before it is added, so no line reaches it without the formatter
  // or the limits. The held lines are written next, ahead of the lines logged further down.
  MZRLog::addLogger(fileLogger);
  // What the launch logged before this point (the crash reporter, the plug-ins, the files it opened) went
  // to standard error only; the file gets it too, so a log upload carries the whole launch.
  MZRLog::writeHeldLines(fileLogger);
  auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  // spdlog wants sole ownership of a sink's formatter, so a small wrapper is handed over that
  // shares the one the file logger uses.
  console->set_formatter(std::make_unique<MZRSpdlogFormatter>(formatter));
  MZRLog::addLogger(console);
  // pal reported it on standard error only; the log file should say where the user's settings went.
  const auto& defaults = pal::UserDefaults::standardUserDefaults();
  // Set only if a damaged file was put aside. The check stands after both outputs are attached so
  // that the message reaches the file and standard error.
  if (auto kept = defaults.keptDamagedFile()) {
    MZR_LOG_ERROR("The user defaults file " + defaults.filePath().string() +
                  " could not be read; the defaults are used and the damaged file is kept as " +
                  kept->string());
  }
  KVPCrashReporter::prepareCrashUpload();
}

void KivoPlayerMacDelegate::initializeUpdaterComponent() {
  // The first use of the updater in this class's launch, so its activation observers may be
  // registered only now.
  KVPUpdaterController::defaultUpdater().autoCheckUpdate();
}
