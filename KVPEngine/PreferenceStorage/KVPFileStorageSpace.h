#pragma once
// KVPFileStorageSpace: a storage space kept in memory and, at level 0, saved to its file after every change.
// Each save writes a snapshot taken by the writer, on the space's own serial queue (off the writing thread),
// so the saves of a space reach the file one at a time, in the order of the writes, each file whole. The
// value table and the observer table are locked, so another thread may read while the main thread writes.
//
// Archived (keyed archive, root object of class "KVPFileStorageSpace") with "GPSSpaceDescriptorKey", the
// descriptor, and "GPSSpaceStorageKey", the value dictionary (null when the space never held a value).

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "KVPEngine/PreferenceStorage/KVPPStorageSpace.h"
#include "pal/dispatch/DispatchQueue.h"

class KVPFileStorageSpace : public KVPPStorageSpace {
 public:
  static constexpr const char* kDescriptorKey = "GPSSpaceDescriptorKey";
  static constexpr const char* kStorageKey = "GPSSpaceStorageKey";

  KVPFileStorageSpace(pal::Ref<KVPPStorageDescriptor> descriptor,
                      const std::shared_ptr<KVPFileStorageSpaceDelegate>& delegate);
  // Waits for the saves still queued, so the last writes reach the file (the shared manager's spaces go at
  // exit). The queued blocks hold only snapshots, never the space itself, so this never runs on its queue.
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
  // Registers this class and the descriptor with the keyed archive (once per process).
  static void registerCodingClasses();

  std::string className() const override { return "KVPFileStorageSpace"; }
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPFileStorageSpace> initWithCoder(pal::KeyedUnarchiver& coder);

 private:
  using SaveDone = std::function<void(bool written)>;
  // The delegate's file for this space; nothing without one.
  std::optional<std::filesystem::path> filePath() const;
  // Copies the values now and queues their save to the file; with mutex_ held, so saves are queued in the
  // order of the writes.
  void scheduleSave(const std::filesystem::path& path, SaveDone done);
  static bool writeSnapshot(const pal::Ref<KVPFileStorageSpace>& snapshot, const std::filesystem::path& path);

  mutable std::mutex mutex_;
  pal::Ref<KVPPStorageDescriptor> descriptor_;
  std::weak_ptr<KVPFileStorageSpaceDelegate> delegate_;
  std::optional<pal::Dictionary> storage_;
  ObserverDictionary observers_;
  pal::Ref<pal::DispatchQueue> saveQueue_;  // made on the first save
};
