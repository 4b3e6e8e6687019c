/*
 * Turns crash handling on and off, keeps the strategy that decides whether it runs and where
 * reports go, and works out at launch whether the previous run ended without a clean exit.
 * Enabling installs the handlers first and queues the start-up work, which loads the stored
 * strategy, may switch the module off again, then reads stored crashes and checks the last run.
 * Answers from the service pass through processStrategyAnswer, which stores them and applies the
 * same on/off decision. State shared between threads is either atomic or guarded by mutex_, which
 * has to be recursive because checkAndEnable holds it while calling the two switches. Queued work
 * holds weak references to the module, so it does nothing once the module is gone.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCustomizedException.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynSummaryInfoHandler.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/URL.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  // Searching backwards from position 0 can match only at the start, so the rest of the text is
  // never scanned.
  return text.rfind(prefix, 0) == 0;
}

std::string lowered(std::string text) {
  for (char& c : text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// "scheme://host[:port]" of an address, lower-cased; empty when it has none.
std::string authorityOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) {
    return {};
  }
  // The search starts after "://" so that its own slashes do not end the authority. With no path,
  // query or fragment the result is npos and the whole address is kept.
  const auto end = url.find_first_of("/?#", scheme + 3);
  return lowered(url.substr(0, end));
}

// The port stays part of the answer, so the same host with and without ":8080" compares as two
// different hosts in targetUrl.
std::string hostOf(const std::string& url) {
  const std::string authority = authorityOf(url);
  const auto scheme = authority.find("://");
  return scheme == std::string::npos ? std::string() : authority.substr(scheme + 3);
}

std::int64_t epochMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::shared_ptr<VynCrashModule> VynCrashModule::sharedInstance() {
  // The pointer is allocated and never freed, so no destructor runs at process exit while queued
  // work may still use the module. The static initialiser makes creation and the link registration
  // happen once, even with several first callers.
  static const std::shared_ptr<VynCrashModule>* module = [] {
    auto* made = new std::shared_ptr<VynCrashModule>(create(Dependencies{}));  // lives for the process
    VynCrashModuleLink::setShared(*made);
    return made;
  }();
  return *module;
}

std::shared_ptr<VynCrashModule> VynCrashModule::create(Dependencies dependencies) {
  // The module must be owned by a shared_ptr: the observers and queued blocks use weak_from_this,
  // which would be empty for an instance made in any other way, and their work would silently be
  // skipped.
  return std::make_shared<VynCrashModule>(std::move(dependencies));
}

VynCrashModule::VynCrashModule(Dependencies dependencies) : deps_(std::move(dependencies)) {
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<VynLocalStrategy>(
      VynLocalStrategy::kCommand);
}

// This and the accessors below prefer the injected dependency and otherwise use the process-wide
// object. The choice is made again on each call, so nothing is cached here.
pal::Ref<VynModelBase> VynCrashModule::model() const {
  return deps_.model ? deps_.model() : VynModelBase::getDefualtAnaModel();
}

pal::Ref<VynFilePersistHandler> VynCrashModule::store() const {
  return deps_.store ? deps_.store() : VynFilePersistHandler::sharedInstance();
}

VynCrashHandler& VynCrashModule::crashHandler() const {
  return deps_.crashHandler ? *deps_.crashHandler : VynCrashHandler::sharedInstance();
}

pal::UserDefaults& VynCrashModule::defaults() const {
  return deps_.defaults ? *deps_.defaults : pal::UserDefaults::standardUserDefaults();
}

pal::NotificationCenter& VynCrashModule::center() const {
  return deps_.center ? *deps_.center : pal::NotificationCenter::defaultCenter();
}

// Returns a counted reference taken under the lock, so a caller can go on using its strategy while
// another thread replaces the current one.
pal::Ref<VynLocalStrategy> VynCrashModule::localStrategy() const {
  std::lock_guard lock(mutex_);
  return localStrategy_;
}

// ---- On and off ----

void VynCrashModule::enableModule() {
  {
    std::lock_guard lock(mutex_);
    if (crashModuleEnabled_.load()) {
      return;
    }
    // The flag is set before the handlers go in, so a second caller arriving meanwhile returns
    // early and does not install them twice.
    crashModuleEnabled_.store(true);
  }
  crashHandler().installHandler();
  registObserver();
  crashHandler().registCrashListerner(VynCrashUploadHandler::sharedInstance());
  const std::weak_ptr<VynCrashModule> weak = weak_from_this();
  pal::DispatchQueue::global()->async([weak] {
    if (const auto self = weak.lock()) {
      self->startUpWork();
    }
  });
  // The stall monitor starts only when its own switches allow (off unless the application switches it on).
  pal::DispatchQueue::main()->asyncAfter(std::chrono::seconds(5),
                                         [] { VynBlockMonitorManager::sharedManager().start(); });
}

void VynCrashModule::startUpWork() {
  // A second caller (the start-up work is also queued in the background) waits for the first to finish,
  // so whoever returns sees the strategy applied.
  std::lock_guard startingUp(startUpMutex_);
  if (inited_.exchange(true)) {
    VynLog::warn("Sdk crash module has been initialized");
    return;
  }
  fetchCrashStrategyFormDB();
  // Without a stored strategy the module stays as it was switched on. checkAndEnable treats a
  // missing strategy as "off", so calling it here unconditionally would disable a first launch.
  if (hasLocalDB_.load()) {
    checkAndEnable();
    if (!crashModuleEnabled_.load()) {
      VynLog::warn("Sdk crash module is DISABLE");
      // Leaves before vynStarted_ is set, which insertUserChangeSm requires before it creates a
      // record.
      return;
    }
    VynLog::info("Sdk crash module is ENABLE");
  }
  // Set only after the strategy has been applied, so user-change summaries cannot be created ahead
  // of the on/off decision.
  vynStarted_.store(true);
  const auto store = this->store();
  store->loadAllDatas();
  store->deleteAllInvalidCrashes();
  checkUnexpectedExit();
}

void VynCrashModule::disableModule() {
  {
    std::lock_guard lock(mutex_);
    if (!crashModuleEnabled_.load()) {
      VynLog::info("crash module already uninstalled");
      return;
    }
    crashModuleEnabled_.store(false);
  }
  crashHandler().uninstallHandler();
  unregistObserver();
  VynLog::info("crash module is disable");
}

// Brings the module in line with the user's switch and the strategy, both of which must allow it.
// Returns true only when the state changed: module on and strategy disabled gives a disableModule
// call and true, module on and both allowing gives false.
bool VynCrashModule::checkAndEnable() {
  std::lock_guard lock(mutex_);
  const bool wish = userEnabled_.load() && localStrategy_ && localStrategy_->enable();
  const bool on = crashModuleEnabled_.load();
  if (on && !wish) {
    disableModule();
    return true;
  }
  if (!on && wish) {
    enableModule();
    return true;
  }
  return false;
}

void VynCrashModule::registObserver() {
  const std::weak_ptr<VynCrashModule> weak = weak_from_this();
  auto token = center().addObserver(VynApplicationLifecycleChangedNotification, nullptr,
                                    [weak](const pal::Notification& notification) {
                                      if (const auto self = weak.lock()) {
                                        self->didReceiveAppLifeCycleEvent(notification);
                                      }
                                    });
  std::lock_guard lock(mutex_);
  lifecycleObservation_ = std::move(token);
}

void VynCrashModule::unregistObserver() {
  pal::ObservationToken token;
  {
    std::lock_guard lock(mutex_);
    // Moving the token out lets it be destroyed after this function's lock is released. Dropping
    // it is the only step taken here to end the observation.
    token = std::move(lifecycleObservation_);
  }
}

// ---- Strategy ----

bool VynCrashModule::fetchCrashStrategyFormDB() {
  // A strategy already in memory wins, so an answer received from the service before the start-up
  // work is not overwritten by the older stored one. True is returned only when a stored strategy
  // was actually loaded.
  if (localStrategy()) {
    return false;
  }
  const pal::Ref<VynLocalStrategy> stored = store()->loadCommonStrategyFile();
  if (!stored) {
    return false;
  }
  setLocalStrategy(stored);
  hasLocalDB_.store(true);
  // The stored settings are passed on as not effective immediately, unlike those of a service
  // answer, which are passed with true.
  applyStallStrategy(stored, false);
  return true;
}

void VynCrashModule::setLocalStrategy(const pal::Ref<VynLocalStrategy>& strategy) {
  std::lock_guard lock(mutex_);
  // An equal strategy keeps the existing object. A null argument does not match this test and
  // clears the strategy.
  if (localStrategy_ && strategy && localStrategy_->isEqual(strategy.get())) {
    return;
  }
  localStrategy_ = strategy;
}

void VynCrashModule::cleanLocalStrategy() {
  // The stored copy has to go first, otherwise the fetch at the end would load the same strategy
  // straight back.
  store()->deleteCommonStrategy();
  {
    std::lock_guard lock(mutex_);
    localStrategy_.reset();
  }
  fetchCrashStrategyFormDB();
}

// Takes over a strategy sent by the service and returns false only for a null one. The object
// passed in is modified: unusable addresses are filled from the current strategy.
bool VynCrashModule::processStrategyAnswer(const pal::Ref<VynLocalStrategy>& strategy) {
  if (!strategy) {
    return false;
  }
  const pal::Ref<VynLocalStrategy> current = localStrategy();
  using Getter = const std::optional<std::string>& (VynLocalStrategy::*)() const;
  using Setter = void (VynLocalStrategy::*)(std::optional<std::string>);
  // Pairs each address getter with its setter so that one loop applies the same rule to all four.
  const std::pair<Getter, Setter> urls[] = {
      {&VynLocalStrategy::url, &VynLocalStrategy::setUrl},
      {&VynLocalStrategy::expUrl, &VynLocalStrategy::setExpUrl},
      {&VynLocalStrategy::httpsUrl, &VynLocalStrategy::setHttpsUrl},
      {&VynLocalStrategy::httpsExpUrl, &VynLocalStrategy::setHttpsExpUrl},
  };
  for (const auto& [get, set] : urls) {
    const std::optional<std::string>& received = ((*strategy).*get)();
    // The prefix "http" also covers "https". A missing address or one such as "ftp:..." takes the
    // current strategy's value, or becomes unset when there is none. This comes before the
    // comparison below, so an answer that merely leaves out its addresses can still count as
    // unchanged.
    if (!received || !startsWith(lowered(*received), "http")) {
      ((*strategy).*set)(current ? ((*current).*get)() : std::nullopt);
    }
  }
  if (current && current->isEqual(strategy.get())) {
    // An unchanged answer is neither saved nor run through checkAndEnable, but its stall settings
    // still take effect now.
    applyStallStrategy(current, true);
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    localStrategy_ = strategy;
  }
  hasLocalDB_.store(true);
  if (const auto& values = strategy->valueMap()) {
    const auto merge = values->find("isMerge");
    if (merge != values->end()) {
      // Only the text "true" switches merging on; any other value, including a non-text one,
      // switches it off. When the key is absent the handler's setting is left alone.
      crashHandler().setExpMergeStrategy(merge->second.isString() && merge->second.stringValue() == "true");
    }
    applyStallStrategy(strategy, true);
  }
  VynLog::info(pal::format("sdk reloaded remote strategy, %s", strategy->description().c_str()));
  store()->saveCommonStrategy(strategy);
  // Must follow the assignment of localStrategy_, since the decision is read from there.
  checkAndEnable();
  return true;
}

void VynCrashModule::applyStallStrategy(const pal::Ref<VynLocalStrategy>& strategy,
                                        bool effectiveImmediately) {
  if (strategy && strategy->valueMap()) {
    VynBlockMonitorConfigManager::sharedManager().updateStrategy(
        VynBlockMonitorConfigManager::textMap(*strategy->valueMap()), effectiveImmediately);
  }
}

// ---- Report addresses ----

std::string VynCrashModule::localUrl() const {
  {
    std::lock_guard lock(mutex_);
    // An override counts as soon as it is set, even when empty. targetUrl then has no service
    // address to compare with and returns nothing.
    if (localUrlOverride_) {
      return *localUrlOverride_;
    }
  }
  return VynSettings::defaultEndpoint();
}

void VynCrashModule::setLocalUrl(std::optional<std::string> url) {
  std::lock_guard lock(mutex_);
  localUrlOverride_ = std::move(url);
}

std::string VynCrashModule::strategyUrl(int kind) const {
  const pal::Ref<VynLocalStrategy> strategy = localStrategy();
  if (!strategy) {
    return {};
  }
  const bool ats = atsEnabled_.load();
  // Picks by transport: with the switch on only an "https:" address qualifies, with it off only an
  // "http:" one. There is no crossing over, so a strategy holding just the other kind yields an
  // empty text.
  const auto pick = [ats](const std::optional<std::string>& secure,
                          const std::optional<std::string>& plain) -> std::string {
    if (ats) {
      return secure && startsWith(*secure, "https:") ? *secure : std::string();
    }
    return plain && startsWith(*plain, "http:") ? *plain : std::string();
  };
  // Crash reports prefer the exception address and fall back to the general one; other kinds use
  // the general address directly.
  if (kind == kCrashUrl) {
    const std::string exception = pick(strategy->httpsExpUrl(), strategy->expUrl());
    if (!exception.empty()) {
      return exception;
    }
  }
  return pick(strategy->httpsUrl(), strategy->url());
}

// Starts from the service address and replaces it with the strategy's only when scheme and host,
// port included, agree. With an "https:" service address, an "http:" strategy address is passed
// over without a log line, while one on another host is logged and ignored.
std::optional<std::string> VynCrashModule::targetUrl(int kind) const {
  const std::string fallback = localUrl();
  const std::string chosen = strategyUrl(kind);
  std::string answer = fallback;
  if (!chosen.empty() && !(startsWith(fallback, "http:") && startsWith(chosen, "https:")) &&
      !(startsWith(fallback, "https:") && startsWith(chosen, "http:"))) {
    // The service may move reports to other paths on its own host, never to another host: the reports
    // carry device and user ids.
    if (!fallback.empty() && hostOf(chosen) == hostOf(fallback)) {
      answer = chosen;
    } else {
      VynLog::warn(pal::format("strategy address %s is not on the service host, ignored", chosen.c_str()));
    }
  }
  if (answer.empty()) {
    return std::nullopt;
  }
  return answer;
}

// ---- Summaries ----

void VynCrashModule::insertUserChangeSm() {
  // Both conditions are needed: the module is on and the start-up work got past the strategy.
  if (!crashModuleEnabled_.load() || !vynStarted_.load()) {
    return;
  }
  pal::Ref<VynSummaryInfo> summary;
  {
    std::lock_guard lock(mutex_);
    VynLog::info("create one summary info for user change");
    // Dividing and multiplying by 1000 cuts the time to whole seconds: 1234567 ms becomes 1234000
    // ms.
    summary = creatSummaryInfo(kUserChangeStartType, epochMilliseconds() / 1000 * 1000);
    if (summary) {
      store()->saveOneData(summary);
    }
  }
  if (!summary) {
    return;
  }
  // The summary handler lives on the main thread.
  pal::DispatchQueue::main()->async(
      [] { VynSummaryInfoHandler::sharedHandler()->startReport(true, nullptr); });
}

pal::Ref<VynSummaryInfo> VynCrashModule::creatSummaryInfo(std::int32_t startType, std::int64_t time) {
  // Being off blocks a summary only once a strategy is known from the store or the service. Before
  // that the off state is not yet a decision, and the record is still made.
  if (!crashModuleEnabled_.load() && (hasLocalDB_.load() || hasSyncServer_.load())) {
    VynLog::warn("server startegy closed Crash module, will not create");
    return nullptr;
  }
  const auto model = this->model();
  auto summary = std::make_shared<VynSummaryInfo>();
  const std::int64_t delta = model->serverTimeDelta();
  // Shifts device time towards the service's clock: a time of 1000000 with a delta of -250 is
  // recorded as 999750.
  const std::int64_t when = delta != 0 ? time + delta : time;
  summary->setTime(when);
  summary->setStartTime(when);
  summary->setStartType(startType);
  summary->setUserid(model->userid());
  summary->setProc(model->processName());
  summary->setSessionId(model->sessionId());
  return summary;
}

// ---- Lifecycle and the previous run's end ----

void VynCrashModule::didReceiveAppLifeCycleEvent(const pal::Notification&) {
  const std::int64_t event = VynInfo::sharedInfo()->lastEvent();
  if (event == VynInfo::kEventDidEnterBackground || event == VynInfo::kEventWillTerminate) {
    model()->persistAllKey();
    store()->persistAllUserInfoDatas();
    leavingAppSafely();
  } else if (event == VynInfo::kEventWillEnterForeground) {
    const std::weak_ptr<VynCrashModule> weak = weak_from_this();
    // The timer belongs to the run loop of the thread delivering the notification, so that loop
    // has to keep turning for the check to run.
    pal::RunLoop::current().scheduleTimer(std::chrono::seconds(2), [weak](pal::RunLoop::Timer&) {
      if (const auto self = weak.lock()) {
        self->checkUnexpectedExit();
      }
    });
  }
}

void VynCrashModule::leavingAppSafely() {
  if (detectionEnabled_.load()) {
    defaults().setBool(true, kWentIntoBackgroundSafelyKey);
  }
}

void VynCrashModule::didReceiveMemoryWarning() {
  // One write per process is enough, because the flag only says that at least one warning came.
  if (didLogLowMemoryWarning_.exchange(true)) {
    return;
  }
  defaults().setBool(true, kDidReceiveLowMemoryKey);
  // Written out at once, since a process killed for lack of memory gets no later chance.
  defaults().synchronize();
}

// Judges how the previous run ended from flags it left in the defaults, then resets them for the
// current run. The old values must be read before the reset, or each run would be judged by its
// own fresh flags.
void VynCrashModule::checkUnexpectedExit() {
  const bool versionChanged = model()->isVersionChanged();
  // Evaluated into a variable, not inside the condition, because the call also stores the new boot
  // time. Short-circuiting after a version change would skip that and make the next launch look
  // like a reboot.
  const bool rebooted = isCausedBySystemReboot();
  pal::UserDefaults& defaults = this->defaults();
  // An update, a reboot or a debugger can end a process without any failure of the application, so
  // the last run is marked as clean. This returns before didCheckUnexpectedExit_ is set, leaving a
  // later call free to do the real check.
  if (versionChanged || rebooted || isDebuggerAttached()) {
    defaults.setBool(true, kWentIntoBackgroundSafelyKey);
    defaults.setBool(false, kDidReceiveLowMemoryKey);
    defaults.setBool(false, kDidCrashLastSessionKey);
    defaults.synchronize();
    return;
  }
  if (didCheckUnexpectedExit_.exchange(true)) {
    return;
  }
  const bool detection = detectionEnabled_.load();
  if (!defaults.boolForKey(kDidCrashLastSessionKey) && detection) {
    const bool lowMemory = defaults.boolForKey(kDidReceiveLowMemoryKey);
    const pal::Value safely = defaults.objectForKey(kWentIntoBackgroundSafelyKey);
    // A null value means the flag was never written, as on a first run with detection, and is not
    // reported. Only a stored false counts as an unclean end.
    if (!safely.isNull() && !safely.boolValue()) {
      reportUnexpectExit(lowMemory);
    }
  }
  if (detection) {
    // Arms the detection for this run: the flag stays false until leavingAppSafely sets it, so a
    // process killed before that leaves false for the next launch to find.
    defaults.setBool(false, kWentIntoBackgroundSafelyKey);
    defaults.setBool(false, kDidReceiveLowMemoryKey);
  }
  defaults.setBool(false, kDidCrashLastSessionKey);
  defaults.synchronize();
}

std::optional<std::int64_t> VynCrashModule::systemBootTime() const {
  return deps_.bootTime ? deps_.bootTime() : bootTimeFrom();
}

// Compares the system's boot time with the stored one and saves it when they differ, so a second
// call during the same boot returns false. With nothing stored yet the answer is true; with an
// unreadable boot time it is false and nothing is written.
bool VynCrashModule::isCausedBySystemReboot() {
  const auto boot = systemBootTime();
  if (!boot) {
    return false;
  }
  const pal::Value stored = defaults().objectForKey(kSystemBootTimeKey);
  if (stored.isNumber() && stored.asInteger() == *boot) {
    return false;
  }
  defaults().setInteger(*boot, kSystemBootTimeKey);
  defaults().synchronize();
  return true;
}

void VynCrashModule::reportUnexpectExit(bool lowMemory) {
  // At most one report per module instance, however many checks reach this point.
  if (didReportUnexpectedExit_.exchange(true)) {
    return;
  }
  VynLog::info("SIGKILL detected for last session");
  std::string reason = "The application did not terminate cleanly but no crash occured.";
  if (lowMemory) {
    reason += "\nThe application received at least one Low Memory Warning.";
  }
  const std::weak_ptr<VynCrashModule> weak = weak_from_this();
  // The callback is loaded when the delay ends, not when the block is queued, so one set during
  // those five seconds is still used.
  pal::DispatchQueue::global()->asyncAfter(std::chrono::seconds(5), [weak, reason] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    std::string log;
    if (const SigkillReportCallback callback = self->sigkillCallback_.load()) {
      if (const char* text = callback()) {
        // The end of the text is kept because it holds the latest lines of a log that grows by
        // appending.
        log = lastCharacters(text, kMaxSigkillLogLength);
      }
    }
    // A customized exception of its own kind, saved like a crash and sent with the crashes at the next
    // launch; the process goes on.
    const auto exception = VynCustomizedException::exceptionWithType(
        VynCustomizedException::kCategoryCocoa, std::string("SIGKILL"), reason, std::vector<std::string>{},
        std::nullopt);
    exception->setAttachmentLog(log);
    exception->reportExceptionAndQuit(false, self->crashHandler());
  });
}

bool VynCrashModule::isDebuggerAttached() {
  // The answer is taken once and kept, so a debugger attached or detached later does not change
  // it.
  std::call_once(debuggerOnce_, [this] {
    debuggerIsAttached_ = deps_.debuggerAttached ? deps_.debuggerAttached() : tracerAttached();
  });
  return debuggerIsAttached_;
}

bool VynCrashModule::tracerAttached(const std::filesystem::path& status) {
  std::ifstream in(status);
  if (!in) {
    VynLog::plain("ERROR: Checking for a running debugger via /proc/self/status failed.");
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (startsWith(line, "TracerPid:")) {
      // Skips the 10 characters of "TracerPid:"; the extraction skips the white space after it. A
      // value of 4242 gives true, while 0 or an unreadable number leaves pid at 0 and gives false.
      std::istringstream value(line.substr(10));
      long pid = 0;
      value >> pid;
      return pid != 0;
    }
  }
  return false;
}

std::optional<std::int64_t> VynCrashModule::bootTimeFrom(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  std::string line;
  while (std::getline(in, line)) {
    if (startsWith(line, "btime ")) {
      // Reads the number after the 6 characters of "btime ", so "btime 1200" gives 1200. A line
      // that does not parse is passed over and the search goes on.
      std::istringstream value(line.substr(6));
      long long seconds = 0;
      if (value >> seconds) {
        return seconds;
      }
    }
  }
  return std::nullopt;
}

// Returns the longest tail that fits in count UTF-16 units without splitting a UTF-8 character.
std::string VynCrashModule::lastCharacters(const std::string& text, std::size_t count) {
  std::size_t units = 0;
  std::size_t start = text.size();
  while (start > 0) {
    std::size_t lead = start - 1;
    // Steps back over continuation bytes (10xxxxxx) to the first byte of the character, so start
    // always lands on a character boundary in valid UTF-8.
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) {
      --lead;
    }
    // A four-byte character takes two UTF-16 units, all others one. For "a", "b" and a four-byte
    // character with count 3, the last uses 2 and "b" 1; "a" would make 4, so the tail begins at
    // "b". With count 1 nothing fits and the result is empty.
    const std::size_t width = (start - lead) == 4 ? 2 : 1;
    if (units + width > count) {
      break;
    }
    units += width;
    start = lead;
  }
  return text.substr(start);
}
