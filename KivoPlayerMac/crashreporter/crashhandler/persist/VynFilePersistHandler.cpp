/*
 * Keeps crash records, launch summaries and the local strategy as files in one folder, and finds
 * crash records through an in-memory index keyed by identity hash. loadAllDatas fills that memory
 * from disk. Saving or updating a record writes its file and then the index on the calling thread,
 * while deletions change the index at once and leave the disk work to a serial queue. One mutex
 * guards the shared state; methods call each other while holding it, so it has to be recursive.
 * Index writes from both routes meet in IndexWriter, which orders them by sequence number.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

namespace {

std::string errorText(const pal::Ref<pal::Error>& error) {
  return error ? error->localizedDescription() : std::string("unknown error");
}

// A text shorter than the prefix simply compares unequal, so no length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// An existing folder is not an error here. A real failure is not reported and shows up when a
// later write into the folder fails.
void makeFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  // The state folder is often missing on a fresh account.
  std::filesystem::create_directories(folder, ignored);
}

}  // namespace

// The index file is written both on the calling thread (save and update) and from queued tasks (after
// deletions). Each write carries the sequence number of the snapshot it holds, and a write older than the
// one already on disk is dropped, so the newest index always wins.
struct VynFilePersistHandler::IndexWriter {
  std::mutex mutex;
  std::uint64_t lastWritten = 0;

  bool write(const std::filesystem::path& path, std::uint64_t sequence, const pal::Bytes& bytes) {
    std::lock_guard lock(mutex);
    // Suppose a deletion queues snapshot 4 and a save then writes snapshot 5 directly. When the
    // queued task runs, 4 <= 5 holds and it leaves the file alone. That counts as success, because
    // the disk already holds newer content.
    if (sequence <= lastWritten) {
      return true;
    }
    if (!pal::FileUtils::writeFileAtomically(path, bytes)) {
      return false;
    }
    // Advanced after a successful write only: if snapshot 7 fails, a waiting snapshot 6 may still
    // reach the disk.
    lastWritten = sequence;
    return true;
  }
};

// Makes the handler once and creates the parent folder before the constructor adds the one named
// after the bundle. No stored data is read here; loadAllDatas has to be called for that.
pal::Ref<VynFilePersistHandler> VynFilePersistHandler::sharedInstance() {
  static const pal::Ref<VynFilePersistHandler> shared = [] {
    auto model = VynModelBase::getDefualtAnaModel();
    const auto root =
        std::filesystem::path(pal::StandardFolders::programStateDirectory()) / VynModelBase::kStoreFolderName;
    makeFolder(root);
    Hooks hooks;
    hooks.isVersionChanged = [model] { return model->isVersionChanged(); };
    return create(root / model->bundleId(), std::move(hooks));
  }();
  return shared;
}

// The handler must be owned by a shared reference, because deleteCommonStrategy passes one to its
// queued task.
pal::Ref<VynFilePersistHandler> VynFilePersistHandler::create(std::filesystem::path folder, Hooks hooks) {
  return std::make_shared<VynFilePersistHandler>(PrivateTag{}, std::move(folder), std::move(hooks));
}

VynFilePersistHandler::VynFilePersistHandler(PrivateTag, std::filesystem::path folder, Hooks hooks)
    : hooks_(std::move(hooks)),
      indexWriter_(std::make_shared<IndexWriter>()),
      fileQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.vyn.persist")) {
  makeFolder(folder);
  setPathsLocked(folder);
}

// The paths change together under mutex_, except in the constructor, where no other thread can see
// the object yet. Tasks already queued with a copied path keep using the old one.
void VynFilePersistHandler::setPathsLocked(const std::filesystem::path& folder) {
  folderPath_ = folder;
  crashMetaFile_ = folder / kCrashMetaFileName;
  userinfoFile_ = folder / kUserInfoFileName;
  cmmstrategyFile_ = folder / kStrategyFileName;
}

std::filesystem::path VynFilePersistHandler::folderPath() const {
  Lock lock(mutex_);
  return folderPath_;
}

// Switches the paths only: existing files are not moved and entries in memory are not reloaded, so
// it belongs before loadAllDatas. A null or empty path, or a folder that cannot be made, leaves
// the old paths in force.
bool VynFilePersistHandler::changeDbPath(const std::optional<std::filesystem::path>& path) {
  if (!path || path->empty()) {
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(*path, ec)) {
    VynLog::info(pal::format("create dir %s", path->c_str()));
    // Creates a single level, so the parent folder must already exist.
    if (!std::filesystem::create_directory(*path, ec)) {
      VynLog::error("error reset db path");
      return false;
    }
  }
  if (!std::filesystem::is_directory(*path, ec)) {
    return false;
  }
  Lock lock(mutex_);
  setPathsLocked(*path);
  VynLog::info(pal::format("**reset default crash data path %s ", path->c_str()));
  return true;
}

// The result is compared directly with the time of index entries, so a hook must answer in the
// same unit.
std::int64_t VynFilePersistHandler::todayStart() const {
  return hooks_.todayStart ? hooks_.todayStart() : VynDeviceUtil::getTimeOfTodayStart();
}

// ---- Loading and strategy ----------------------------------------------------------------------------

void VynFilePersistHandler::loadAllDatas() {
  // The check without the lock makes repeated calls cheap. The second check, under the lock, stops
  // two threads from both loading, which would append every summary twice.
  if (dataLoaded_.load()) {
    return;
  }
  Lock lock(mutex_);
  if (dataLoaded_.load()) {
    return;
  }
  // After a version change nothing is read from disk: the summary file and the crash files are
  // queued for removal and loading counts as done.
  if (hooks_.isVersionChanged && hooks_.isVersionChanged()) {
    VynLog::info("clean old version userinfo and crashes");
    if (pal::FileUtils::fileExists(userinfoFile_)) {
      fileQueue_->async([path = userinfoFile_] {
        pal::Ref<pal::Error> error;
        if (!pal::FileUtils::removeItem(path, &error)) {
          VynLog::error(pal::format("clean old version userinfo file failed %s", errorText(error).c_str()));
        }
      });
    }
    deleteAllCrashes();
    dataLoaded_.store(true);
    return;
  }

  if (auto summaries = pal::PropertyList::readFile(userinfoFile_)) {
    if (const auto* array = summaries->asArray()) {
      for (const auto& element : *array) {
        auto summary = std::make_shared<VynSummaryInfo>();
        // A summary that does not decode keeps its place, with default fields.
        summary->setEncodeData(element.asBytes() ? *element.asBytes() : pal::Bytes{});
        allUserInfos_.push_back(std::move(summary));
      }
    }
  }

  const auto index = pal::PropertyList::readFile(crashMetaFile_);
  const auto* entries = index ? index->asDictionary() : nullptr;
  // With no readable index, as on a first launch, the handler starts without known records.
  // Loading is still marked as done, so later calls do not try again.
  if (entries == nullptr) {
    dataLoaded_.store(true);
    return;
  }
  bool renamed = false;
  for (const auto& [key, value] : *entries) {
    const auto* bytes = value.asBytes();
    if (bytes == nullptr) {
      continue;
    }
    auto meta = std::make_shared<VynCrashMetaData>();
    // An entry that does not decode, or whose file name would leave the folder, names no record here.
    if (!meta->setEncodeData(*bytes) || (meta->file() && !isSafeFileName(*meta->file()))) {
      continue;
    }
    if (meta->file()) {
      // A name stored with a leading dot is corrected in the index entry only; the file itself is
      // not renamed.
      if (auto current = currentCrashFileName(*meta->file()); current != *meta->file()) {
        meta->setFile(std::move(current));
        renamed = true;
      }
    }
    allCrashMetas_[key] = std::move(meta);
  }
  // One index write covers all corrected names. It is queued after the loop, so that its snapshot
  // holds every entry.
  if (renamed) {
    scheduleIndexWriteLocked();
  }
  // Set last, because a thread that passes the unlocked check at the top must find the data
  // complete.
  dataLoaded_.store(true);
}

void VynFilePersistHandler::loadStrategys() {
  Lock lock(mutex_);
  if (strategyLoaded_) {
    return;
  }
  strategyLoaded_ = true;
  // Defaults go in before the file is looked at, so every way out of this method leaves a usable
  // strategy. A missing file or a changed version ends with these defaults.
  commonStrategyData_ = std::make_shared<VynLocalStrategy>();
  const bool versionChanged = hooks_.isVersionChanged && hooks_.isVersionChanged();
  const auto data = pal::FileUtils::readFile(cmmstrategyFile_);
  if (!data || versionChanged) {
    return;
  }
  auto stored = std::make_shared<VynLocalStrategy>();
  if (stored->setEncodeData(*data)) {
    commonStrategyData_ = std::move(stored);
    VynLog::info(pal::format("Load local strategy: %s", commonStrategyData_->description().c_str()));
  } else {
    // A damaged file leaves the defaults in place, not a half-restored strategy.
    VynLog::error("Failed to load local strategy.");
  }
}

pal::Ref<VynLocalStrategy> VynFilePersistHandler::loadCommonStrategyFile() {
  Lock lock(mutex_);
  loadStrategys();
  return commonStrategyData_;
}

void VynFilePersistHandler::saveCommonStrategy(const pal::Ref<VynLocalStrategy>& strategy) {
  if (!strategy) {
    return;
  }
  Lock lock(mutex_);
  commonStrategyData_ = strategy;
  // The saved strategy is the current one: a first load must not replace it with an older file.
  strategyLoaded_ = true;
  pal::Bytes data;
  try {
    // Encoding happens here rather than in the queued task, so the file gets the strategy as it is
    // now, even if the object changes later.
    data = strategy->encodeData();
  } catch (const std::exception&) {
    VynLog::warn("fail to encode common strategy");
    return;
  }
  fileQueue_->async([path = cmmstrategyFile_, data = std::move(data)] {
    if (pal::FileUtils::writeFileAtomically(path, data)) {
      VynLog::info("saved common strategy ");
    } else {
      VynLog::warn("fail to save common strategy");
    }
  });
}

void VynFilePersistHandler::deleteCommonStrategy() {
  auto self = sharedFrom<VynFilePersistHandler>();
  // Running on the queue places the removal after any save queued earlier, which would otherwise
  // bring the file back. The captured reference keeps the handler alive until then.
  fileQueue_->async([self] {
    Lock lock(self->mutex_);
    // The flag must be cleared before loadStrategys, which would otherwise return early. With the
    // file gone, that call puts the defaults back.
    self->strategyLoaded_ = false;
    pal::FileUtils::removeItem(self->cmmstrategyFile_);
    self->loadStrategys();
  });
}

// ---- Crash records -----------------------------------------------------------------------------------

std::string VynFilePersistHandler::crashFileNameFor(std::int64_t cashTime) {
  // The division drops the last three digits: 1700000000250 and 1700000000900 both become
  // 1700000000 and so give the same name.
  return std::string(kCrashFilePrefix) + VynDeviceUtil::getFullTimeFileStrBy(cashTime / 1000) +
         kCrashFileSuffix;
}

std::string VynFilePersistHandler::currentCrashFileName(const std::string& indexedName) {
  return startsWith(indexedName, std::string(".") + kCrashFilePrefix) ? indexedName.substr(1) : indexedName;
}

// The name is joined to the store's folder. A slash or \"..\" could lead out of it, and a NUL
// would cut the name short in a system call.
bool VynFilePersistHandler::isSafeFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Names have one-second resolution; a second record of the same second gets "-1", "-2", ... so that it
// never replaces the file of another record.
std::string VynFilePersistHandler::uniqueCrashFileNameLocked(std::int64_t cashTime) const {
  const std::string stem =
      std::string(kCrashFilePrefix) + VynDeviceUtil::getFullTimeFileStrBy(cashTime / 1000);
  // Disk and index are both asked because they can differ for a while: a deleted record leaves the
  // index at once, but its file stays until the queue removes it.
  auto taken = [this](const std::string& name) {
    if (pal::FileUtils::fileExists(folderPath_ / name)) {
      return true;
    }
    return std::any_of(allCrashMetas_.begin(), allCrashMetas_.end(),
                       [&](const auto& entry) { return entry.second->file() == name; });
  };
  std::string name = stem + kCrashFileSuffix;
  // If the plain name and \"-1\" are both taken, the loop ends with \"-2\".
  for (int n = 1; taken(name); ++n) {
    name = stem + "-" + std::to_string(n) + kCrashFileSuffix;
  }
  return name;
}

// Stores the record as a new, unreported entry. An entry with the same hash is replaced, not
// merged, and its former file is then no longer named by the index; a caller that wants to merge
// must do so beforehand and use updateOneCrash.
bool VynFilePersistHandler::saveOneCrash(const pal::Ref<VynExpObj>& record) {
  if (!record || !record->hash()) {
    VynLog::error("Fail to save crash without identity hash");
    return false;
  }
  Lock lock(mutex_);
  auto meta = std::make_shared<VynCrashMetaData>();
  meta->setMd5(*record->hash());
  meta->setTime(record->time());
  meta->setHasNew(true);
  meta->setFile(uniqueCrashFileNameLocked(record->cashTime()));

  pal::Bytes data;
  try {
    data = record->encodeData();
  } catch (const std::exception&) {
    VynLog::error("Fail to save crash in encoding");
    return false;
  }
  const auto path = folderPath_ / *meta->file();
  // The record file comes before the index entry, so a failed write never leaves an entry that
  // names a file which was not written.
  if (!pal::FileUtils::writeFileAtomically(path, data)) {
    VynLog::error(pal::format("Fail to save crash to path %s", path.c_str()));
    return false;
  }
  allCrashMetas_[*record->hash()] = std::move(meta);
  return persistAllCrashMetaDatas();
}

pal::Ref<VynCrashMetaData> VynFilePersistHandler::entryForUpdateLocked(
    const pal::Ref<VynExpObj>& record) const {
  if (!record) {
    VynLog::error("error update crash for exp is nil");
    return nullptr;
  }
  // A record without a hash is treated like an unknown one. The entry handed back is the index's
  // own object, so changes to it show in the index immediately.
  const auto found = record->hash() ? allCrashMetas_.find(*record->hash()) : allCrashMetas_.end();
  if (found == allCrashMetas_.end()) {
    VynLog::error("error update crash for meta is nil");
    return nullptr;
  }
  return found->second;
}

bool VynFilePersistHandler::updateOneCrash(const pal::Ref<VynExpObj>& record) {
  // Held across the nested call, so the entry cannot disappear between reading its reported flag
  // and updating it.
  Lock lock(mutex_);
  const auto entry = entryForUpdateLocked(record);
  return entry && updateOneCrash(record, entry->uplaoded());
}

bool VynFilePersistHandler::updateOneCrash(const pal::Ref<VynExpObj>& record, bool uplaoded) {
  Lock lock(mutex_);
  const auto entry = entryForUpdateLocked(record);
  if (!entry) {
    return false;
  }
  // For the flag set next, a reported record with dcount 0 has nothing new, one with dcount 3 has,
  // and an unreported one has even at dcount 0.
  auto& meta = *entry;
  // A record that was never reported still holds an unreported occurrence, whatever its count says.
  meta.setHasNew(record->dcount() != 0 || !uplaoded);
  meta.setUplaoded(uplaoded);
  meta.setTime(record->time());
  meta.setMd5(*record->hash());
  // A usable name is kept, so the update overwrites the record's own file. Only an entry without
  // one gets a new name.
  if (!meta.file() || !isSafeFileName(*meta.file())) {
    meta.setFile(uniqueCrashFileNameLocked(record->cashTime()));
  }
  pal::Bytes data;
  try {
    data = record->encodeData();
  } catch (const std::exception&) {
    VynLog::error("Failed to update crash in encoding");
    return false;
  }
  const auto path = folderPath_ / *meta.file();
  if (!pal::FileUtils::writeFileAtomically(path, data)) {
    VynLog::error(pal::format("Failed update crash to path %s", path.c_str()));
    return false;
  }
  return persistAllCrashMetaDatas();
}

pal::Ref<VynExpObj> VynFilePersistHandler::readRecord(const VynCrashMetaData& meta, bool* fileMissing) const {
  *fileMissing = true;
  // Null with fileMissing true means there was no usable name or no readable file. Null with
  // fileMissing false means bytes were read but did not decode, and readAndDropUndecodable relies
  // on that difference.
  if (!meta.file() || !isSafeFileName(*meta.file())) {
    return nullptr;
  }
  std::filesystem::path path;
  {
    Lock lock(mutex_);
    path = folderPath_ / *meta.file();
  }
  const auto data = pal::FileUtils::readFile(path);
  if (!data) {
    return nullptr;
  }
  *fileMissing = false;
  auto record = std::make_shared<VynExpObj>();
  return record->setEncodeData(*data) ? record : nullptr;
}

// Takes the entry by value: dropping it from the index must not destroy what is being read.
pal::Ref<VynExpObj> VynFilePersistHandler::readAndDropUndecodable(pal::Ref<VynCrashMetaData> meta) {
  bool fileMissing = false;
  auto record = readRecord(*meta, &fileMissing);
  // Only data that was read and failed to decode costs the entry its place. When the file could
  // not be read, the entry stays.
  if (!record && !fileMissing) {
    deleteCrashMeta(meta);
  }
  return record;
}

pal::Ref<VynExpObj> VynFilePersistHandler::getCrashWithMd5(const std::string& hash) {
  Lock lock(mutex_);
  const auto found = allCrashMetas_.find(hash);
  if (found == allCrashMetas_.end()) {
    return nullptr;
  }
  return readAndDropUndecodable(found->second);
}

pal::Ref<VynExpObj> VynFilePersistHandler::getLatestCrash() {
  Lock lock(mutex_);
  pal::Ref<VynCrashMetaData> latest;
  for (const auto& [hash, meta] : allCrashMetas_) {
    // Entries with a time of zero or less are passed over, and of two equal times the first in
    // hash order wins. If the chosen record cannot be read the answer is null; the next older one
    // is not tried.
    if (meta->time() > 0 && (!latest || meta->time() > latest->time())) {
      latest = meta;
    }
  }
  return latest ? readAndDropUndecodable(latest) : nullptr;
}

bool VynFilePersistHandler::hasCrash() const {
  Lock lock(mutex_);
  return !allCrashMetas_.empty();
}

std::map<std::string, pal::Ref<VynCrashMetaData>> VynFilePersistHandler::allCrashMetas() const {
  Lock lock(mutex_);
  return allCrashMetas_;
}

std::vector<pal::Ref<VynExpObj>> VynFilePersistHandler::getAllCrashed(std::int32_t n) {
  std::vector<pal::Ref<VynExpObj>> records;
  Lock lock(mutex_);
  // The loop walks a copy because readAndDropUndecodable can erase from the index, which would
  // invalidate the iterator.
  const auto snapshot = allCrashMetas_;
  for (const auto& [hash, meta] : snapshot) {
    // Tested before reading, so n of 0 or less gives an empty list.
    if (static_cast<std::int64_t>(records.size()) >= n) {
      break;
    }
    if (auto record = readAndDropUndecodable(meta)) {
      records.push_back(std::move(record));
    }
  }
  return records;
}

std::vector<pal::Ref<VynExpObj>> VynFilePersistHandler::getCrashesNeedUpload(std::int32_t n) {
  std::vector<pal::Ref<VynExpObj>> records;
  if (n < 1) {
    return records;
  }
  for (const auto& [hash, meta] : allCrashMetas()) {
    // An unreported record qualifies at once. A reported one with new occurrences waits until its
    // time lies before today: updated at 10:00 it is skipped for the rest of that day and chosen
    // the next.
    const bool selected = !meta->uplaoded() || (meta->time() < todayStart() && meta->hasNew());
    if (!selected) {
      continue;
    }
    // Records that cannot be read are skipped and do not count towards n.
    if (auto record = getByMeta(meta)) {
      records.push_back(std::move(record));
      if (static_cast<std::int64_t>(records.size()) >= n) {
        break;
      }
    }
  }
  return records;
}

// Selects without deleting; the caller passes the result to deleteCrashes. A reported record that
// still has new occurrences is left for getCrashesNeedUpload.
std::vector<pal::Ref<VynExpObj>> VynFilePersistHandler::getCrashesNeedDel() {
  std::vector<pal::Ref<VynExpObj>> records;
  for (const auto& [hash, meta] : allCrashMetas()) {
    // Only a record that has been reported and holds nothing new may go; an unreported one is kept
    // however old it is.
    if (meta->uplaoded() && !meta->hasNew() && meta->time() < todayStart()) {
      if (auto record = getByMeta(meta)) {
        records.push_back(std::move(record));
      }
    }
  }
  return records;
}

// Unlike readAndDropUndecodable, this leaves the index as it is when the record does not decode.
pal::Ref<VynExpObj> VynFilePersistHandler::getByMeta(const pal::Ref<VynCrashMetaData>& meta) const {
  if (!meta) {
    return nullptr;
  }
  bool fileMissing = false;
  return readRecord(*meta, &fileMissing);
}

// ---- Deletion ----------------------------------------------------------------------------------------

void VynFilePersistHandler::removeFilesLater(std::vector<std::filesystem::path> paths, RemovalLog log) {
  if (paths.empty()) {
    return;
  }
  fileQueue_->async([paths = std::move(paths), log] {
    for (const auto& path : paths) {
      // With IfExists an absent file is passed over silently. The other modes log each path and
      // report an absent file as a failed removal. One failure does not stop the remaining paths.
      if (log == RemovalLog::IfExists) {
        if (!pal::FileUtils::fileExists(path)) {
          continue;
        }
      } else {
        VynLog::info(
            pal::format(log == RemovalLog::Invalid ? "delete invalid crash file %s" : "delete crash file %s",
                        path.c_str()));
      }
      pal::Ref<pal::Error> error;
      if (pal::FileUtils::removeItem(path, &error)) {
        continue;
      }
      if (log == RemovalLog::IfExists) {
        VynLog::error(pal::format("remove crash file failed %s", errorText(error).c_str()));
      } else {
        VynLog::error(pal::format("clean crash file %s failed %s", path.c_str(), errorText(error).c_str()));
      }
    }
  });
}

std::optional<std::filesystem::path> VynFilePersistHandler::recordPathLocked(
    const VynCrashMetaData& meta) const {
  // Without a usable name there is no file to remove, but callers can still erase the entry.
  if (!meta.file() || !isSafeFileName(*meta.file())) {
    return std::nullopt;
  }
  return folderPath_ / *meta.file();
}

bool VynFilePersistHandler::deleteCrash(const pal::Ref<VynExpObj>& record) {
  if (!record) {
    VynLog::error("faield delete crash with nil exp");
    return false;
  }
  Lock lock(mutex_);
  const auto found = record->hash() ? allCrashMetas_.find(*record->hash()) : allCrashMetas_.end();
  if (found == allCrashMetas_.end()) {
    VynLog::error(pal::format("faield delete crash with hash %s", record->hash().value_or("(null)").c_str()));
    return false;
  }
  // The path has to be taken before the erase, which invalidates the iterator.
  if (auto path = recordPathLocked(*found->second)) {
    removeFilesLater({*path}, RemovalLog::IfExists);
  }
  allCrashMetas_.erase(found);
  // Queued behind the file removal. If the process ends between the two, the index on disk names a
  // file that is gone, which readRecord reports as missing.
  scheduleIndexWriteLocked();
  return true;
}

bool VynFilePersistHandler::deleteCrashes(const std::vector<pal::Ref<VynExpObj>>& records) {
  if (records.empty()) {
    VynLog::error("faield delete crashes with nil exps");
    return false;
  }
  Lock lock(mutex_);
  std::vector<std::filesystem::path> paths;
  for (const auto& record : records) {
    const auto found = record && record->hash() ? allCrashMetas_.find(*record->hash()) : allCrashMetas_.end();
    // Unknown records are logged and skipped, and so is the second mention of a record listed
    // twice. The result is true for any non-empty list, even if nothing matched.
    if (found == allCrashMetas_.end()) {
      VynLog::error(pal::format("faield delete crash with hash %s",
                                record ? record->hash().value_or("(null)").c_str() : "(null)"));
      continue;
    }
    if (auto path = recordPathLocked(*found->second)) {
      paths.push_back(*path);
    }
    allCrashMetas_.erase(found);
  }
  removeFilesLater(std::move(paths), RemovalLog::IfExists);
  // One index write serves the whole batch.
  scheduleIndexWriteLocked();
  return true;
}

bool VynFilePersistHandler::deleteCrashMeta(const pal::Ref<VynCrashMetaData>& entry) {
  // A copy: the caller may hand in the index's own reference, which the erase below destroys.
  const pal::Ref<VynCrashMetaData> meta = entry;
  if (!meta) {
    return false;
  }
  Lock lock(mutex_);
  if (meta->md5()) {
    if (const auto found = allCrashMetas_.find(*meta->md5()); found != allCrashMetas_.end()) {
      allCrashMetas_.erase(found);
      scheduleIndexWriteLocked();
    }
  }
  // False here means there was no file to remove; the index entry may have been erased all the
  // same.
  const auto path = recordPathLocked(*meta);
  if (!path) {
    return false;
  }
  fileQueue_->async([path = *path] {
    if (!pal::FileUtils::fileExists(path)) {
      return;
    }
    pal::Ref<pal::Error> error;
    if (!pal::FileUtils::removeItem(path, &error)) {
      VynLog::error(pal::format("remove crash file when delete meta failed %s", errorText(error).c_str()));
    }
  });
  return true;
}

std::vector<std::string> VynFilePersistHandler::crashFileNamesLocked() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a missing folder yields no names instead of throwing. Directory
  // order is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(folderPath_, ec)) {
    const std::string name = entry.path().filename().string();
    if (startsWith(name, kCrashFilePrefix)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool VynFilePersistHandler::deleteAllCrashes() {
  Lock lock(mutex_);
  std::vector<std::filesystem::path> paths;
  // Works from the names on disk, so files that no index entry mentions are removed too.
  for (const auto& name : crashFileNamesLocked()) {
    paths.push_back(folderPath_ / name);
  }
  removeFilesLater(std::move(paths), RemovalLog::All);
  return true;
}

bool VynFilePersistHandler::deleteAllInvalidCrashes() {
  // Holding the lock matters: saveOneCrash writes a file before indexing it, and in that gap the
  // file would look unnamed. The index must also be loaded first, or every stored record would
  // count as invalid.
  Lock lock(mutex_);
  std::vector<std::filesystem::path> paths;
  for (const auto& name : crashFileNamesLocked()) {
    // The listing goes by prefix alone, so the index file has to be excluded by name.
    if (name == kCrashMetaFileName) {
      continue;
    }
    const bool named = std::any_of(allCrashMetas_.begin(), allCrashMetas_.end(),
                                   [&](const auto& entry) { return entry.second->file() == name; });
    if (!named) {
      paths.push_back(folderPath_ / name);
    }
  }
  removeFilesLater(std::move(paths), RemovalLog::Invalid);
  return true;
}

// ---- Index file --------------------------------------------------------------------------------------

std::optional<pal::Bytes> VynFilePersistHandler::indexFileBytesLocked() const {
  pal::Dictionary entries;
  for (const auto& [key, meta] : allCrashMetas_) {
    if (meta) {
      // An entry that cannot be archived is left out, so that it does not block the write of the
      // others.
      if (auto data = meta->encodeData()) {
        entries.emplace(key, std::move(*data));
      }
    }
  }
  return pal::PropertyList::write(pal::Value(std::move(entries)), pal::PropertyListFormat::Binary);
}

bool VynFilePersistHandler::persistAllCrashMetaDatas() {
  Lock lock(mutex_);
  const auto bytes = indexFileBytesLocked();
  // The number is taken under the same lock as the snapshot, so a higher number means newer
  // content. IndexWriter depends on this.
  const std::uint64_t sequence = ++indexSequence_;
  if (!bytes || !indexWriter_->write(crashMetaFile_, sequence, *bytes)) {
    VynLog::error(pal::format("Fail to save crash index to path %s", crashMetaFile_.c_str()));
    return false;
  }
  return true;
}

void VynFilePersistHandler::scheduleIndexWriteLocked() {
  auto bytes = indexFileBytesLocked();
  if (!bytes) {
    return;
  }
  // The task owns the bytes, the path and a reference to the writer, and does not touch the
  // handler's state. A failure is logged, but the caller does not learn of it.
  fileQueue_->async(
      [writer = indexWriter_, path = crashMetaFile_, sequence = ++indexSequence_, bytes = std::move(*bytes)] {
        if (!writer->write(path, sequence, bytes)) {
          VynLog::error(pal::format("Fail to save crash index to path %s", path.c_str()));
        }
      });
}

// ---- Launch summaries --------------------------------------------------------------------------------

bool VynFilePersistHandler::saveOneData(const pal::Ref<VynSummaryInfo>& summary) {
  // Changes memory only; the summary reaches the disk with the next persistAllUserInfoDatas or
  // persistAllUserInfoDatasNow. A null summary is ignored and still answers true.
  if (summary) {
    Lock lock(mutex_);
    allUserInfos_.push_back(summary);
    userinfoChanged_ = true;
  }
  return true;
}

bool VynFilePersistHandler::deleteDatas(const std::vector<pal::Ref<VynSummaryInfo>>& summaries) {
  {
    Lock lock(mutex_);
    // Summaries are matched by reference, not by content: pass objects obtained from getAllDatas,
    // since a separate object with equal fields removes nothing.
    std::erase_if(allUserInfos_, [&](const pal::Ref<VynSummaryInfo>& s) {
      return std::find(summaries.begin(), summaries.end(), s) != summaries.end();
    });
    userinfoChanged_ = true;
  }
  persistAllUserInfoDatas();
  return true;
}

void VynFilePersistHandler::deleteAllUserDatas() {
  {
    Lock lock(mutex_);
    allUserInfos_.clear();
    userinfoChanged_ = true;
  }
  persistAllUserInfoDatas();
}

std::vector<pal::Ref<VynSummaryInfo>> VynFilePersistHandler::getAllDatas() const {
  Lock lock(mutex_);
  return allUserInfos_;
}

std::uint32_t VynFilePersistHandler::getCurrSize() const {
  Lock lock(mutex_);
  return static_cast<std::uint32_t>(allUserInfos_.size());
}

void VynFilePersistHandler::persistAllUserInfoDatas() {
  Lock lock(mutex_);
  if (!userinfoChanged_) {
    return;
  }
  pal::Array elements;
  for (const auto& summary : allUserInfos_) {
    try {
      elements.emplace_back(summary->encodeData());
    } catch (const std::exception&) {
      // A summary that cannot be archived is left out of the file.
    }
  }
  // Cleared when the write is queued, not when it is done. The counter raised next records that
  // gap, so persistAllUserInfoDatasNow can tell that the newest summaries may not be on disk yet.
  userinfoChanged_ = false;
  queuedSummaryWrites_->fetch_add(1);
  fileQueue_->async([path = userinfoFile_, elements = std::move(elements), queued = queuedSummaryWrites_] {
    pal::Ref<pal::Error> error;
    if (!pal::PropertyList::writeFile(path, pal::Value(elements), pal::PropertyListFormat::Binary, &error)) {
      VynLog::error(pal::format("fail to save user infos %s", errorText(error).c_str()));
    }
    // Lowered after the attempt, whether or not it succeeded.
    queued->fetch_sub(1);
  });
}

bool VynFilePersistHandler::persistAllUserInfoDatasNow() {
  Lock lock(mutex_);
  // An unchanged list is not enough to skip the write: with the flag false and one write still
  // queued, the counter is 1 and the file is written here, on the calling thread, without waiting
  // for the queue.
  if (!userinfoChanged_ && queuedSummaryWrites_->load() == 0) {
    return true;
  }
  pal::Array elements;
  for (const auto& summary : allUserInfos_) {
    try {
      elements.emplace_back(summary->encodeData());
    } catch (const std::exception&) {
      // A summary that cannot be archived is left out of the file.
    }
  }
  pal::Ref<pal::Error> error;
  if (!pal::PropertyList::writeFile(userinfoFile_, pal::Value(elements), pal::PropertyListFormat::Binary,
                                    &error)) {
    VynLog::error(pal::format("fail to save user infos %s", errorText(error).c_str()));
    return false;
  }
  // Reached after a successful write only, so after a failure a change flag that was set stays set
  // for another attempt.
  userinfoChanged_ = false;
  return true;
}

// The queue is serial, so the empty task runs once everything queued before it has finished. Do
// not call this while holding mutex_, because the task from deleteCommonStrategy needs that lock
// and both would wait forever; nor from a task on the queue, which would wait for itself.
void VynFilePersistHandler::waitForPendingWrites() {
  fileQueue_->sync([] {});
}
