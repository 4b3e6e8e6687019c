#pragma once
// ZNPPlaylist: the ordered list of entries the player plays, with weak delegates (and the player manager)
// told of additions, removals and moves. Index operations check their arguments and refuse (logged, false)
// rather than fail. The list has its own lock, so the player manager may read it on the engine's thread
// while the main thread changes it; no lock is held while delegates run.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylistDelegate.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/IndexSet.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/WeakSet.h"

class ZNPPlayerManager;

class ZNPPlaylist : public pal::Object, public pal::Coding {
 public:
  using ItemList = std::vector<pal::Ref<ZNPPlayerItem>>;

  // Orders entries by the value each answers for the key (numbers by value, strings by bytes).
  struct SortDescriptor {
    std::string key;
    bool ascending = true;
    bool operator==(const SortDescriptor&) const = default;
  };

  ZNPPlaylist() = default;

  // ---- Entries ----
  std::size_t count() const;
  ItemList allItems() const;
  // Null when the index is out of range.
  pal::Ref<ZNPPlayerItem> playerItemAtIndex(std::size_t index) const;
  // Empty when an index is out of range.
  std::optional<ItemList> playerItemsAtIndexes(const pal::IndexSet& indexes) const;
  // The first index of the entry (by identity); pal::NotFound when absent.
  std::size_t indexOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item) const;

  // Each answers whether the list changed (or, for a refused call, false after a logged line).
  bool addPlayerItem(const pal::Ref<ZNPPlayerItem>& item);
  bool addPlayerItems(const ItemList& items);
  // One index per entry; the entries go in ascending index order, each index counted in the list as it
  // is then, so each must be at most the count at that moment.
  bool insertPlayerItems(const ItemList& items, const pal::IndexSet& indexes);
  bool removePlayerItem(const pal::Ref<ZNPPlayerItem>& item);
  bool removePlayerItemAtIndex(std::size_t index);
  bool removePlayerItemsAtIndexes(const pal::IndexSet& indexes);
  bool removeAllPlayerItems();
  // Moves the entries as a contiguous run (in index order) so that they stand where the entry at
  // `toIndex` stood: at toIndex minus the number of moved indexes below it. toIndex == count appends.
  // Delegates (not the manager) are told with the indexes and target given.
  bool movePlayerItemsAtIndexes(const pal::IndexSet& indexes, std::size_t toIndex);

  // ---- Order ----
  const std::vector<SortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
  // Different descriptors are stored and the entries sorted by them (stable), without notices.
  void setSortDescriptors(std::vector<SortDescriptor> descriptors);
  // A copy in uniformly random order from the process-wide generator.
  pal::Ref<ZNPPlaylist> shufflePlaylist() const;
  // Seeds the process-wide shuffle generator (it is seeded from the system's entropy otherwise), so that a
  // run can be repeated.
  static void seedShuffleGenerator(std::uint64_t seed);

  // A new playlist with the same entry objects in the same order; no delegates, manager or descriptors.
  virtual pal::Ref<ZNPPlaylist> copy() const;

  // ---- Delegates and manager ----
  void addDelegate(const pal::Ref<ZNPPlaylistDelegate>& delegate);
  void removeDelegate(const ZNPPlaylistDelegate* delegate);
  std::vector<pal::Ref<ZNPPlaylistDelegate>> allDelegates() const { return delegates_.allObjects(); }
  pal::Ref<ZNPPlayerManager> playerManager() const;
  void setPlayerManager(const pal::Ref<ZNPPlayerManager>& manager);  // held weakly

  pal::Value valueForKey(std::string_view key) const override;

  // ---- Archiving ----
  // "playItems": the entries.
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  // "playItems" must be absent or an array of entries; anything else fails the decoding.
  static pal::Ref<ZNPPlaylist> initWithCoder(pal::KeyedUnarchiver& coder);
  // Registers the playlist model's classes for archiving (once; later calls do nothing).
  static void registerCodingClasses();
  // The archive of the playlist; empty with the error when it cannot be written.
  std::optional<pal::Bytes> archivedData(pal::Ref<pal::Error>* error = nullptr) const;
  // The playlist of an archive. A damaged or foreign archive gives an empty playlist; the error is logged
  // and handed back.
  static pal::Ref<ZNPPlaylist> playlistWithArchivedData(std::span<const std::uint8_t> data,
                                                        pal::Ref<pal::Error>* error = nullptr);

 private:
  void notifyDidAdd(const ItemList& items, const pal::IndexSet& indexes);
  void notifyDidRemove(const ItemList& items, const pal::IndexSet& indexes);
  bool refuse(const std::string& what) const;

  mutable std::mutex mutex_;  // guards items_ and playerManager_
  ItemList items_;
  pal::Weak<ZNPPlayerManager> playerManager_;
  pal::WeakSet<ZNPPlaylistDelegate> delegates_;
  std::vector<SortDescriptor> sortDescriptors_;
};
