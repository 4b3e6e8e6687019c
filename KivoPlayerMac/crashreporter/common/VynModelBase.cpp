/*
 * Creating a model gathers the fixed facts once, then reads the stored application id and strategy
 * status, which loads the property list into memory. Later reads and changes of stored keys work
 * on that in-memory dictionary; a save copies it whole to StoreWriter, and a serial queue or the
 * calling thread writes it out. The model's mutex is recursive because methods that hold it, such
 * as setAppId and checkVer, call store methods that lock it again. Where both locks are needed,
 * the model's is taken before the writer's.
 */
#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

// Seconds between 1970-01-01 and 2001-01-01 00:00:00 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

// Counts Unicode code points, not bytes, so the limits on extra values treat accented text fairly:
// a precomposed "é" takes two bytes in UTF-8 but counts as one.
std::size_t characterCount(const std::string& text) {
  return pal::utf32FromUtf8(text).size();
}

std::string numberText(const pal::Value& value) {
  switch (value.kind()) {
    case pal::Value::Kind::String:
      return *value.asString();
    case pal::Value::Kind::Bool:
      return value.boolValue() ? "1" : "0";
    case pal::Value::Kind::Integer:
      return std::to_string(value.intValue());
    case pal::Value::Kind::Double:
      // %g keeps six significant digits and drops trailing zeros: 1.50 gives "1.5" and 1234567.0
      // gives "1.23457e+06".
      return pal::format("%g", value.doubleValue());
    default:
      return value.description();
  }
}

}  // namespace

// Saves of the whole store: each save hands over its snapshot, and a write always writes the newest
// snapshot handed over, so an older snapshot can never overwrite a newer one.
struct VynModelBase::StoreWriter {
  std::mutex mutex;  // guards the fields and serialises the file writes
  pal::Dictionary pending;
  std::filesystem::path pendingPath;
  // Counts the snapshots handed over; flush compares it with writtenGeneration to see whether a
  // newer one is waiting.
  std::uint64_t pendingGeneration = 0;
  std::uint64_t writtenGeneration = 0;

  // Replaces a snapshot that is still waiting, together with its path, so intermediate states may
  // never reach the disk.
  void submit(pal::Dictionary snapshot, std::filesystem::path path) {
    std::lock_guard lock(mutex);
    pending = std::move(snapshot);
    pendingPath = std::move(path);
    ++pendingGeneration;
  }

  // Several queued flushes collapse into one write. If three snapshots arrive before the first
  // flush runs, pendingGeneration is 3; that flush takes the third snapshot and sets
  // writtenGeneration to 3, and the other two find the numbers equal and return true without
  // touching the file.
  bool flush() {
    std::lock_guard lock(mutex);
    if (writtenGeneration == pendingGeneration) {
      return true;
    }
    writtenGeneration = pendingGeneration;
    pal::Ref<pal::Error> error;
    if (!pal::PropertyList::writeFile(pendingPath, pal::Value(pending), pal::PropertyListFormat::Xml,
                                      &error)) {
      VynLog::error(pal::format("save key-value store failed: %s",
                                error ? error->localizedDescription().c_str() : "unknown error"));
      return false;
    }
    return true;
  }
};

pal::Ref<VynModelBase> VynModelBase::getDefualtAnaModel() {
  // The static initialiser runs once even when threads race here, so just one model is installed
  // as the shared header environment. Models made directly through create are not installed.
  static const pal::Ref<VynModelBase> model = [] {
    auto created = create();
    VynHeaderEnvironment::setShared(created);
    return created;
  }();
  return model;
}

pal::Ref<VynModelBase> VynModelBase::create(std::optional<std::filesystem::path> storeDirectory) {
  // The object must be owned by a shared pointer before it is handed out, and setUp completes
  // before any caller sees it. That is why facts assigned only in setUp, such as sessionId_ and
  // hardwareModel_, are later read without the lock.
  auto model = std::make_shared<VynModelBase>(PrivateTag());
  model->setUp(std::move(storeDirectory));
  return model;
}

VynModelBase::VynModelBase(PrivateTag)
    : writer_(std::make_shared<StoreWriter>()),
      storeQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.vyn.store")) {}

