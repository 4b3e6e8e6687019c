/*
 * Turns application lifecycle events into launch summaries and decides when to upload them. start
 * registers the observers and records a cold start; later activations, once the application has
 * been in the background, are recorded as hot starts. Three timestamps, cached in members and
 * mirrored in the user defaults, measure how long the previous period of use lasted, even across
 * launches. Summaries are stored through the handler first and uploaded from there, so recording
 * and reporting are separate steps.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynAppLifecycleManager.h"

#include <chrono>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/StringUtils.h"

namespace {

std::string decimal(std::int64_t value) {
  return pal::format("%lli", static_cast<long long>(value));
}

}  // namespace

pal::Ref<VynAppLifecycleManager> VynAppLifecycleManager::sharedManager() {
  static const pal::Ref<VynAppLifecycleManager> shared = create();
  return shared;
}

pal::Ref<VynAppLifecycleManager> VynAppLifecycleManager::create() {
  return create(Dependencies{});
}

// Fills each dependency the caller left out with the shared instance. The notification center and
// the user defaults are held as plain pointers, so objects passed in must outlive the manager.
pal::Ref<VynAppLifecycleManager> VynAppLifecycleManager::create(Dependencies dependencies) {
  auto manager = std::make_shared<VynAppLifecycleManager>();
  auto& deps = manager->deps_;
  deps = std::move(dependencies);
  if (!deps.model) {
    deps.model = VynModelBase::getDefualtAnaModel();
  }
  if (!deps.handler) {
    deps.handler = VynSummaryInfoHandler::sharedHandler();
  }
  if (!deps.info) {
    deps.info = VynInfo::sharedInfo();
  }
  if (deps.center == nullptr) {
    deps.center = &pal::NotificationCenter::defaultCenter();
  }
  if (deps.defaults == nullptr) {
    deps.defaults = &pal::UserDefaults::standardUserDefaults();
  }
  return manager;
}

// Milliseconds since 1970, from the injected clock if there is one.
std::int64_t VynAppLifecycleManager::currentTimeInterval() const {
  if (deps_.now) {
    return deps_.now();
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<std::int64_t>(seconds * 1000);
}

void VynAppLifecycleManager::start() {
  if (started_) {
    return;
  }
  deps_.info->start(*deps_.center);
  // The observers hold only a weak reference, so the subscriptions do not keep the manager alive.
  // This requires the manager to be owned by a shared pointer, as create ensures.
  std::weak_ptr<VynAppLifecycleManager> weakSelf = sharedFrom<VynAppLifecycleManager>();
  observations_.push_back(deps_.center->addObserver(VynApplicationLifecycleChangedNotification, nullptr,
                                                    [weakSelf](const pal::Notification& notification) {
                                                      if (auto self = weakSelf.lock()) {
                                                        self->receivedEventNotification(notification);
                                                      }
                                                    }));
  observations_.push_back(deps_.center->addObserver(kVynAppDidCrashedNotification, nullptr,
                                                    [weakSelf](const pal::Notification& notification) {
                                                      if (auto self = weakSelf.lock()) {
                                                        self->receivedAppDidCrashedNotification(notification);
                                                      }
                                                    }));
  // The clean-up after a version change must come before reportColdStart, or it could affect the
  // summary of this very launch.
  if (deps_.model->isVersionChanged()) {
    deps_.handler->deleteInvalidSummaryInfos();
  }
  reportColdStart();
  started_ = true;
}

// The notification only signals a change; which event it was is read from the info object.
void VynAppLifecycleManager::receivedEventNotification(const pal::Notification&) {
  switch (deps_.info->lastEvent()) {
    case VynInfo::kEventDidEnterBackground:
      didEnterBackgroundHandler();
      break;
    case VynInfo::kEventDidBecomeActive:
      didBecomeActiveHandler();
      break;
    case VynInfo::kEventWillTerminate:
      deps_.defaults->synchronize();
      break;
    default:
      break;
  }
}

// A crash ends the period of use without a background event, so its moment is stored as the end
// for the next launch to read.
void VynAppLifecycleManager::receivedAppDidCrashedNotification(const pal::Notification&) {
  setInActiveTimestamp(currentTimeInterval());
}

void VynAppLifecycleManager::didEnterBackgroundHandler() {
  coldStart_ = false;
  setInActiveTimestamp(currentTimeInterval());
}

void VynAppLifecycleManager::didBecomeActiveHandler() {
  // The finished period must be captured before either branch sets a new active timestamp, since
  // that overwrites its start.
  recordPrevUseTime();
  if (!coldStart_) {
    hotStart();
  } else {
    setActiveTimestamp(currentTimeInterval());
  }
}

void VynAppLifecycleManager::reportColdStart() {
  coldStart_ = true;
  setLaunchTimestamp(currentTimeInterval());
  recordEvent();
  reportEvents();
}

// The launch timestamp also moves forward after each successful report, so the interval is
// measured from the last upload and not only from the launch.
void VynAppLifecycleManager::hotStart() {
  coldStart_ = false;
  recordEvent();
  const std::int64_t now = currentTimeInterval();
  const std::int64_t launch = launchTimestamp();
  if (launch != 0 && now - launch >= kHotStartReportInterval) {
    reportEvents();
  }
  setActiveTimestamp(now);
  std::weak_ptr<VynAppLifecycleManager> weakSelf = sharedFrom<VynAppLifecycleManager>();
  // The stored summaries are counted off the main thread, and the report itself goes back to the
  // main queue. Both steps hold the manager weakly and do nothing if it is gone.
  backgroundChecks_.async(pal::DispatchQueue::global(), [weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->deps_.handler->allSummaryInfos().size() >= kHotStartReportCount) {
      pal::DispatchQueue::main()->async([weakSelf] {
        if (auto manager = weakSelf.lock()) {
          manager->reportEvents();
        }
      });
    }
  });
}

void VynAppLifecycleManager::recordEvent() {
  recordPrevUseTime();
  deps_.handler->persistSummaryInfo(createSummaryInfo());
}

// Accepts a period only if both ends are known and in order; otherwise the earlier result stays.
// Active 1000 and inactive 61000 give a length of 60000. After a new activation the stored
// inactive time is older than the active one, so the comparison rejects that stale pair.
void VynAppLifecycleManager::recordPrevUseTime() {
  const std::int64_t active = activeTimestamp();
  const std::int64_t inactive = inActiveTimestamp();
  if (active != 0 && inactive != 0 && inactive > active) {
    pUseInfo_ = UseInfo{active, inactive, inactive - active, pUseInfo_.unused};
  }
}

pal::Ref<VynSummaryInfo> VynAppLifecycleManager::createSummaryInfo() {
  const auto strategy = VynCrashModuleLink::shared()->localStrategy();
  // Only hot starts are suppressed by the switch; a cold start is recorded even when it is off.
  // Without a strategy, both are recorded.
  if (strategy && !strategy->userInfoEnable() && !coldStart_) {
    VynLog::info("\nVynAppLifacycleManager | will not record start events because Reporter is disabled");
    return nullptr;
  }
  // Adding the delta moves local times to the server's clock. With a delta of 50, a period from
  // 1000 to 61000 is sent as 1050 to 61050, while its length of 60000 needs no shift.
  const std::int64_t delta = deps_.model->serverTimeDelta();
  auto summary = std::make_shared<VynSummaryInfo>();
  summary->setStartType(coldStart_ ? 1 : 2);
  summary->setColdStart(coldStart_);
  summary->setStartTime(currentTimeInterval() + delta);
  summary->setSessionId(decimal(summary->startTime()));
  summary->setUserid(deps_.model->userid());
  summary->setProc(deps_.model->processName());
  std::map<std::string, std::string> map;
  if (pUseInfo_.length != 0) {
    map["F02"] = decimal(pUseInfo_.start + delta);
    map["F03"] = decimal(pUseInfo_.end + delta);
    map["F05"] = decimal(pUseInfo_.length);
    map["F04"] = decimal(pUseInfo_.start + delta);
    map["F07"] = deps_.defaults->boolForKey(kDidCrashLastSessionKey) ? "1" : "0";
  }
  if (const auto infos = deps_.model->componentInfos(); !infos.empty()) {
    map["C04_SDK_INFO"] = infos;
  }
  summary->setValueMap(std::move(map));
  return summary;
}

void VynAppLifecycleManager::reportEvents() {
  std::weak_ptr<VynAppLifecycleManager> weakSelf = sharedFrom<VynAppLifecycleManager>();
  deps_.handler->startReport(coldStart_, [weakSelf](bool success) {
    auto self = weakSelf.lock();
    if (self && success) {
      self->setLaunchTimestamp(self->currentTimeInterval());
    }
  });
}

pal::Value VynAppLifecycleManager::objFromUserDefault(const std::string& key) const {
  return deps_.defaults->objectForKey(key);
}

void VynAppLifecycleManager::saveToUserDefaultWithObj(const pal::Value& value, const std::string& key) {
  if (!value.isNull() && !key.empty()) {
    deps_.defaults->setObject(value, key);
  }
}

// Zero means not loaded yet, so the first read after a launch fetches the value the previous
// session stored. A missing or non-numeric entry gives 0 and is looked up again next time.
std::int64_t VynAppLifecycleManager::storedTimestamp(std::int64_t& field, const char* key) {
  if (field == 0) {
    const pal::Value stored = objFromUserDefault(key);
    field = stored.isNumber() ? stored.intValue() : 0;
  }
  return field;
}

// Zero resets only the cached member and leaves the stored value in place, so the next read brings
// the stored value back.
void VynAppLifecycleManager::storeTimestamp(std::int64_t& field, const char* key, std::int64_t value) {
  field = value;
  if (value != 0) {
    saveToUserDefaultWithObj(pal::Value(value), key);
  }
}

std::int64_t VynAppLifecycleManager::launchTimestamp() {
  return storedTimestamp(launchTimestamp_, kLaunchTimeKey);
}
void VynAppLifecycleManager::setLaunchTimestamp(std::int64_t value) {
  storeTimestamp(launchTimestamp_, kLaunchTimeKey, value);
}
std::int64_t VynAppLifecycleManager::activeTimestamp() {
  return storedTimestamp(activeTimestamp_, kActiveTimeKey);
}
void VynAppLifecycleManager::setActiveTimestamp(std::int64_t value) {
  storeTimestamp(activeTimestamp_, kActiveTimeKey, value);
  // Clears the cached end only; the user defaults keep the old one, which recordPrevUseTime
  // rejects because it lies before the new start.
  inActiveTimestamp_ = 0;
}
std::int64_t VynAppLifecycleManager::inActiveTimestamp() {
  return storedTimestamp(inActiveTimestamp_, kInactiveTimeKey);
}
void VynAppLifecycleManager::setInActiveTimestamp(std::int64_t value) {
  storeTimestamp(inActiveTimestamp_, kInactiveTimeKey, value);
}

// Waits for the counting step of hotStart; reports it has passed to the main queue may still be
// pending afterwards.
void VynAppLifecycleManager::waitForBackgroundChecks() {
  backgroundChecks_.wait();
}
