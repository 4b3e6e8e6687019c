/*
 * Holds one space's values in a table and turns each change into a file write and calls to the
 * observers of the changed key. setPreferenceValue changes the table under mutex_, has
 * scheduleSave take a snapshot there, and calls the observers once the lock is released.
 * scheduleSave queues drain, which shares only the Saves object with the space, so a slow write
 * does not keep mutex_ from other threads. The delegate is called without mutex_, because it may
 * ask this space for its descriptor or go on to other spaces.
 */
#include "KVPEngine/PreferenceStorage/KVPFileStorageSpace.h"

#include <future>
#include <vector>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPEngine/Thread/MZRMultiThreadManager.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/KeyedArchiver.h"

// The saves of one space, shared with the work on its queue so that the space may go while a write runs.
struct KVPFileStorageSpace::Saves {
  struct Snapshot {
    pal::Ref<KVPFileStorageSpace> space;
    std::filesystem::path path;
  };
  // Guards the fields below. Where both locks are needed, the space's mutex_ is taken first; drain
  // takes only this one, so the two cannot deadlock.
  std::mutex mutex;
  std::optional<Snapshot> waiting;  // the newest values not yet being written
  std::vector<SaveDone> waiters;    // told when `waiting` (or what replaced it) is written
  bool draining = false;            // drain() is queued or running
  SnapshotWriter writer = &KVPFileStorageSpace::writeSnapshot;
  pal::Ref<pal::DispatchQueue> queue;
};

void KVPFileStorageSpace::registerCodingClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    pal::Coding::registerClass<KVPFileStorageSpace>("KVPFileStorageSpace");
    pal::Coding::registerClass<KVPPStorageDescriptor>("KVPPStorageDescriptor");
  });
}

KVPFileStorageSpace::KVPFileStorageSpace(pal::Ref<KVPPStorageDescriptor> descriptor,
                                         const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate)
    : descriptor_(std::move(descriptor)), delegate_(delegate) {}

// A snapshot has no saves_, so its destructor returns at once even when drain lets go of it on the
// save queue, where waiting for that queue would never end.
KVPFileStorageSpace::~KVPFileStorageSpace() {
  waitForPendingSaves();
}

pal::Value KVPFileStorageSpace::preferenceValueForKey(const std::string& key) const {
  std::shared_ptr<KVPFileStorageSpaceDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    if (storage_) {
      if (auto it = storage_->find(key); it != storage_->end()) {
        return it->second;
      }
    }
    // The manager's defaults space has this flag set, which ends the fallback there: without it, a
    // missing default would send that space back to itself.
    if (descriptor_->ignoreDefaultValue()) {
      return {};
    }
    delegate = delegate_.lock();
  }
  // Called after the lock is released: the manager takes its own lock to find the defaults space,
  // and elsewhere it locks spaces while holding that lock, so holding both here could deadlock.
  return delegate ? delegate->storageSpaceDefaultForKey(*this, key) : pal::Value();
}

void KVPFileStorageSpace::setPreferenceValue(const pal::Value& value, const std::string& key) {
  pal::Value oldValue;
  pal::Ref<KVPPStorageObserverList> observers;
  std::shared_ptr<KVPFileStorageSpaceDelegate> delegate;
  const auto path = filePath();  // before locking: the delegate may ask this space for its descriptor
  {
    std::lock_guard lock(mutex_);
    if (!storage_) {
      storage_.emplace();
    }
    if (auto it = storage_->find(key); it != storage_->end()) {
      oldValue = it->second;
    }
    // Removing a key that is not stored ends here, with no save and no observer call. Writing a
    // value equal to the old one does not: it saves and notifies again.
    if (value.isNull() && oldValue.isNull()) {
      return;
    }
    if (value.isNull()) {
      storage_->erase(key);
    } else {
      storage_->insert_or_assign(key, value);
    }
    if (descriptor_->storageLevel() == KVPPStorageDescriptor::kPersistentLevel && path) {
      scheduleSave(*path, nullptr);
    }
    if (auto it = observers_.find(key); it != observers_.end() && !it->second->observerList().empty()) {
      // A copy: observers added or removed while these run count from the next write.
      observers = it->second->copy();
    }
    delegate = delegate_.lock();
  }
  if (!observers) {
    return;
  }
  // Writing 5 over 3 gives old 3 and new 5; a first write of 5 has only the new key, and a removal
  // only the old one.
  pal::Dictionary change;
  if (!oldValue.isNull()) {
    change.emplace(KVPStorageChangeOldKey, oldValue);
  }
  if (!value.isNull()) {
    change.emplace(KVPStorageChangeNewKey, value);
  }
  auto manager = delegate ? delegate->storageManagerForSpace(*this) : nullptr;
  // Runs on the writing thread with mutex_ free, so an observer may read or write this space from
  // its callback.
  for (const auto& observer : observers->observerList()) {
    observer->observePreferenceValueKey(*this, manager, key, change);
  }
}