void VynModelBase::setUp(std::optional<std::filesystem::path> storeDirectory) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Milliseconds, but cut to whole seconds first: 1700000000.9 s becomes 1700000000000.
  startTime_ = std::chrono::duration_cast<std::chrono::seconds>(now).count() * 1000;
  bundleId_ = VynBundleUtil::getBundleId().value_or(std::string());
  appVersion_ = appVersionText(VynBundleUtil::getBundleShortVer(), VynBundleUtil::getBundleVersion());
  const double seconds = std::chrono::duration<double>(now).count();
  // The session id is the start time in seconds since 2001, rounded to a whole number:
  // 1700000000.4 gives "721692800". Two models made within the same second can get the same id.
  sessionId_ = pal::format("%.0f", seconds - kSecondsFrom1970To2001);
  pIdentity_ = VynBundleUtil::getKBTCIBuildUUID();
  hardwareModel_ = VynDeviceUtil::model();
  osVerFloat_ = VynDeviceUtil::getOSVerFloat();
  osVer_ = "Linux " + VynDeviceUtil::getOSVersion();
  storeFolder_ = std::move(storeDirectory);
  // The first store read happens here, so bundleId_ and storeFolder_ must already be set: they
  // decide which file is loaded. appId_ is still unset at this point, so restoring the stored id
  // does not mark the version as changed.
  setAppId(getStringKey(kAppIdKey));
  applyStrategyStatus(getStringKey(kStrategyStatusKey));
  isReet_ = VynDeviceUtil::isReet();
}

std::string VynModelBase::appVersionText(const std::optional<std::string>& shortVersion,
                                         const std::optional<std::string>& build) {
  const bool hasShort = shortVersion && !shortVersion->empty();
  const bool hasBuild = build && !build->empty();
  if (hasShort && hasBuild) {
    return *shortVersion + "(" + *build + ")";
  }
  if (hasShort) {
    return *shortVersion;
  }
  return hasBuild ? *build : std::string();
}

std::string VynModelBase::componentInfosFrom(const pal::UserDefaults& defaults) {
  const auto infos = defaults.dictionaryForKey(kComponentInfosDefaultsKey);
  std::string text;
  if (!infos) {
    return text;
  }
  for (const auto& [key, value] : *infos) {
    // Each entry ends with a space, including the last, so a non-empty result has a trailing
    // blank.
    text += "[" + key + "," + numberText(value) + "] ";
  }
  return text;
}

// Cuts the encoding and modifier first, then splits at the first underscore: "pt_BR.UTF-8" becomes
// "pt_BR" and gives {"BR", "pt"}. A name without an underscore, such as "en", is taken as a
// language with an empty country.
std::pair<std::string, std::string> VynModelBase::countryAndLanguageOf(const std::string& locale) {
  std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") {
    return {};
  }
  const auto underscore = name.find('_');
  if (underscore == std::string::npos) {
    return {std::string(), name};
  }
  return {name.substr(underscore + 1), name.substr(0, underscore)};
}

// Identity and version.

std::string VynModelBase::appId() const {
  std::lock_guard lock(mutex_);
  return appId_.value_or(std::string());
}

void VynModelBase::setAppId(std::optional<std::string> appId) {
  std::lock_guard lock(mutex_);
  // Replacing one non-empty id with a different one, or with nothing, counts as a version change;
  // setting the first id does not.
  if (appId_ && !appId_->empty() && appId_ != appId) {
    versionChanged_.store(true);
  }
  // Passing nothing clears the id in memory but leaves the stored one, which the next model will
  // read back.
  if (appId) {
    persistKey(kAppIdKey, *appId);
  }
  appId_ = std::move(appId);
}

// Compares the version saved by an earlier run with the current one. On a first run nothing is
// stored, so that also counts as a change. The new version is then saved, so a later call with the
// same appVersion_ returns early; versionChanged_ stays true for the rest of the process.
void VynModelBase::checkVer() {
  std::lock_guard lock(mutex_);
  if (!localVer_) {
    localVer_ = getVersionHash();
  }
  if (localVer_ && *localVer_ == appVersion_) {
    return;
  }
  versionChanged_.store(true);
  VynLog::warn(pal::format("local version %s change to the new version %s",
                           localVer_ ? localVer_->c_str() : "(null)", appVersion_.c_str()));
  saveVersionHash(appVersion_);
  localVer_ = getVersionHash();
}

std::optional<std::string> VynModelBase::strategyStatus() const {
  std::lock_guard lock(mutex_);
  return strategyStatus_;
}

void VynModelBase::setStrategyStatus(const std::string& status) {
  applyStrategyStatus(status);
}

// The empty case comes from setUp, when the store holds no text under the key. Removing the key
// changes memory only and schedules no save.
void VynModelBase::applyStrategyStatus(std::optional<std::string> status) {
  std::lock_guard lock(mutex_);
  strategyStatus_ = status;
  if (status) {
    persistKey(kStrategyStatusKey, *status);
  } else {
    unSetKey(kStrategyStatusKey);
  }
}

