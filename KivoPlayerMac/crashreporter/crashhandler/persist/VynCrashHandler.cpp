/*
 * Installs the signal and exception handlers, keeps them in place, and turns a captured crash into
 * a stored upload record. On a crash, crashLogReady writes a minimal block first; crashHapped then
 * fills the full record, and saveCrashData filters, completes and stores it before the listeners
 * are told. Blocks left without a full record are picked up by recoverMinimalRecords at the next
 * installHandler. mutex_ guards the listeners, name filters, attached log and current record,
 * while the switches and crash flags are atomics.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"

#include <execinfo.h>

#include <cstdlib>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashEnvironment.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashInfoCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynMinimalCrashRecord.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynNSExpHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UnflushedWrites.h"

namespace {

pal::Bytes bytesOf(const std::string& text) {
  return pal::Bytes(text.begin(), text.end());
}

// The first `count` UTF-16 code units of the text, never splitting a character.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the UTF-8 length, and a four-byte character takes two UTF-16 units. For
    // a one-byte, a two-byte and a four-byte character with count 3, the units reach 2, the last
    // would make 4, and the first three bytes are returned.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = length == 4 ? 2 : 1;
    if (units + width > count) {
      break;
    }
    units += width;
    i += length;
  }
  // A sequence cut off at the end of the text can carry i past its size, hence the limit.
  return text.substr(0, std::min(i, text.size()));
}

}  // namespace

VynCrashHandler& VynCrashHandler::sharedInstance() {
  // Allocated and not deleted, so that no destructor at exit takes the object away from handlers
  // that may still call it.
  static VynCrashHandler* handler = new VynCrashHandler(Dependencies{});  // lives for the process
  return *handler;
}

std::unique_ptr<VynCrashHandler> VynCrashHandler::create(Dependencies dependencies) {
  return std::make_unique<VynCrashHandler>(std::move(dependencies));
}

VynCrashHandler::VynCrashHandler(Dependencies dependencies) : deps_(std::move(dependencies)) {
  // An empty list rather than null, because registering and listing both dereference it without a
  // test.
  crashListeners_ = std::make_shared<const std::vector<std::shared_ptr<VynCrashListener>>>();
  crashAccidentHappen_.store(false);
}

// An injected model is asked for on each call, whereas the environment source set in
// installHandler holds on to the one model it got there.
pal::Ref<VynModelBase> VynCrashHandler::model() const {
  return deps_.model ? deps_.model() : VynModelBase::getDefualtAnaModel();
}

pal::Ref<VynFilePersistHandler> VynCrashHandler::store() const {
  return deps_.store ? deps_.store() : VynFilePersistHandler::sharedInstance();
}

pal::UserDefaults& VynCrashHandler::defaults() const {
  return deps_.defaults ? *deps_.defaults : pal::UserDefaults::standardUserDefaults();
}

pal::NotificationCenter& VynCrashHandler::center() const {
  return deps_.center ? *deps_.center : pal::NotificationCenter::defaultCenter();
}

// ---- Lifecycle and guard ----

void VynCrashHandler::installHandler() {
  enabled_.store(true);
  // Done before the handlers go in: it reads the last process's blocks and then opens the record
  // file that crashes of this process are written to.
  recoverMinimalRecords();
  // The crash log's identity rows come from the environment model; the signal handler reads a copy that
  // the installation and every lifecycle change refresh.
  const pal::Ref<VynModelBase> environment = model();
  VynCrashEnvironment::shared().setSource([environment] {
    VynCrashEnvironmentFacts facts = VynCrashEnvironment::systemFacts();
    // Replaces a system fact only when the model has a value, so an empty model field does not
    // wipe out what the system reported. The fields assigned directly further down are taken even
    // when empty.
    auto known = [](std::string& fact, std::string value) {
      if (!value.empty()) {
        fact = std::move(value);
      }
    };
    known(facts.hardwareModel, environment->hardwareModel());
    known(facts.processName, environment->processName());
    known(facts.parentProcName, environment->parentProcName());
    known(facts.osVer, environment->osVer());
    // Zero and negative ids count as unknown and leave the system's value.
    if (environment->processId() > 0) {
      facts.processId = static_cast<std::uint64_t>(environment->processId());
    }
    if (environment->parentProcId() > 0) {
      facts.parentProcId = static_cast<std::uint64_t>(environment->parentProcId());
    }
    facts.bundleId = environment->bundleId();
    facts.appVersion = environment->appVersion();
    facts.appId = environment->appId();
    facts.startTime = environment->startTime();
    facts.backGroundTime = environment->backGroundTime();
    facts.resumeTime = environment->resumeTime();
    facts.serverTimeDelta = environment->serverTimeDelta();
    facts.lastRecordTime = environment->lastRecordTime();
    facts.sdkVersion = environment->sdkVersion();
    facts.userid = environment->userid();
    facts.openudid = environment->openudid();
    facts.pIdentity = environment->pIdentity();
    return facts;
  });
  // The hooks are set before the signal handler is installed, so a signal arriving right after
  // finds them in place.
  VynSigHandler::setHooks(this);
  VynSigHandler::sharedInstance().install();
  VynNSExpHandler::sharedInstance().install();
  // The logged result comes from asking each handler whether it is in place, not from the install
  // calls.
  VynLog::plain(pal::format("<VYN> Install exception handler %s, signal handler %s",
                            VynNSExpHandler::sharedInstance().checkHandler() ? "SUCCESS" : "FAILED",
                            VynSigHandler::sharedInstance().checkHandler() ? "SUCCESS" : "FAILED"));
  lifecycleObservation_ = center().addObserver(
      VynApplicationLifecycleChangedNotification, nullptr,
      [this](const pal::Notification& notification) { didReceiveAppLifeCycleEvent(notification); });
  // Runs on the run loop of the installing thread, so that loop has to be running for the guard to
  // work. The timer ends after kGuardTicks checks or at the first tick after uninstalling.
  pal::RunLoop::current().scheduleRepeatingTimer(
      std::chrono::duration_cast<pal::Clock::Duration>(kGuardInterval),
      [this](pal::RunLoop::Timer& timer) { protectHandler(&timer); });
}

void VynCrashHandler::uninstallHandler() {
  // Cleared before the handlers are removed; otherwise a guard check in between could put them
  // back.
  enabled_.store(false);
  // Also reached from the signal handler once a crash has been handled: log only outside a crash.
  if (!VynSigHandler::isCrashAccidentHappen()) {
    VynLog::info("Uninstall crash handler.");
  }
  VynCrashHandlerHooks::uninstallHandler();
}

// Puts back handlers that something else has replaced. The timer passes itself, while lifecycle
// events pass null and do not use up a tick.
void VynCrashHandler::protectHandler(pal::RunLoop::Timer* timer) {
  if (!enabled_.load()) {
    if (timer != nullptr) {
      timer->cancel();
    }
    return;
  }
  // fetch_add returns the old count, so adding 1 gives the number of this tick. Were the limit 5,
  // the fifth tick would read 4, cancel the timer and still do its check.
  if (timer != nullptr && checkerCount_.fetch_add(1) + 1 >= kGuardTicks) {
    timer->cancel();
  }
  // Held over both checks, so that the timer and a lifecycle event cannot restore the same handler
  // at the same time.
  std::lock_guard lock(mutex_);
  if (!VynSigHandler::sharedInstance().checkHandler()) {
    VynLog::info("Resume [ Signal Handler ]");
    VynSigHandler::sharedInstance().reset();
  }
  if (!VynNSExpHandler::sharedInstance().checkHandler()) {
    VynLog::info("Resume [ NSException Handler ]");
    VynNSExpHandler::sharedInstance().install();
  }
}

void VynCrashHandler::didReceiveAppLifeCycleEvent(const pal::Notification&) {
  // Background and resume times changed: the crash log's copy follows.
  VynCrashEnvironment::shared().refresh();
  const std::int64_t event = VynInfo::sharedInfo()->lastEvent();
  // Other events only refresh the environment copy above.
  if (event == VynInfo::kEventDidEnterBackground || event == VynInfo::kEventWillEnterForeground) {
    protectHandler(nullptr);
  }
}

// The ordinary form, for use outside the signal handler, since announcing posts a notification and
// writes the defaults. Passing false lowers the flag but does not allow a second announcement.
void VynCrashHandler::setCrashAccidentHappen(bool happened) {
  crashAccidentHappen_.store(happened);
  if (happened) {
    announceCrash();
  }
}

void VynCrashHandler::setCrashAccidentHappen() {
  // Inside the signal handler: only the flag. The notification and the user default follow on the save
  // path, which may allocate.
  crashAccidentHappen_.store(true);
}

void VynCrashHandler::announceCrash() {
  // exchange returns the previous value, so the first caller alone goes on, even if two threads
  // arrive together. Both setCrashAccidentHappen(true) and the save path come through here.
  if (crashAnnounced_.exchange(true)) {
    return;
  }
  center().post(kAppDidCrashedNotification);
  defaults().setBool(true, kDidCrashLastSessionKey);
  // Asked for straight away because the process may end before an ordinary write of the defaults.
  defaults().synchronize();
}

// Null is ignored. There is no test for duplicates: a listener registered twice is called twice
// for a crash.
void VynCrashHandler::registCrashListerner(std::shared_ptr<VynCrashListener> listener) {
  if (!listener) {
    return;
  }
  std::lock_guard lock(mutex_);
  // A new list is built and swapped in, so a list that was handed out earlier is not changed.
  auto list = std::make_shared<std::vector<std::shared_ptr<VynCrashListener>>>(*crashListeners_);
  list->push_back(std::move(listener));
  crashListeners_ = std::move(list);
}

// Returns a copy, so crashHapped calls the listeners without holding mutex_ and a listener may
// register another from its callback.
std::vector<std::shared_ptr<VynCrashListener>> VynCrashHandler::listeners() const {
  std::lock_guard lock(mutex_);
  return *crashListeners_;
}

// ---- Merge choice ----

void VynCrashHandler::setExpMergeUpload(bool merge) {
  // The value is stored before the flag that makes it count, so a reader who sees the flag also
  // sees the value.
  mergeExp_.store(merge);
  userSetMerge_.store(true);
}

void VynCrashHandler::setExpMergeStrategy(bool merge) {
  serverMerge_.store(merge);
}

// Once the user has chosen, the server's setting no longer matters: user false and server true
// gives false.
bool VynCrashHandler::isExpMergeUpload() const {
  return userSetMerge_.load() ? mergeExp_.load() : serverMerge_.load();
}

// ---- Last-crash state ----

void VynCrashHandler::persistLastCrashTime(std::int64_t time) {
  // Times below 1 mean that no time is known, and the stored one is left alone.
  if (time < 1) {
    return;
  }
  // Written through at once: on the crash path a queued write would never run before the process ends.
  const auto model = this->model();
  model->setKey(VynModelBase::kLastCrashTimeKey, pal::Value(time));
  model->persistAllKeyNow();
}

// Returns 0 when there is no usable time. After a version change the mark of the older version is
// removed, so its crash is not counted against the new one.
std::int64_t VynCrashHandler::getLastCrashTime() {
  const auto model = this->model();
  if (model->isVersionChanged()) {
    model->unSetKey(VynModelBase::kLastCrashTimeKey);
    return 0;
  }
  const pal::Value value = model->getKey(VynModelBase::kLastCrashTimeKey);
  return value.isNumber() ? value.asInteger().value_or(0) : 0;
}

void VynCrashHandler::persistLastCrashNeedReport(bool needReport) {
  const auto model = this->model();
  model->setKey(VynModelBase::kLastCrashReportedKey, pal::Value(needReport));
  model->persistAllKeyNow();
}

// Writes both crash marks with one persist call, which keeps the work on the crash path small.
// With no valid time and the last-close record switched off, nothing is written.
void VynCrashHandler::persistCrashMarks(std::int64_t time) {
  const bool needReport = enableLastCloseRecord_.load();
  if (time < 1 && !needReport) {
    return;
  }
  const auto model = this->model();
  if (time >= 1) {
    model->setKey(VynModelBase::kLastCrashTimeKey, pal::Value(time));
  }
  if (needReport) {
    model->setKey(VynModelBase::kLastCrashReportedKey, pal::Value(true));
  }
  model->persistAllKeyNow();
}

bool VynCrashHandler::hasLastCrashNeedReport() {
  const auto model = this->model();
  // As with the crash time, a mark left by another app version is removed and not reported.
  if (model->isVersionChanged()) {
    model->unSetKey(VynModelBase::kLastCrashReportedKey);
    return false;
  }
  const pal::Value value = model->getKey(VynModelBase::kLastCrashReportedKey);
  return value.isNumber() && value.boolValue();
}

// The first call reads the stored mark and clears it, so the next launch does not report the same
// crash again; later calls return the remembered answer. Marks written after that first call, such
// as those from recoverMinimalRecords, do not change it in this process.
bool VynCrashHandler::isLastCloseByCrash() {
  if (!lastCrashSynced_.load()) {
    std::lock_guard lock(lastCrashMutex_);
    // Tested again under the lock, because another thread may have finished while this one waited;
    // without it, that thread's clearing would be read as "no crash".
    if (!lastCrashSynced_.load()) {
      const bool crashed = hasLastCrashNeedReport();
      lastCrashed_.store(crashed);
      if (crashed) {
        persistLastCrashNeedReport(false);
      }
      // Raised last, since callers that see it skip the lock and read lastCrashed_ directly.
      lastCrashSynced_.store(true);
    }
  }
  return lastCrashed_.load();
}

pal::Ref<VynExpObj> VynCrashHandler::getCurrExpObj() const {
  std::lock_guard lock(mutex_);
  return currExpObj_;
}

// ---- Save path ----

void VynCrashHandler::crashLogReady(const VynCrashCapture& capture, const char* text, std::size_t length) {
  VynMinimalCrashRecord::shared().write(capture, text, length);
}

void VynCrashHandler::crashHapped(const VynCrashCapture& capture) {
  // The process ends right after: its files need to be whole for the next launch, which the kernel's
  // copies see, and a flush to disk per file would hold the end back (several milliseconds each, far more
  // on a busy disk).
  pal::UnflushedWrites unflushed;
  // Makes up for the flag-only setCrashAccidentHappen, which left the notification and the user
  // default to this path.
  announceCrash();
  const auto& record = VynCrashData::expData();
  VynCrashInfoCollector::fillRecord(capture, *record);
  // The block is marked complete only once the full record is stored; otherwise it stays for the
  // next launch to recover.
  if (crashHapped(record)) {
    VynMinimalCrashRecord::shared().markComplete(capture.crashThread);
  }
}

std::filesystem::path VynCrashHandler::minimalRecordPath() const {
  return store()->folderPath() / VynMinimalCrashRecord::kFileName;
}

// Turns blocks left by an earlier process into stored records and returns how many were saved. It
// uses generateExpUploadObj directly and not saveCrashData, so filters, user callback and
// listeners do not run for a past crash.
std::size_t VynCrashHandler::recoverMinimalRecords() {
  const std::filesystem::path path = minimalRecordPath();
  // The store's records are loaded first: a record saved into a store not yet loaded would be dropped
  // from its index when the store later loads the index from its file.
  store()->loadAllDatas();
  std::size_t stored = 0;
  for (const VynMinimalCrashRecord::Pending& block : VynMinimalCrashRecord::readPending(path)) {
    auto record = std::make_shared<VynCrashData>();
    record->time = block.time;
    record->type = block.type;
    record->error = block.error;
    record->address = block.address;
    record->handler = std::string("Signal Handler");
    record->crashThread = block.thread;
    record->crashlog = block.log;
    // The crashed thread's lines of the log stand for its frames (the addresses of a past process cannot
    // be looked up again).
    auto thread = std::make_shared<VynThreadInfo>();
    thread->isCrashThread = true;
    // Stays at -1 when the log names no crashed thread.
    thread->threadIndex = -1;
    const std::string crashedLine = "Crashed Thread: ";
    if (auto at = block.log.find(crashedLine); at != std::string::npos) {
      // atoi stops at the first character that is not a digit, so "Crashed Thread: 3  Main" gives
      // 3.
      thread->threadIndex = std::atoi(block.log.c_str() + at + crashedLine.size());
    }
    if (auto at = block.log.find(" Crashed: \n"); at != std::string::npos) {
      // Starts on the line after the heading and takes lines up to the first empty one. From
      // "Thread 3 Crashed: \nf0\nf1\n\nThread 4" it keeps "f0" and "f1".
      std::size_t line = block.log.find('\n', at) + 1;
      while (line < block.log.size() && block.log[line] != '\n') {
        std::size_t end = block.log.find('\n', line);
        if (end == std::string::npos) {
          // A last line without a line break runs to the end of the text, and the next start then
          // lies past it and ends the loop.
          end = block.log.size();
        }
        thread->threadTrace.push_back(block.log.substr(line, end - line));
        line = end + 1;
      }
    }
    record->crashThreadInfo = thread;
    record->allThreadInfos.push_back(thread);
    pal::Ref<VynExpObj> upload = generateExpUploadObj(*record);
    if (persistCrashToFile(upload) && store()->updateOneCrash(upload)) {
      ++stored;
      // Marked only after the record is stored, so a failed recovery leaves the last-crash state
      // alone.
      persistCrashMarks(record->time);
    }
  }
  if (stored > 0) {
    // One write after the loop covers the whole batch. This process goes on running, so the form
    // that forces the write on this thread is not needed here.
    store()->persistAllUserInfoDatas();
    VynLog::plain(
        pal::format("<VYN> Stored %zu crash record(s) left by the last process's crash path", stored));
  }
  // Opened after the old blocks were read from the same path. A failure is only logged, and the
  // installation goes on.
  if (!VynMinimalCrashRecord::shared().open(path)) {
    VynLog::warn(pal::format("cannot open the minimal crash record %s", path.c_str()));
  }
  return stored;
}

bool VynCrashHandler::crashHapped(const std::shared_ptr<VynCrashData>& record) {
  const pal::Ref<VynExpObj> saved = saveCrashData(record);
  if (saved) {
    // Listeners hear only of crashes that reached the store, and with merging they get the merged
    // record.
    for (const auto& listener : listeners()) {
      listener->onCrashHappened(saved);
    }
  }
  // Written on this thread: a write queued now would never run once the process ends.
  store()->persistAllUserInfoDatasNow();
  return saved != nullptr;
}

// Matches fragments anywhere inside the module names of the crash stack. A non-empty include list
// needs at least one match, and an exclude match then rejects even so: names "AppCore" and
// "libFoo" with include "Core" and exclude "Foo" give false. An empty fragment is found in every
// name.
bool VynCrashHandler::passesFilters(const VynCrashData& record) const {
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  {
    // The lists are copied so that searching and logging run without the lock.
    std::lock_guard lock(mutex_);
    include = includeShortNames_;
    exclude = excludeShortNames_;
  }
  const std::vector<std::string>& names = record.crashStackShortNames;
  if (names.empty()) {
    return true;  // the filters need collected module names to apply
  }
  if (!include.empty()) {
    bool matched = false;
    for (const std::string& fragment : include) {
      for (const std::string& name : names) {
        if (name.find(fragment) != std::string::npos) {
          VynLog::info(
              pal::format("crash stack contains include shortname %s, will log crash", name.c_str()));
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      return false;
    }
  }
  for (const std::string& fragment : exclude) {
    for (const std::string& name : names) {
      if (name.find(fragment) != std::string::npos) {
        VynLog::warn(
            pal::format("crash stack contains exclude shortname %s, will not log crash", name.c_str()));
        return false;
      }
    }
  }
  return true;
}

// Returns the stored record, or null when there is no typed record, a filter rejects it or saving
// fails. Null as argument means the shared crash record.
pal::Ref<VynExpObj> VynCrashHandler::saveCrashData(const std::shared_ptr<VynCrashData>& given) {
  const std::shared_ptr<VynCrashData> record = given ? given : VynCrashData::expData();
  if (!record || !record->type) {
    return nullptr;
  }
  VynLog::info("Save crash data.");
  // Written before the filters run, so a crash they reject still counts as the last crash.
  persistCrashMarks(record->time);
  if (!passesFilters(*record)) {
    return nullptr;
  }
  // The user callback runs for real crashes, not customized ones. It comes before the attached log
  // and the user maps are read, so what it sets there still gets into this record.
  if (!record->isCustomizedException()) {
    const UserCrashHandlerCallback callback = userCallback_.load();
    VynLog::plain(
        pal::format("<VYN> Call user crash handler callback: %p", reinterpret_cast<void*>(callback)));
    if (callback != nullptr) {
      callback();
    }
  }
  pal::Ref<VynExpObj> upload = generateExpUploadObj(*record);
  {
    std::lock_guard lock(mutex_);
    // Published before its maps are filled in. If the crash is merged, this stays the new object,
    // while the stored record is a different one.
    currExpObj_ = upload;
  }

  pal::Dictionary userMap;
  // A writer stopped by the crash may hold the map: the crash path takes nothing rather than wait.
  if (const auto maps = record->tryUserMaps()) {
    for (const auto& [key, value] : *maps) {
      userMap.emplace(key, pal::Value(value));
    }
  }
  upload->setUserMap(std::move(userMap));

  // Later sources overwrite earlier ones for the same key: generated values, attached log, scene
  // values, model extras, then component infos. A key in both the scene values and the extras ends
  // up with the one from the extras.
  std::map<std::string, std::string> values =
      upload->valueMap().value_or(std::map<std::string, std::string>{});
  if (const auto log = attachLog()) {
    values["attachDatas"] = firstCharacters(*log, kMaxAttachLogLength);
  }
  for (const auto& [key, value] : record->allSceneValues()) {
    values[key] = value;
  }
  const auto model = this->model();
  for (const auto& [key, value] : model->extras()) {
    values[key] = value;
  }
  const std::string components = model->componentInfos();
  if (!components.empty()) {
    values["C04_SDK_INFO"] = components;
  }
  upload->setValueMap(std::move(values));

  const bool persisted = persistCrashToFile(upload);
  // Skipped when the record could not be saved, which makes the result a failure.
  const bool updated = persisted && store()->updateOneCrash(upload);
  VynLog::info(pal::format("Save crash data %s", updated ? "SUCCESS" : "FAIL"));
  // A record that did not reach the disk is not reported as saved.
  return updated ? upload : nullptr;
}

// Builds the upload object from the crash record and the environment model without storing it.
// Both the crash path and the recovery at launch use it, so it has to cope with a record in which
// most fields are absent.
pal::Ref<VynExpObj> VynCrashHandler::generateExpUploadObj(const VynCrashData& record) {
  VynLog::info("Generate crash object to upload");
  const auto model = this->model();
  pal::Ref<VynExpObj> upload = VynExpObj::make();
  upload->setTime(record.time);
  const std::int64_t delta = model->serverTimeDelta();
  // Moves the local time to the server's clock with the offset that VynNetRequest stored: time
  // 1000000 with offset 5000 gives 1005000. The plain local time is kept beside it.
  upload->setCashTime(delta != 0 ? record.time + delta : record.time);
  upload->setCrashType(record.customizedCrashType.value_or("100"));
  upload->setExceptionType(record.type);
  upload->setExcepitonAddress(record.address);

  // The ocThreadInfo stack is preferred to the crashed thread's; "err" is used when neither was
  // collected.
  std::string threadIdentity = "err";
  if (record.ocThreadInfo) {
    threadIdentity = record.ocThreadInfo->getCurrThreadUUID();
  } else if (record.crashThreadInfo) {
    threadIdentity = record.crashThreadInfo->getCurrThreadUUID();
  }
  // Crashes with the same app, version, type and thread identity get the same hash, which
  // persistCrashToFile uses to find a record to merge into. Time is left out on purpose of that
  // match; changing the ingredients would keep new crashes from matching stored ones.
  upload->setHash(
      VynEncryptUtil::MD5(model->appId() + model->appVersion() + record.type.value_or("") + threadIdentity));
  // Identifies this one report, unlike the hash, which repeated crashes share.
  upload->setExpUid(VynDeviceUtil::generateUUID());
  if (record.crashThreadInfo) {
    upload->setThreadName(pal::format("%d", record.crashThreadInfo->threadIndex));
  }
  upload->setCallStack(record.crashStack());
  upload->setCausedBy(record.error.value_or("nil"));

  auto appInfo = std::make_shared<VynAppInfo>();
  const std::string processName = model->processName();
  // For the name, UUID, architecture and base address the model's value wins, and the record's is
  // used when the model has none.
  appInfo->setProcessName(processName.empty() ? record.processName : std::optional<std::string>(processName));
  const std::string uuid = model->executableUUID();
  appInfo->setProcessUUID(uuid.empty() ? record.processUUID : std::optional<std::string>(uuid));
  const std::string arch = model->executableArch();
  appInfo->setCpuArchVersion(arch.empty() ? record.processArch : std::optional<std::string>(arch));
  const std::string base = model->executableBaseAddress();
  appInfo->setProcessBaseAddr(base.empty() ? record.processAddr : std::optional<std::string>(base));
  appInfo->setVersion(model->appVersion());
  upload->setAppInfo(appInfo);
  upload->setAllStacks(std::map<std::string, std::string>{});

  auto session = std::make_shared<VynAppSession>();
  session->setSessionId(model->sessionId());
  // An absent result is turned into an empty list, so a crash report can be built without the
  // events.
  session->setEvents(record.trySessionEvents().value_or(std::vector<std::string>{}));
  upload->setSessionInfo(session);

  if (!record.crashBinInfos.empty()) {
    std::vector<pal::Ref<VynAppInfo>> images;
    for (const CrashBinInfo& bin : record.crashBinInfos) {
      auto image = std::make_shared<VynAppInfo>();
      image->setProcessName(bin.processName);
      image->setProcessUUID(bin.processUUID);
      image->setCpuArchVersion(bin.processArch);
      image->setProcessBaseAddr(bin.processAddr);
      images.push_back(std::move(image));
    }
    upload->setAppInfoList(std::move(images));
  }

  std::map<std::string, std::string> values;
  values["A1"] = pal::format("%lli", static_cast<long long>(model->memSize()));
  values["A2"] = pal::format("%lli", static_cast<long long>(model->diskSize()));
  // Sent even when empty: the service reads an empty text as "none" (this system has no such identifier).
  values["A4"] = model->idfv();
  values["A5"] = model->cpuArch();
  // %f writes six decimals, so 12.5 is sent as "12.500000".
  values["A9"] = pal::format("%f", VynDeviceUtil::getFreeMemory());
  values["A10"] = pal::format("%f", VynDeviceUtil::getFreeSDCard());
  values["A11"] = pal::format("%f", VynDeviceUtil::getFreeSpace());
  values["A13"] = VynDeviceUtil::isReet() ? "true" : "false";
  values["A17"] = model->country();
  values["A18"] = pal::format("%lli", static_cast<long long>(model->startTime()));
  values["A19"] = pal::format("%lli", static_cast<long long>(model->resumeTime()));
  values["A20"] = pal::format("%lli", static_cast<long long>(model->backGroundTime()));
  values["A23"] = model->appVersion();
  values["A24"] = model->osVer();
  values["A31"] = pal::format("%li", static_cast<long>(model->parentProcId()));
  values["A32"] = model->parentProcName();
  values["A33"] = pal::format("%li", static_cast<long>(model->processId()));
  values["A34"] = processName;
  if (record.registerDatas) {
    values["A35"] = *record.registerDatas;
  }
  const std::int64_t resume = model->resumeTime();
  const std::int64_t background = model->backGroundTime();
  // Tells whether the app was in the background. Resumed at 2000 after leaving at 1000 gives
  // "false"; left at 2000 after resuming at 1000 gives "true"; with both at 0 it has not left the
  // foreground, so "false".
  if (resume > background && resume > 0) {
    values["A36"] = "false";
  } else {
    values["A36"] = background != 0 ? "true" : "false";
  }
  values["F01"] = VynBundleUtil::isTheAppStoreEnvironment() ? "1" : "0";
  if (const auto identity = model->pIdentity()) {
    values["productIdentify"] = *identity;
  }
  values["norbi"] = model->norbi();
  upload->setValueMap(std::move(values));
  upload->setUserId(model->userid());
  upload->setDeviceId(model->openudid());
  upload->setGatewayIp(model->gatewayIP());

  std::vector<pal::Ref<VynExpAttachment>> attachments;
  if (record.crashlog) {
    auto log = std::make_shared<VynExpAttachment>();
    log->setType(kAttachmentType);
    log->setFileName(std::string(kCrashLogFileName));
    log->setData(bytesOf(*record.crashlog));
    attachments.push_back(std::move(log));
  }
  // The list is set even when there is no log, so readers find an empty list rather than an absent
  // one.
  upload->setAttachmentList(std::move(attachments));
  return upload;
}

// Saves the record as new, or merges it into a stored one with the same hash when merging is on.
// After a merge the caller's reference points to the stored record, so what the caller does next
// applies to that one.
bool VynCrashHandler::persistCrashToFile(pal::Ref<VynExpObj>& record) {
  const auto store = this->store();
  if (!isExpMergeUpload()) {
    return store->saveOneCrash(record);
  }
  pal::Ref<VynExpObj> stored = store->getCrashWithMd5(record->hash().value_or(""));
  if (!stored) {
    return store->saveOneCrash(record);
  }
  // The merged record takes over the newest report's id but keeps its own time; later times go
  // into the attachment.
  stored->setExpUid(record->expUid());
  const std::string time = pal::format("%lli", static_cast<long long>(record->cashTime()));
  std::vector<pal::Ref<VynExpAttachment>> attachments =
      stored->attachmentList().value_or(std::vector<pal::Ref<VynExpAttachment>>{});
  pal::Ref<VynExpAttachment> times;
  for (const auto& attachment : attachments) {
    if (attachment && attachment->fileName() == std::optional<std::string>(kCrashTimesFileName)) {
      times = attachment;
      break;
    }
  }
  if (times) {
    const pal::Bytes old = times->data().value_or(pal::Bytes{});
    // Times are joined with semicolons. Crashes at 1000, 2000 and 3000 leave 1000 in the record
    // itself and "2000", then "2000;3000", in the attachment.
    times->setData(bytesOf(std::string(old.begin(), old.end()) + ";" + time));
    VynLog::info("udpate creash times attch ");
  } else {
    auto created = std::make_shared<VynExpAttachment>();
    created->setFileName(std::string(kCrashTimesFileName));
    created->setType(kAttachmentType);
    created->setData(bytesOf(time));
    attachments.push_back(std::move(created));
    VynLog::info("create creash times attch ");
  }
  // The list above is a copy, so a newly created attachment reaches the record only through this
  // call.
  stored->setAttachmentList(attachments);
  const auto type = record->crashType();
  // The merged type depends on the incoming crash: "104" and "204" give "204", and others, such as
  // "100", give "200".
  stored->setCrashType(std::string(
      type == std::optional<std::string>("104") || type == std::optional<std::string>("204") ? "204"
                                                                                             : "200"));
  stored->setDcount(stored->dcount() + 1);
  record = stored;
  VynLog::info(pal::format("merge save one crash with %d attaches ", static_cast<int>(attachments.size())));
  return store->updateOneCrash(record);
}

// The first argument is not used. At most 128 frames are taken, and frame 0 is this function
// itself, so skip drops the innermost ones: 10 frames with skip 2 give frames 2 to 9. A skip at or
// beyond the count gives an empty list.
std::vector<std::string> VynCrashHandler::backtrace(std::uint64_t, std::uint64_t skip) {
  void* addresses[128];
  const int count = ::backtrace(addresses, 128);
  std::vector<std::string> lines;
  char** symbols = backtrace_symbols(addresses, count);
  if (symbols == nullptr) {
    return lines;
  }
  for (int i = static_cast<int>(skip); i < count; ++i) {
    if (symbols[i] != nullptr && symbols[i][0] != '\0') {
      lines.emplace_back(symbols[i]);
    }
  }
  // backtrace_symbols returns one allocated block that holds the strings too, so only the outer
  // pointer is freed, after the lines were copied.
  std::free(symbols);
  return lines;
}

// ---- Properties ----

std::optional<std::string> VynCrashHandler::attachLog() const {
  // Copied under the lock, so the text stays valid for saveCrashData even if another thread
  // replaces it meanwhile.
  std::lock_guard lock(mutex_);
  return attachLog_;
}

void VynCrashHandler::setAttachLog(std::optional<std::string> log) {
  std::lock_guard lock(mutex_);
  attachLog_ = std::move(log);
}

std::vector<std::string> VynCrashHandler::excludeShortNames() const {
  std::lock_guard lock(mutex_);
  return excludeShortNames_;
}

void VynCrashHandler::setExcludeShortNames(std::vector<std::string> names) {
  // Replaces the whole list; an empty one switches this filter off. A crash already past
  // passesFilters is not affected.
  std::lock_guard lock(mutex_);
  excludeShortNames_ = std::move(names);
}

std::vector<std::string> VynCrashHandler::includeShortNames() const {
  std::lock_guard lock(mutex_);
  return includeShortNames_;
}

void VynCrashHandler::setIncludeShortNames(std::vector<std::string> names) {
  // An empty list lets crashes from all modules through, subject to the exclude list.
  std::lock_guard lock(mutex_);
  includeShortNames_ = std::move(names);
}
