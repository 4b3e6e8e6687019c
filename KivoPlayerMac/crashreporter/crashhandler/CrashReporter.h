#pragma once
// CrashReporter: the crash reporter's one public entry. Installing it enables the crash module (handlers,
// store, strategy), starts the upload of stored crashes and the launch records; the rest forwards to the
// environment model, the crash handler core and the process-wide crash record.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/Value.h"

class CrashReporter {
 public:
  static CrashReporter& sharedInstance();

  // ---- Installation ----
  bool installWithAppkey(const std::optional<std::string>& appKey);
  bool installWithAppId(const std::optional<std::string>& appId) { return installWithAppkey(appId); }
  bool installWithAppkey(const std::optional<std::string>& appKey, const std::string& groupIdentifier);
  // Installs from the main bundle's information keys "TavrikAppIDString", "TavrikAppChannelString",
  // "TavrikAppVersionString" and "TavrikDebugEnable" (or from the dictionary given).
  bool install();
  bool install(const pal::Dictionary& info);
  void uninstall();
  bool isInstalled() const;
  bool isDebuggerAttached();
  // A text that is not empty once every space is removed (spaces only; other white space counts).
  static bool isValidNSString(const std::optional<std::string>& text);

  // ---- Identity and environment ----
  void setBundleVer(const std::optional<std::string>& version);
  void setBundleId(const std::optional<std::string>& bundleId);
  void setChannel(const std::optional<std::string>& channel);
  void setUserId(const std::optional<std::string>& userId);
  void setDeviceId(const std::optional<std::string>& deviceId);
  std::string deviceIdentifier() const;
  std::string sdkVersion() const;
  // Moves the key-value store and the crash store into the folder.
  bool resetDBPath(const std::filesystem::path& path);
  void enableLog(bool enable);
  void enableAppTransportSecurity(bool enable);

  // ---- Crash handling settings ----
  void setUserCrashHandlerCallback(VynCrashHandler::UserCrashHandlerCallback callback);
  void setEnableSymbolicateInProcess(bool enable);
  void setUserMachHandler(bool use);
  void setExpMergeUpload(bool merge);
  bool setExcludeShortName(std::vector<std::string> names);
  bool setIncludeShortName(std::vector<std::string> names);
  bool setLastCloseByIncludExclued(bool enable);
  void setAttachLog(const std::optional<std::string>& log);
  bool isLastCloseByCrash();
  void enableNSExceptionReporter(bool enable);
  void enableSignalErrorReporter(bool enable);
  bool checkSignalHandler() const;
  bool checkNSExceptionHandler() const;
  bool enableSignalHandlerCheckable(bool enable);
  void cleanUncaughtExceptionHandler(bool exceptions, bool signals);
  void cleanUncaughtExceptionAndSignalHandler() { cleanUncaughtExceptionHandler(true, true); }
  bool checkAndUpload();
  void enableUnexpectedTerminatingDetection(bool enable);
  void setSigkillReportCallback(const char* (*callback)());

  // ---- User-reported exceptions: saved like crashes, each under its own crash type ----
  using ExtraInfo = std::map<std::string, std::string>;
  void reportError(const pal::Ref<pal::Error>& error,
                   const std::optional<std::string>& reason,
                   const std::optional<ExtraInfo>& extraInfo);
  void reportException(const pal::Exception& exception,
                       const std::optional<std::string>& reason,
                       const std::optional<ExtraInfo>& extraInfo);
  void reportException(const pal::Exception& exception, const std::optional<std::string>& message) {
    reportException(exception, message, std::nullopt);
  }
  // category: 3 native, 4 C#, 5 JavaScript, 6 Lua; the call stack is one frame per line.
  void reportException(std::uint64_t category,
                       const std::optional<std::string>& name,
                       const std::optional<std::string>& reason,
                       const std::optional<std::string>& callStack,
                       const std::optional<ExtraInfo>& extraInfo,
                       bool terminateApp);

  // Reports nothing: always logs that the component is not initialised.
  void reportUnityExceptionWithName(const std::optional<std::string>& name,
                                    const std::optional<std::string>& reason,
                                    const std::optional<std::string>& stack);

  // ---- Stall monitor (off unless switched on here) ----
  // The switch, with the stall reports' switch (the same flag, or the one given) and the repeat filter on.
  void enableBlockMonitor(bool enable) { enableBlockMonitor(enable, enable); }
  void enableBlockMonitor(bool enable, bool autoReport);
  // Uploads stored stall records when the stall reports are switched on; answers whether a run started.
  bool checkBlockDataExistAndReport();
  void setBlockMonitorJudgementLoopTimeout(double milliseconds);
  void setBlockMonitorRemoteStrategyIgnored(bool ignored);
  void startBlockMonitor();
  void stopBlockMonitor();

  // ---- Scene and user data ----
  void setSceneTag(std::uint64_t tag);
  std::uint64_t currentSceneTag() const;
  void setSceneValue(const std::optional<std::string>& value, const std::optional<std::string>& key);
  void removeSceneValueForKey(const std::string& key);
  void removeAllSceneValues();
  std::optional<std::string> sceneValueForKey(const std::string& key) const;
  std::map<std::string, std::string> allSceneValues() const;
  void sessionEvent(const std::optional<std::string>& event);
  void setUserData(const std::optional<std::string>& key, const std::optional<std::string>& value);

  // ---- The crash being handled (read by the crash callback on the crashing thread) ----
  std::optional<VynCrashData::Exception> getCurrentException() const;
  std::optional<std::string> getCrashLog() const;
  std::optional<std::string> getCrashStack() const;
  std::optional<std::string> getCrashType() const;

  // ---- Operations kept for callers of other platforms; they do nothing here ----
  void enableViewControllerTracking(bool) {}
  void enableConsoleLogReport(bool) {}
  void checkExtensionExceptions() {}
  void handleWatchKitExtensionRequest(const pal::Dictionary&, const std::function<void(pal::Dictionary)>&) {}

  // ---- Tests by hand ----
  // Reads past the end of a one-element list: an uncaught range exception.
  void testThrowNSException();
  void testSignalError();

  const std::optional<std::string>& applicationGroupIdentifier() const { return applicationGroupIdentifier_; }
  void setApplicationGroupIdentifier(std::optional<std::string> id) {
    applicationGroupIdentifier_ = std::move(id);
  }

 private:
  CrashReporter() = default;
  // The record the getters answer from: the customized crash being handled, else the shared record.
  std::shared_ptr<VynCrashData> currentRecord() const;

  mutable std::recursive_mutex mutex_;  // the facade's lock
  std::atomic<bool> installed_{false};
  std::once_flag debuggerOnce_;
  bool debuggerIsAttached_ = false;
  std::optional<std::string> applicationGroupIdentifier_;
};