void VynModelBase::setNorbi(const std::string& norbi) {
  std::lock_guard lock(mutex_);
  // norbi_ is unset until the first read or set, so a first call goes on to save even a value the
  // store already holds.
  if (norbi_ && *norbi_ == norbi) {
    return;
  }
  norbi_ = norbi;
  persistKey(kNorbiKey, norbi);
  VynBundleUtil::saveNorbi(norbi);
}

// Header facts.

std::string VynModelBase::bundleId() const {
  std::lock_guard lock(mutex_);
  return bundleId_;
}

void VynModelBase::setBundleId(std::string bundleId) {
  std::lock_guard lock(mutex_);
  bundleId_ = std::move(bundleId);
}

std::string VynModelBase::appVersion() const {
  std::lock_guard lock(mutex_);
  return appVersion_;
}

void VynModelBase::setAppVersion(std::string version) {
  std::lock_guard lock(mutex_);
  appVersion_ = std::move(version);
}

std::string VynModelBase::channel() const {
  std::lock_guard lock(mutex_);
  return channel_.value_or(std::string());
}

void VynModelBase::setChannel(std::optional<std::string> channel) {
  std::lock_guard lock(mutex_);
  channel_ = std::move(channel);
}

std::string VynModelBase::sdkVersion() const {
  return sdkVersion_;
}

std::string VynModelBase::hardwareModel() const {
  return hardwareModel_;
}

std::string VynModelBase::osVer() const {
  return osVer_;
}

std::string VynModelBase::userid() const {
  std::lock_guard lock(mutex_);
  return userid_;
}

void VynModelBase::setUserid(std::string userid) {
  std::lock_guard lock(mutex_);
  userid_ = std::move(userid);
}

std::string VynModelBase::openudid() const {
  std::lock_guard lock(mutex_);
  // The lookup runs once. An empty result is kept too, because the optional is then set, and
  // setOpenudid called beforehand prevents the lookup altogether. The lookup receives this model
  // while mutex_ is held, which the recursive mutex allows on the same thread.
  if (!openudid_) {
    openudid_ = VynBundleUtil::getAnaOpenUdid(const_cast<VynModelBase&>(*this)).value_or(std::string());
  }
  return *openudid_;
}

void VynModelBase::setOpenudid(std::string openudid) {
  std::lock_guard lock(mutex_);
  openudid_ = std::move(openudid);
}

std::string VynModelBase::sessionId() const {
  return sessionId_;
}

std::string VynModelBase::norbi() const {
  std::lock_guard lock(mutex_);
  if (!norbi_) {
    norbi_ = VynBundleUtil::getNorbi(*this).value_or(std::string());
  }
  return *norbi_;
}

std::string VynModelBase::idfv() const {
  return std::string();
}

std::string VynModelBase::networkAPN() const {
  return VynInfo::sharedInfo()->networkAPN();
}

std::int64_t VynModelBase::strategyLastUpdateTime() const {
  // The source is copied under the lock and called after its release, so foreign code never runs
  // with mutex_ held and cannot form a lock cycle with its own locks. Without a source the time is
  // 0.
  std::function<std::int64_t()> source;
  {
    std::lock_guard lock(mutex_);
    source = strategyUpdateTimeSource_;
  }
  return source ? source() : 0;
}

void VynModelBase::setStrategyUpdateTimeSource(std::function<std::int64_t()> source) {
  std::lock_guard lock(mutex_);
  strategyUpdateTimeSource_ = std::move(source);
}

std::optional<std::string> VynModelBase::pIdentity() const {
  return pIdentity_;
}

std::string VynModelBase::gatewayIP() const {
  std::lock_guard lock(mutex_);
  return gatewayIP_;
}

void VynModelBase::setGatewayIP(std::string ip) {
  std::lock_guard lock(mutex_);
  gatewayIP_ = std::move(ip);
}

// Facts computed on first read; an empty or zero result is computed again next time.

std::int64_t VynModelBase::processId() const {
  std::lock_guard lock(mutex_);
  if (processId_ == 0) {
    processId_ = VynDeviceUtil::getProcessId();
  }
  return processId_;
}

std::string VynModelBase::processName() const {
  std::lock_guard lock(mutex_);
  if (processName_.empty()) {
    processName_ = VynDeviceUtil::getProcessName();
  }
  return processName_;
}

