#pragma once
// KVPFileStorageSpace: a storage space kept in memory and, at level 0, saved to its file after changes.
// Each change takes a snapshot of the values on the writing thread; the snapshots are written on the space's
// own serial queue (off the writing thread), each file whole. Saves coalesce: at most one write is in flight
// and one snapshot waits, the newest, which replaces any older one still waiting. A burst of changes so
// writes a few times instead of once per change, and the file never lags behind by more than the changes
// made during one write. The value table and the observer table are locked, so another thread may read while
// the main thread writes.
//
// Archived (keyed archive, root object of class "KVPFileStorageSpace") with "GPSSpaceDescriptorKey", the
// descriptor, and "GPSSpaceStorageKey", the value dictionary (null when the space never held a value).

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "KVPEngine/PreferenceStorage/KVPPStorageSpace.h"

class KVPFileStorageSpace : public KVPPStorageSpace {
 public:
  static constexpr const char* kDescriptorKey = "GPSSpaceDescriptorKey";
  static constexpr const char* kStorageKey = "GPSSpaceStorageKey";

  KVPFileStorageSpace(pal::Ref<KVPPStorageDescriptor> descriptor,
                      const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate);
  // Waits for the saves still queued, so the last writes reach the file (the shared manager's spaces go at
  // exit). The queued work holds only snapshots, never the space itself, so this never runs on its queue.
  ~KVPFileStorageSpace() override;

  pal::Value preferenceValueForKey(const std::string& key) const override;
  void setPreferenceValue(const pal::Value& value, const std::string& key) override;
  bool synchronize() override;
  pal::Ref<KVPPStorageObserverList> observerListForPreferenceKey(const std::string& key) override;
  void addStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                          const std::string& key) override;
  void removeStorageObserver(const std::shared_ptr<KVPPStorageObserver>& observer,
                             const std::string& key) override;

  std::shared_ptr<KVPFileStorageSpaceDelegate> delegate() const override;
  void setDelegate(const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate) override;
  pal::Ref<KVPPStorageDescriptor> storageDescriptor() const override;
  void setStorageDescriptor(pal::Ref<KVPPStorageDescriptor> descriptor) override;
  ObserverDictionary observerDictionary() const override;
  void setObserverDictionary(ObserverDictionary observers) override;
  // Same descriptor, its own copy of the values and of the observer table; no delegate.
  pal::Ref<KVPPStorageSpace> copy() const override;

  // The stored values (nothing before the first write of a new space).
  std::optional<pal::Dictionary> storage() const;
  // Blocks until the saves scheduled so far have been written.
  void waitForPendingSaves();

  // Writes one snapshot to the space's file and answers whether it was written. writeSnapshot by default;
  // tests and benchmarks put one in front of it that counts or holds the writes.
  using SnapshotWriter =
      std::function<bool(const pal::Ref<KVPFileStorageSpace>& snapshot, const std::filesystem::path& path)>;
  void setSnapshotWriter(SnapshotWriter writer);
  static bool writeSnapshot(const pal::Ref<KVPFileStorageSpace>& snapshot, const std::filesystem::path& path);
  // Registers this class and the descriptor with the keyed archive (once per process).
  static void registerCodingClasses();

  std::string className() const override { return "KVPFileStorageSpace"; }
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPFileStorageSpace> initWithCoder(pal::KeyedUnarchiver& coder);

 private:
  using SaveDone = std::function<void(bool written)>;
  struct Saves;
  // The delegate's file for this space; nothing without one.
  std::optional<std::filesystem::path> filePath() const;
  // Copies the values now and makes the copy the snapshot to write next, in place of one still waiting;
  // with mutex_ held, so the waiting snapshot is always the newest. `done` is told the outcome of the write
  // that carries these values (the newest snapshot when a newer one replaced this one).
  void scheduleSave(const std::filesystem::path& path, SaveDone done);
  // Writes waiting snapshots until none is left; runs on the save queue.
  static void drain(const std::shared_ptr<Saves>& saves);

  mutable std::mutex mutex_;
  pal::Ref<KVPPStorageDescriptor> descriptor_;
  std::weak_ptr<KVPFileStorageSpaceDelegate> delegate_;
  std::optional<pal::Dictionary> storage_;
  ObserverDictionary observers_;
  std::shared_ptr<Saves> saves_;  // made on the first save (or with the snapshot writer)
};