std::optional<std::filesystem::path> KVPFileStorageSpace::filePath() const {
  auto owner = delegate();
  return owner ? owner->filePathForStorageSpace(*this) : std::nullopt;
}

void KVPFileStorageSpace::scheduleSave(const std::filesystem::path& path, SaveDone done) {
  // The descriptor is copied because setIgnoreDefaultValue could change the live one during the
  // write. With no delegate the snapshot cannot find its file, so the path travels beside it.
  auto snapshot = std::make_shared<KVPFileStorageSpace>(descriptor_->copy(), nullptr);
  snapshot->storage_ = storage_;
  if (!saves_) {
    saves_ = std::make_shared<Saves>();
  }
  bool startDrain = false;
  {
    std::lock_guard lock(saves_->mutex);
    saves_->waiting = Saves::Snapshot{std::move(snapshot), path};
    if (done) {
      saves_->waiters.push_back(std::move(done));
    }
    // While the drain writes snapshot A, changes B and C only fill `waiting`: C replaces B, and
    // the same drain takes C after A, so three changes cost two writes.
    if (!saves_->draining) {
      saves_->draining = true;
      startDrain = true;
      if (!saves_->queue) {
        saves_->queue =
            MZRBackgroundQueue("com.wexmoor.KivoLive.preference.save." + descriptor_->description());
      }
    }
  }
  // Queued while the caller still holds mutex_. waitForPendingSaves takes that lock to read the
  // queue, so it cannot slip in between setting `draining` and queueing the drain, and miss this
  // save.
  if (startDrain) {
    saves_->queue->async([saves = saves_] { drain(saves); });
  }
}

void KVPFileStorageSpace::drain(const std::shared_ptr<Saves>& saves) {
  for (;;) {
    Saves::Snapshot snapshot;
    std::vector<SaveDone> waiters;
    SnapshotWriter writer;
    {
      std::lock_guard lock(saves->mutex);
      // The check and the reset of `draining` share one lock. Otherwise scheduleSave could fill
      // `waiting` while it still sees a drain under way, and that snapshot would lie unwritten
      // until a later save.
      if (!saves->waiting) {
        saves->draining = false;
        return;
      }
      snapshot = std::move(*saves->waiting);
      saves->waiting.reset();
      // Taken together with the snapshot, so a waiter added during the write below stays for the
      // next round.
      waiters.swap(saves->waiters);
      writer = saves->writer;
    }
    const bool written = writer(snapshot.space, snapshot.path);
    for (const auto& waiter : waiters) {
      waiter(written);
    }
  }
}

void KVPFileStorageSpace::setSnapshotWriter(SnapshotWriter writer) {
  std::lock_guard lock(mutex_);
  if (!saves_) {
    saves_ = std::make_shared<Saves>();
  }
  std::lock_guard savesLock(saves_->mutex);
  // An empty writer puts writeSnapshot back. drain reads the writer once per round, so a write
  // under way keeps the one it started with.
  saves_->writer = writer ? std::move(writer) : SnapshotWriter(&KVPFileStorageSpace::writeSnapshot);
}

bool KVPFileStorageSpace::writeSnapshot(const pal::Ref<KVPFileStorageSpace>& snapshot,
                                        const std::filesystem::path& path) {
  registerCodingClasses();
  pal::Ref<pal::Error> error;
  if (!pal::KeyedArchiver::archiveRootObjectToFile(pal::Value(snapshot), path, true, &error)) {
    MZR_LOG_DEBUG("Preference space not saved to " + path.string() + ": " +
                  (error ? error->description() : std::string("unknown error")));
    return false;
  }
  return true;
}

// Saves the current values even when nothing changed, which is how the manager's start-up gives a
// new space its file. Calling it on the save queue would block for good: drain would wait for a
// write that only drain makes.
bool KVPFileStorageSpace::synchronize() {
  std::promise<bool> result;
  auto written = result.get_future();
  const auto path = filePath();
  {
    std::lock_guard lock(mutex_);
    if (descriptor_->storageLevel() != KVPPStorageDescriptor::kPersistentLevel || !path) {
      return false;
    }
    scheduleSave(*path, [&result](bool ok) { result.set_value(ok); });
  }
  return written.get();
}

