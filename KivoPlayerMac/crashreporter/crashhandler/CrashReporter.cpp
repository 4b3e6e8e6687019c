/*
 * Puts one process-wide object in front of the crash-reporting parts, passing calls on to the
 * shared model, crash module, handlers, stall monitor and crash data. An install trims and tests
 * the key, rules out a debugger, claims installed_, and only then starts the module, the upload
 * and the lifecycle manager. Plist settings are applied before the install they lead to, so the
 * model already holds them when those parts start. Reports made by the application need installed_
 * to be set; their stack is captured on the calling thread, and the rest is done on a background
 * queue.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"

#include <execinfo.h>
#include <signal.h>

#include <cstdlib>
#include <functional>

#include <exception>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCustomizedException.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynNSExpHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynStackCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynAppLifecycleManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Absent and empty text both count as nothing, so the setters that use this cannot clear a value.
// Text of spaces alone passes here but fails isValidNSString.
bool isNonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

// Strips the two ends only: "\t ab c " becomes "ab c", with the inner space kept.
std::string trimmedSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Blank or empty text must leave here, because substr would throw on a start of npos.
  if (first == std::string::npos) {
    return {};
  }
  // Cannot fail once a first character was found. For " ab " first is 1 and last is 2, so the
  // length is 2.
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// The object is never deleted, so code that runs during static destruction at exit can still call
// it. The language makes the first call create it once, even when several threads arrive together.
CrashReporter& CrashReporter::sharedInstance() {
  static CrashReporter* reporter = new CrashReporter();  // lives for the process
  return *reporter;
}

// Absent, empty and all-space text is invalid. A tab counts as content here, so "\t" alone is
// valid unless the caller trims it first.
bool CrashReporter::isValidNSString(const std::optional<std::string>& text) {
  return text && text->find_first_not_of(' ') != std::string::npos;
}

// Reads the flag without taking mutex_, so it does not wait for an install or uninstall in
// progress. The flag turns true when an install claims it, which is before the modules are
// started.
bool CrashReporter::isInstalled() const {
  return installed_.load();
}

// The group identifier is set before the key is looked at, so that call is made even when the
// install then returns false.
bool CrashReporter::installWithAppkey(const std::optional<std::string>& appKey,
                                      const std::string& groupIdentifier) {
  setApplicationGroupIdentifier(groupIdentifier);
  return installWithAppkey(appKey);
}

// True only for the call that performs the install. The refusals for a bad key or a debugger come
// before installed_ is claimed, so after a bad key a later call with a good one can still succeed.
bool CrashReporter::installWithAppkey(const std::optional<std::string>& appKey) {
  // A quick exit for the usual repeated call. It does not settle a race between two callers; the
  // exchange further down does.
  if (installed_.load()) {
    VynLog::warn("sdk has been initialized");
    return false;
  }
  // A key of tabs only would install with an empty app id: the validity test sees the key as it is used.
  const std::optional<std::string> key =
      appKey ? std::optional<std::string>(trimmedSpacesAndTabs(*appKey)) : std::nullopt;
  // The test sees the trimmed key, while the message shows the key as it was passed: "\t" is
  // trimmed to "" and refused, and the log shows the tab.
  if (!isValidNSString(key)) {
    VynLog::plain(pal::format("<Warning> Tavrik: Invalid app id [%s]", appKey.value_or("(null)").c_str()));
    return false;
  }
  // The answer is cached by isDebuggerAttached, so once an install is refused here, later ones on
  // this object are refused too.
  if (isDebuggerAttached()) {
    VynLog::plain(
        "\n<INFO> VYN: Crash reporting service is DISABLED due to the Xcode Debugger attached.\n"
        "<提醒> VYN: 检测到Xcode调试器正在工作，崩溃捕获功能将不会启动。\n");
    return false;
  }
  // Two threads can both get past the first check. exchange returns the previous value, so just
  // one of them sees false and goes on to start the modules.
  if (installed_.exchange(true)) {
    VynLog::warn("sdk has been initialized");
    return false;
  }
  // The app id goes into the model before the module and the upload are started.
  const auto model = VynModelBase::getDefualtAnaModel();
  model->setAppId(*key);
  VynLog::plain(pal::format("<VYN> Init sdk[%s] with appid:[%s], bundle:[%s, %s], device:[%s, %s]",
                            model->sdkVersion().c_str(), model->appId().c_str(), model->bundleId().c_str(),
                            model->appVersion().c_str(), model->hardwareModel().c_str(),
                            model->osVer().c_str()));
  VynLog::info(pal::format("kbt ci uuid: %s", model->pIdentity().value_or("(null)").c_str()));
  model->checkVer();
  // uninstall takes the same mutex, so starting the module and stopping it never overlap.
  std::lock_guard lock(mutex_);
  VynCrashModule::sharedInstance()->enableModule();
  VynCrashUploadHandler::sharedInstance()->uploadCrashes();
  VynAppLifecycleManager::sharedManager()->start();
  // Stored stall records go out 5 s later, when the application switched the stall reports on.
  pal::DispatchQueue::global()->asyncAfter(std::chrono::seconds(5),
                                           [] { VynBlockMonitorManager::checkLocalDataAndReport(); });
  // The result of uploadCrashes is not looked at: true says that the start-up calls were made, not
  // that anything was sent.
  return true;
}

bool CrashReporter::install() {
  return install(pal::Bundle::mainBundle()->infoDictionary());
}

// Installs from a dictionary of settings. Without a usable app id it returns false, but a log
// level, channel or version found on the way stays set.
bool CrashReporter::install(const pal::Dictionary& info) {
  // A missing key and a value of another type both give nullopt, so the callers below need no type
  // check of their own.
  const auto text = [&info](const char* key) -> std::optional<std::string> {
    const auto found = info.find(key);
    if (found == info.end() || !found->second.isString()) {
      return std::nullopt;
    }
    return found->second.stringValue();
  };
  // Comes first so that the messages of the later steps are already logged at the raised level. A
  // value that has no boolean form counts as false.
  if (const auto debug = info.find("TavrikDebugEnable");
      debug != info.end() && debug->second.asBool().value_or(false)) {
    enableLog(true);
    VynLog::info("enable Debug Log");
  }
  // The validity test is stricter than the one in setChannel: a channel of spaces alone is dropped
  // here.
  if (const auto channel = text("TavrikAppChannelString"); isValidNSString(channel)) {
    setChannel(channel);
    VynLog::info("set Channel to " + *channel + " from Info.plist");
  }
  // Has to precede the install, whose first log line prints the model's application version.
  if (const auto version = text("TavrikAppVersionString"); isValidNSString(version)) {
    setBundleVer(version);
    VynLog::info("set Version to " + *version + " from Info.plist");
  }
  const auto appId = text("TavrikAppIDString");
  if (isValidNSString(appId)) {
    return installWithAppId(appId);
  }
  // text gives nullopt for a missing key and for a value that is not a string, so the dictionary
  // is asked again to choose the message.
  if (info.count("TavrikAppIDString") != 0) {
    VynLog::plain("<Warning> Tavrik: TavrikAppIDString is NOT an NSString");
  } else {
    VynLog::plain("<Warning> Tavrik: Not found TavrikAppIDString field in the .plist of your project.");
  }
  return false;
}

// A second call only logs a warning. After a successful one the reporter can be installed again.
void CrashReporter::uninstall() {
  std::lock_guard lock(mutex_);
  if (installed_.load()) {
    VynLog::info("crash reporter uninstalling...");
    VynCrashModule::sharedInstance()->disableModule();
    // Cleared after the module is disabled, so an install attempted in the meantime is still
    // refused.
    installed_.store(false);
  } else {
    VynLog::warn("crash reporter already uninstalled.");
  }
}

// The tracer is looked for once per object, and call_once makes other callers wait for that first
// answer. A debugger attached or detached later does not change the result.
bool CrashReporter::isDebuggerAttached() {
  std::call_once(debuggerOnce_, [this] { debuggerIsAttached_ = VynCrashModule::tracerAttached(); });
  return debuggerIsAttached_;
}

// ---- Identity and environment ----

void CrashReporter::setBundleVer(const std::optional<std::string>& version) {
  if (isNonEmpty(version)) {
    const auto model = VynModelBase::getDefualtAnaModel();
    model->setAppVersion(*version);
    // Must follow setAppVersion, so that the check runs with the new version in the model.
    model->checkVer();
  }
}

void CrashReporter::setBundleId(const std::optional<std::string>& bundleId) {
  if (isNonEmpty(bundleId)) {
    VynModelBase::getDefualtAnaModel()->setBundleId(*bundleId);
  }
}

void CrashReporter::setChannel(const std::optional<std::string>& channel) {
  if (isNonEmpty(channel)) {
    VynModelBase::getDefualtAnaModel()->setChannel(*channel);
  }
}

// Setting the id that is already in the model does nothing, so insertUserChangeSm is called for
// real changes only, and after the model holds the new id.
void CrashReporter::setUserId(const std::optional<std::string>& userId) {
  const auto model = VynModelBase::getDefualtAnaModel();
  if (isNonEmpty(userId) && *userId != model->userid()) {
    model->setUserid(*userId);
    VynCrashModule::sharedInstance()->insertUserChangeSm();
  }
}

// Follows the rule of setUserId: absent, empty or unchanged ids are ignored, and a change is
// announced after it is stored.
void CrashReporter::setDeviceId(const std::optional<std::string>& deviceId) {
  const auto model = VynModelBase::getDefualtAnaModel();
  if (isNonEmpty(deviceId) && *deviceId != model->openudid()) {
    model->setOpenudid(*deviceId);
    VynCrashModule::sharedInstance()->insertUserChangeSm();
  }
}

std::string CrashReporter::deviceIdentifier() const {
  return VynModelBase::getDefualtAnaModel()->openudid();
}

std::string CrashReporter::sdkVersion() const {
  return VynModelBase::getDefualtAnaModel()->sdkVersion();
}

// The result is that of the persist handler alone. The model's bundle path has been reset by then,
// even when false comes back.
bool CrashReporter::resetDBPath(const std::filesystem::path& path) {
  VynModelBase::getDefualtAnaModel()->resetBundlePath(path.string());
  return VynFilePersistHandler::sharedInstance()->changeDbPath(path);
}

void CrashReporter::enableLog(bool enable) {
  VynLog::setLevel(enable ? 5 : 0);
}

void CrashReporter::enableAppTransportSecurity(bool enable) {
  VynCrashModule::sharedInstance()->setAtsEnabled(enable);
  if (!enable) {
    VynLog::plain("<VYN> App Transport Security: DISABLE");
  }
}

// ---- Crash handling settings ----

void CrashReporter::setUserCrashHandlerCallback(VynCrashHandler::UserCrashHandlerCallback callback) {
  // This setter and those after it, up to setAttachLog, do not look at installed_, so they pass
  // their values on before an install as well as after it.
  VynCrashHandler::sharedInstance().setUserCrashHandlerCallback(callback);
}

void CrashReporter::setEnableSymbolicateInProcess(bool enable) {
  VynStackCollector::sharedInstance().setNeedSymbol(enable);
}

void CrashReporter::setUserMachHandler(bool use) {
  VynCrashHandler::sharedInstance().setUserMachHandler(use);
}

void CrashReporter::setExpMergeUpload(bool merge) {
  VynCrashHandler::sharedInstance().setExpMergeUpload(merge);
}

// The result is a constant true, as in the two setters that follow, and says nothing about whether
// a name was of use.
bool CrashReporter::setExcludeShortName(std::vector<std::string> names) {
  VynCrashHandler::sharedInstance().setExcludeShortNames(std::move(names));
  return true;
}

bool CrashReporter::setIncludeShortName(std::vector<std::string> names) {
  VynCrashHandler::sharedInstance().setIncludeShortNames(std::move(names));
  return true;
}

bool CrashReporter::setLastCloseByIncludExclued(bool enable) {
  VynCrashHandler::sharedInstance().setEnableLastCloseRecord(enable);
  return true;
}

void CrashReporter::setAttachLog(const std::optional<std::string>& log) {
  // Only an absent log is ignored. Unlike the identity setters, this one passes an empty string
  // on.
  if (log) {
    VynCrashHandler::sharedInstance().setAttachLog(*log);
  }
}

bool CrashReporter::isLastCloseByCrash() {
  return VynCrashHandler::sharedInstance().isLastCloseByCrash();
}

void CrashReporter::enableNSExceptionReporter(bool enable) {
  VynNSExpHandler::sharedInstance().enableHandler(enable);
}

void CrashReporter::enableSignalErrorReporter(bool enable) {
  VynSigHandler::sharedInstance().enableHandler(enable);
}

bool CrashReporter::checkSignalHandler() const {
  return VynSigHandler::sharedInstance().checkHandler();
}

bool CrashReporter::checkNSExceptionHandler() const {
  return VynNSExpHandler::sharedInstance().checkHandler();
}

bool CrashReporter::enableSignalHandlerCheckable(bool enable) {
  return VynNSExpHandler::sharedInstance().enableSignalHandlerCheck(enable);
}

void CrashReporter::cleanUncaughtExceptionHandler(bool exceptions, bool signals) {
  // Refused once installed, because the process-wide handlers may then be the reporter's own and
  // resetting them would disconnect it.
  if (installed_.load()) {
    VynLog::plain("Note: You should clean the handler before initilize the sdk.");
    return;
  }
  if (exceptions) {
    VynLog::plain("Note: NSSetUncaughtExceptionHandler set to NULL");
    std::set_terminate(nullptr);
  }
  if (signals) {
    VynLog::plain("Note: signal set to SIG_DFL");
    // Signal dispositions belong to the whole process, so this affects every thread. The loop
    // variable hides the function of the same name, which is why the call below needs its leading
    // "::".
    for (int signal : {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGTRAP}) {
      ::signal(signal, SIG_DFL);
    }
  }
}

bool CrashReporter::checkAndUpload() {
  return VynCrashUploadHandler::sharedInstance()->uploadCrashes();
}

void CrashReporter::enableUnexpectedTerminatingDetection(bool enable) {
  VynCrashModule::sharedInstance()->setAppUnexpectedTerminatingDetectionEnabled(enable);
}

void CrashReporter::setSigkillReportCallback(const char* (*callback)()) {
  VynCrashModule::sharedInstance()->setSigkillReportCallback(callback);
}

// ---- User-reported exceptions ----

namespace {

// The calling thread's frames as symbol lines, this function's own frame first.
std::vector<std::string> callStackSymbols() {
  // At most 128 frames are kept. backtrace lists the innermost first, so a deeper stack loses its
  // outermost callers.
  void* addresses[128];
  const int count = backtrace(addresses, 128);
  std::vector<std::string> lines;
  // backtrace_symbols returns null when it cannot allocate; the list then stays empty and the
  // report goes on without it.
  if (char** symbols = backtrace_symbols(addresses, count)) {
    for (int i = 0; i < count; ++i) {
      // An empty entry is skipped but the numbering is not closed up: if frame 1 has no text, the
      // lines read "0 ..." and "2 ...".
      if (symbols[i] != nullptr && symbols[i][0] != '\0') {
        lines.push_back(pal::format("%d %s", i, symbols[i]));
      }
    }
    // The pointers and their strings are one allocation, so a single free releases them all. It
    // has to wait until the lines have been copied.
    std::free(symbols);
  }
  return lines;
}

// make builds the exception and runs on the queue, so whatever it captures must outlive the
// caller's arguments.
void reportInBackground(std::function<std::unique_ptr<VynCustomizedException>()> make, bool quit) {
  // Taken before the work is queued: inside the block, backtrace would show the queue's worker
  // thread instead of the code that reported.
  std::vector<std::string> symbols = callStackSymbols();
  pal::DispatchQueue::global()->async([make = std::move(make), symbols = std::move(symbols), quit] {
    const std::unique_ptr<VynCustomizedException> exception = make();
    // A factory that returns null ends the report here without a message.
    if (!exception) {
      return;
    }
    // Skips the capturing function's own frame; an exception's own stack, set already, is kept.
    exception->setCallStackSymbols(symbols, 1);
    // Comes after the stack is set, so the report includes it. quit is false for errors and
    // exception objects, and the caller's terminateApp for the category overload.
    exception->reportExceptionAndQuit(quit, VynCrashHandler::sharedInstance());
  });
}

}  // namespace

void CrashReporter::reportError(const pal::Ref<pal::Error>& error,
                                const std::optional<std::string>& reason,
                                const std::optional<ExtraInfo>& extraInfo) {
  // Both cases return without a message, whereas the exception overloads log that the reporter is
  // not initialized.
  if (!error || !installed_.load()) {
    return;
  }
  VynLog::info("Report an NSError: \n" + error->localizedDescription());
  // The arguments are captured by value, since the references may be gone when the block runs.
  reportInBackground(
      [error, reason, extraInfo] {
        return VynCustomizedException::exceptionWithError(error, reason, extraInfo);
      },
      false);
}

void CrashReporter::reportException(const pal::Exception& exception,
                                    const std::optional<std::string>& reason,
                                    const std::optional<ExtraInfo>& extraInfo) {
  if (!installed_.load()) {
    VynLog::plain("The sdk has not been initilized");
    return;
  }
  // The two stack lists are logged as a fixed "()": the frames are captured only afterwards, in
  // reportInBackground.
  VynLog::info(
      pal::format("Report an NSException: \n {\n%s : %s \nStack symbols: \n%s \nStack address: \n%s \n}",
                  exception.name().c_str(), exception.reason().c_str(), "()", "()"));
  // Copied into strings because the caller's exception may be destroyed before the queue gets to
  // the report; an equivalent one is built from them there.
  const std::string name = exception.name();
  const std::string exceptionReason = exception.reason();
  reportInBackground(
      [name, exceptionReason, reason, extraInfo] {
        // The empty braces hand over no frames, which leaves the stack captured on the calling
        // thread to be used.
        return VynCustomizedException::exceptionWithException(pal::Exception(name, exceptionReason), {},
                                                              reason, extraInfo);
      },
      false);
}

void CrashReporter::reportException(std::uint64_t category,
                                    const std::optional<std::string>& name,
                                    const std::optional<std::string>& reason,
                                    const std::optional<std::string>& callStack,
                                    const std::optional<ExtraInfo>& extraInfo,
                                    bool terminateApp) {
  // A name or a stack is required; a reason alone is dropped without a message, even before the
  // install check.
  if (!name && !callStack) {
    return;
  }
  if (!installed_.load()) {
    VynLog::plain("The sdk has not been initilized");
    return;
  }
  VynLog::info(pal::format("Report an Exception: \n { \n%s : %s \nStack Trace: \n%s  \n}",
                           name.value_or("(null)").c_str(), reason.value_or("(null)").c_str(),
                           callStack.value_or("(null)").c_str()));
  // Stays absent when the caller gave no stack, so that the captured frames can take its place. A
  // given "a\nb" becomes the two lines "a" and "b", which are kept instead.
  std::optional<std::vector<std::string>> lines;
  if (callStack) {
    lines = pal::split(*callStack, "\n");
  }
  // Returns as soon as the block is queued, so with terminateApp set the caller may run on for a
  // while before the quit.
  reportInBackground(
      [category, name, reason, lines, extraInfo] {
        return VynCustomizedException::exceptionWithType(category, name, reason, lines, extraInfo);
      },
      terminateApp);
}

// ---- Stall monitor ----

void CrashReporter::reportUnityExceptionWithName(const std::optional<std::string>&,
                                                 const std::optional<std::string>&,
                                                 const std::optional<std::string>&) {
  VynLog::plain("The sdk has not been initilized");
}

void CrashReporter::enableBlockMonitor(bool enable, bool autoReport) {
  VynBlockMonitorManager::enableMonitor(enable, autoReport, true);
}

bool CrashReporter::checkBlockDataExistAndReport() {
  // The same check that an install schedules for 5 s later, made at once and with its result
  // returned.
  return VynBlockMonitorManager::checkLocalDataAndReport();
}

void CrashReporter::setBlockMonitorJudgementLoopTimeout(double milliseconds) {
  VynBlockMonitorConfigManager::sharedManager().setUserRunloopTimeout(milliseconds);
}

void CrashReporter::setBlockMonitorRemoteStrategyIgnored(bool ignored) {
  VynBlockMonitorManager::sharedManager().setIgnoreRemoteStrategy(ignored);
}

void CrashReporter::startBlockMonitor() {
  VynBlockMonitorManager::sharedManager().toggleBlockMonitor(true);
}

void CrashReporter::stopBlockMonitor() {
  VynBlockMonitorManager::sharedManager().toggleBlockMonitor(false);
}

// ---- Scene and user data ----

void CrashReporter::setSceneTag(std::uint64_t tag) {
  // The cast keeps the full tag where unsigned long has 64 bits, as on 64-bit Linux.
  VynCrashData::expData()->setScene(static_cast<unsigned long>(tag));
}

std::uint64_t CrashReporter::currentSceneTag() const {
  return VynCrashData::expData()->currentScene();
}

// Takes the value before the key, the reverse of setUserData; both are optional strings, so
// swapped arguments still compile. Scene values go to the shared record, even while a reported
// exception is current.
void CrashReporter::setSceneValue(const std::optional<std::string>& value,
                                  const std::optional<std::string>& key) {
  VynCrashData::expData()->addSceneValue(value, key);
}

void CrashReporter::removeSceneValueForKey(const std::string& key) {
  VynCrashData::expData()->removeSceneValueForKey(key);
}

void CrashReporter::removeAllSceneValues() {
  VynCrashData::expData()->removeAllSceneValues();
}

std::optional<std::string> CrashReporter::sceneValueForKey(const std::string& key) const {
  return VynCrashData::expData()->sceneValueForKey(key);
}

std::map<std::string, std::string> CrashReporter::allSceneValues() const {
  return VynCrashData::expData()->allSceneValues();
}

void CrashReporter::sessionEvent(const std::optional<std::string>& event) {
  VynCrashData::expData()->appendSessionEvent(event);
}

// Key first, then value. The pair goes to the record being handled, so during a reported exception
// it lands in that exception's own data and not in the shared record.
void CrashReporter::setUserData(const std::optional<std::string>& key,
                                const std::optional<std::string>& value) {
  currentRecord()->addUserMapData(key, value);
}

// ---- The crash being handled ----

std::shared_ptr<VynCrashData> CrashReporter::currentRecord() const {
  // While an exception reported by the application is current, the shared record points to that
  // exception's own record, and that one is preferred. Otherwise the shared record itself is
  // returned. The caller gets its own shared_ptr, so the record stays alive while in use.
  const std::shared_ptr<VynCrashData>& shared = VynCrashData::expData();
  if (shared && shared->currentCustomizedCrashData &&
      shared->currentCustomizedCrashData->isCustomizedException()) {
    return shared->currentCustomizedCrashData;
  }
  return shared;
}

// Gives nullopt both when there is no record and when the record has no exception; getCrashLog and
// getCrashType treat their fields in the same way.
std::optional<VynCrashData::Exception> CrashReporter::getCurrentException() const {
  const auto record = currentRecord();
  return record ? record->exp : std::nullopt;
}

std::optional<std::string> CrashReporter::getCrashLog() const {
  const auto record = currentRecord();
  return record ? record->crashlog : std::nullopt;
}

std::optional<std::string> CrashReporter::getCrashStack() const {
  const auto record = currentRecord();
  // The stack comes from a method and is wrapped here, so an existing record gives a string,
  // possibly empty, and nullopt means that there is no record.
  return record ? std::optional<std::string>(record->crashStack()) : std::nullopt;
}

std::optional<std::string> CrashReporter::getCrashType() const {
  const auto record = currentRecord();
  return record ? record->type : std::nullopt;
}

void CrashReporter::testThrowNSException() {
  VynLog::plain("[Test] sdk will throw an NSRangeException for test");
  const pal::Array one{pal::Value(1)};
  const std::size_t index = 2;
  // The array holds one element and the index is 2, so the test is true and the text reads "index
  // 2 beyond bounds [0 .. 0]". The exception passes to the caller, and counts as uncaught only if
  // nothing further up catches it.
  if (index >= one.size()) {
    throw pal::RangeException(pal::format("index %zu beyond bounds [0 .. 0]", index));
  }
}

void CrashReporter::testSignalError() {
  VynLog::plain("[Test] sdk will throw a C++ error for test");
  // Sends the signal to the calling thread without touching bad memory, so if a handler returns,
  // execution simply continues after this call.
  raise(SIGSEGV);
}