std::int64_t VynModelBase::parentProcId() const {
  std::lock_guard lock(mutex_);
  if (parentProcId_ == 0) {
    // A negative result is clamped to 0, which also means "not known yet", so the next call asks
    // again.
    parentProcId_ = std::max<std::int64_t>(0, VynDeviceUtil::getParentProcessId());
  }
  return parentProcId_;
}

std::string VynModelBase::parentProcName() const {
  std::lock_guard lock(mutex_);
  if (parentProcName_.empty()) {
    parentProcName_ = VynDeviceUtil::getParentProcessName();
  }
  return parentProcName_;
}

std::string VynModelBase::cpuArch() const {
  std::lock_guard lock(mutex_);
  if (cpuArch_.empty()) {
    cpuArch_ = VynDeviceUtil::getCPUArchName();
  }
  return cpuArch_;
}

std::int64_t VynModelBase::diskSize() const {
  std::lock_guard lock(mutex_);
  if (diskSize_ == 0) {
    diskSize_ = static_cast<std::int64_t>(VynDeviceUtil::getTotalSpace());
  }
  return diskSize_;
}

std::int64_t VynModelBase::memSize() const {
  std::lock_guard lock(mutex_);
  if (memSize_ == 0) {
    memSize_ = VynDeviceUtil::getTotalMemorySize();
  }
  return memSize_;
}

std::string VynModelBase::country() const {
  std::lock_guard lock(mutex_);
  if (country_.empty()) {
    // The first variable that is set and non-empty decides, even when it yields no country: with
    // LC_ALL=C and LANG=pt_BR.UTF-8 the result is empty, because LANG is never reached. language()
    // follows the same order, so both describe the same locale when the variables do not change
    // between the reads.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') {
        country_ = countryAndLanguageOf(value).first;
        break;
      }
    }
  }
  return country_;
}

std::string VynModelBase::language() const {
  std::lock_guard lock(mutex_);
  if (language_.empty()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && *value != '\0') {
        language_ = countryAndLanguageOf(value).second;
        break;
      }
    }
  }
  return language_;
}

std::map<std::string, std::string> VynModelBase::executableInfo() const {
  std::lock_guard lock(mutex_);
  // Unlike the numeric and text facts above, an empty result is kept: a failed lookup stores an
  // empty map and is not repeated. The three accessors below then return empty strings.
  if (!executableInfo_) {
    executableInfo_ = VynDeviceUtil::executableInfo().value_or(std::map<std::string, std::string>());
  }
  return *executableInfo_;
}

std::string VynModelBase::executableUUID() const {
  const auto info = executableInfo();
  const auto found = info.find(VynDeviceUtil::kExecutableUUIDKey);
  return found == info.end() ? std::string() : found->second;
}

std::string VynModelBase::executableArch() const {
  const auto info = executableInfo();
  const auto found = info.find(VynDeviceUtil::kExecutableArchKey);
  return found == info.end() ? std::string() : found->second;
}

std::string VynModelBase::executableBaseAddress() const {
  const auto info = executableInfo();
  const auto found = info.find(VynDeviceUtil::kExecutableBaseAddressKey);
  return found == info.end() ? std::string() : found->second;
}

std::string VynModelBase::componentInfos() const {
  return componentInfosFrom(pal::UserDefaults::standardUserDefaults());
}

// Extra values.

void VynModelBase::addExtraValue(const std::string& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  // Oversized input is dropped whole rather than cut. A key of 128 characters still fits and one
  // of 129 does not; the prefix is not counted. Once 20 entries are held, nothing more is stored
  // until one is removed.
  if (characterCount(key) > kMaxExtraKeyLength || characterCount(value) > kMaxExtraValueLength ||
      extras_.size() >= kMaxExtras) {
    return;
  }
  // The stored key comes out as "C04_SDK_" plus the caller's key, which must match kExtraKeyPrefix
  // for removeExtraValueForKey to find it.
  extras_[pal::format("%sSDK_%s", "C04_", key.c_str())] = value;
}

void VynModelBase::removeExtraValueForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  extras_.erase(kExtraKeyPrefix + key);
}

void VynModelBase::removeAllExtraValues() {
  std::lock_guard lock(mutex_);
  extras_.clear();
}

std::map<std::string, std::string> VynModelBase::extras() const {
  std::lock_guard lock(mutex_);
  return extras_;
}

// The key-value store.