void KVPFileStorageSpace::waitForPendingSaves() {
  pal::Ref<pal::DispatchQueue> queue;
  {
    std::lock_guard lock(mutex_);
    if (saves_) {
      std::lock_guard savesLock(saves_->mutex);
      queue = saves_->queue;
    }
  }
  // A drain started before this call is queued ahead of this block, and it writes until nothing waits.
  if (queue) {
    queue->sync([] {});
  }
}

// Makes an empty list for a key it does not know, which is why setPreferenceValue also checks for
// empty lists.
pal::Ref<KVPPStorageObserverList> KVPFileStorageSpace::observerListForPreferenceKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = observers_.find(key);
  if (it == observers_.end()) {
    it = observers_.emplace(key, std::make_shared<KVPPStorageObserverList>(key)).first;
  }
  return it->second;
}

void KVPFileStorageSpace::addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                             const std::string& key) {
  // Fetched before locking, because observerListForPreferenceKey takes the same non-recursive
  // mutex_.
  auto list = observerListForPreferenceKey(key);
  std::lock_guard lock(mutex_);
  list->addStorageObserver(observer);
}

void KVPFileStorageSpace::removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                                                const std::string& key) {
  auto list = observerListForPreferenceKey(key);
  std::lock_guard lock(mutex_);
  list->removeStorageObserver(observer);
}

std::shared_ptr<KVPFileStorageSpaceDelegate> KVPFileStorageSpace::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void KVPFileStorageSpace::setDelegate(const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

pal::Ref<KVPPStorageDescriptor> KVPFileStorageSpace::storageDescriptor() const {
  std::lock_guard lock(mutex_);
  return descriptor_;
}

// Moves no file. The path is asked for anew at each save, while a snapshot already waiting keeps
// its old path.
void KVPFileStorageSpace::setStorageDescriptor(pal::Ref<KVPPStorageDescriptor> descriptor) {
  std::lock_guard lock(mutex_);
  descriptor_ = std::move(descriptor);
}

KVPPStorageSpace::ObserverDictionary KVPFileStorageSpace::observerDictionary() const {
  std::lock_guard lock(mutex_);
  return observers_;
}

void KVPFileStorageSpace::setObserverDictionary(ObserverDictionary observers) {
  std::lock_guard lock(mutex_);
  observers_ = std::move(observers);
}

// The table entries still point to the same list objects, so an observer added to a list known to
// both spaces is seen by both. Without a delegate the copy has no path and is not saved.
pal::Ref<KVPPStorageSpace> KVPFileStorageSpace::copy() const {
  std::lock_guard lock(mutex_);
  auto space = std::make_shared<KVPFileStorageSpace>(descriptor_, nullptr);
  space->storage_ = storage_;
  space->observers_ = observers_;
  return space;
}

std::optional<pal::Dictionary> KVPFileStorageSpace::storage() const {
  std::lock_guard lock(mutex_);
  return storage_;
}

void KVPFileStorageSpace::encodeWithCoder(pal::KeyedArchiver& coder) const {
  std::lock_guard lock(mutex_);
  coder.encodeObject(descriptor_, kDescriptorKey);
  coder.encodeValue(storage_ ? pal::Value(*storage_) : pal::Value(), kStorageKey);
}

pal::Ref<KVPFileStorageSpace> KVPFileStorageSpace::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto descriptor = coder.decodeObjectOfClass<KVPPStorageDescriptor>("KVPPStorageDescriptor", kDescriptorKey);
  pal::Value storage = coder.decodeValue(kStorageKey);
  // Null values are accepted and leave storage_ unset; a number or string in their place fails the
  // load.
  if (!descriptor || !(storage.isNull() || storage.isDictionary())) {
    coder.failWithError(pal::Error::make(pal::kCocoaErrorDomain, pal::kCoderReadCorruptError,
                                         {{pal::kErrorLocalizedDescriptionKey, "Not a storage space."}}));
    return nullptr;
  }
  auto space = std::make_shared<KVPFileStorageSpace>(descriptor, nullptr);
  if (const pal::Dictionary* values = storage.asDictionary()) {
    space->storage_ = *values;
  }
  return space;
}