void VynModelBase::resetBundlePath(const std::string& directory) {
  if (directory.empty()) {
    return;
  }
  std::lock_guard lock(mutex_);
  if (!pal::FileUtils::isDirectory(directory)) {
    VynLog::info(pal::format("create dir %s", directory.c_str()));
    std::error_code error;
    // Creates one level only, so the parent must already exist. On failure the previous store path
    // stays in force.
    if (!std::filesystem::create_directory(directory, error)) {
      VynLog::error("error reset bundle path");
      return;
    }
  }
  // When the store is already loaded, this redirects later saves only: the dictionary in memory is
  // kept and a file in the new folder is not read.
  storePath_ = std::filesystem::path(directory) / kStoreFileName;
  VynLog::info(pal::format("reset sdk data path %s", storePath_.c_str()));
}

void VynModelBase::initBundleFile() {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
}

// The caller must hold mutex_. The file is read at most once per model; afterwards the dictionary
// in memory is the authority, and outside edits to the file are not noticed.
void VynModelBase::ensureLoadedLocked() const {
  if (storeLoaded_) {
    return;
  }
  storeLoaded_ = true;
  std::filesystem::path folder;
  if (storeFolder_) {
    folder = *storeFolder_;
  } else {
    folder = std::filesystem::path(pal::StandardFolders::programStateDirectory()) / kStoreFolderName;
    std::error_code ignored;
    // The state folder is often missing on a fresh account.
    std::filesystem::create_directories(folder, ignored);
    // Each bundle id gets its own folder, so applications sharing the state directory keep
    // separate stores. The id is used as it stands at load time; a later setBundleId does not move
    // the store.
    folder /= bundleId_;
  }
  std::error_code ignored;
  // Directory errors are ignored here: if the folder cannot be made, loading ends with an empty
  // dictionary and the failure shows up when a save is attempted.
  std::filesystem::create_directory(folder, ignored);
  if (storePath_.empty()) {
    storePath_ = folder / kStoreFileName;
  }
  const auto stored = pal::PropertyList::readFile(storePath_);
  // A missing file, or one whose root is not a dictionary, starts an empty store; the next save
  // then writes that fresh content in its place.
  if (stored && stored->isDictionary()) {
    vynBundleData_ = *stored->asDictionary();
  } else {
    vynBundleData_.clear();
  }
}

void VynModelBase::persistKey(const std::string& key, const pal::Value& value) {
  if (key.empty() || value.isNull()) {
    return;
  }
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  vynBundleData_.insert_or_assign(key, value);
  scheduleSave();
}

// The change reaches the disk with the next save of any key, since a save writes the whole
// dictionary.
void VynModelBase::setKey(const std::string& key, const pal::Value& value) {
  if (key.empty() || value.isNull()) {
    return;
  }
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  vynBundleData_.insert_or_assign(key, value);
}

void VynModelBase::unSetKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  vynBundleData_.erase(key);
}

void VynModelBase::persistAllKey() {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  scheduleSave();
}

// The model's lock is released before flush, so the file write itself does not run under it. If a
// queued write is in progress, flush waits for the writer's mutex, and if the queue has already
// taken this snapshot it returns true without writing again.
bool VynModelBase::persistAllKeyNow() {
  {
    std::lock_guard lock(mutex_);
    ensureLoadedLocked();
    writer_->submit(vynBundleData_, storePath_);
  }
  return writer_->flush();
}

// The caller must hold mutex_, so that the copied dictionary and its path belong together. The
// block captures the writer, not the model, so a queued save can still finish after the model is
// gone.
void VynModelBase::scheduleSave() {
  writer_->submit(vynBundleData_, storePath_);
  storeQueue_->async([writer = writer_] { writer->flush(); });
}

void VynModelBase::waitForStoreWrites() {
  // The queue is serial, so this empty block runs only after the saves queued before it; saves
  // queued later are not waited for.
  storeQueue_->sync([] {});
}

pal::Value VynModelBase::getKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  ensureLoadedLocked();
  const auto found = vynBundleData_.find(key);
  return found == vynBundleData_.end() ? pal::Value() : found->second;
}

std::optional<std::string> VynModelBase::getStringKey(const std::string& key) const {
  const pal::Value value = getKey(key);
  if (const auto* text = value.asString()) {
    return *text;
  }
  return std::nullopt;
}

std::optional<std::string> VynModelBase::getVersionHash() const {
  return getStringKey(kVersionHashKey);
}

void VynModelBase::saveVersionHash(const std::optional<std::string>& hash) {
  if (hash) {
    persistKey(kVersionHashKey, *hash);
  }
}

std::filesystem::path VynModelBase::storeFilePath() const {
  std::lock_guard lock(mutex_);
  // The default path is chosen during loading, so the store is loaded before the path is returned.
  ensureLoadedLocked();
  return storePath_;
}
