/*
 * Keeps an ordered list of entries behind a mutex and reports changes after the lock is released.
 * An edit checks its arguments, changes the list under the lock, then calls the manager and the
 * delegates on the calling thread. The mutex is not recursive, so a callback that reads the list
 * would deadlock if the lock were still held. Moves are told to delegates alone, and sorting is
 * told to nobody. An archive stores just the entries, and the coding classes must be registered
 * first, which both archive entry points see to.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"

#include <algorithm>
#include <random>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/KeyedArchiver.h"

namespace {

// Written and read under this one key. With a changed key, existing archives would decode as empty
// playlists, because an absent value is not treated as an error.
constexpr char kPlayItemsKey[] = "playItems";

// The engine's state changes with each draw, so the mutex must be held while shuffling or seeding.
struct ShuffleGenerator {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
};

ShuffleGenerator& shuffleGenerator() {
  // Built on first use; the language makes that initialization happen once even when several
  // threads arrive together.
  static ShuffleGenerator generator;
  return generator;
}

// Numbers by value, strings by bytes; any other pair (or mixed kinds) counts as equal.
int compareValues(const pal::Value& a, const pal::Value& b) {
  if (a.isNumber() && b.isNumber()) {
    const double x = a.doubleValue();
    const double y = b.doubleValue();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a.isString() && b.isString()) {
    return a.stringValue().compare(b.stringValue());
  }
  return 0;
}

}  // namespace

// ---- Entries ----

std::size_t ZNPPlaylist::count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

ZNPPlaylist::ItemList ZNPPlaylist::allItems() const {
  std::lock_guard lock(mutex_);
  return items_;
}

pal::Ref<ZNPPlayerItem> ZNPPlaylist::playerItemAtIndex(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < items_.size() ? items_[index] : nullptr;
}

std::optional<ZNPPlaylist::ItemList> ZNPPlaylist::playerItemsAtIndexes(const pal::IndexSet& indexes) const {
  std::lock_guard lock(mutex_);
  // Checking the greatest index covers the whole set. An empty set passes and gives an empty list,
  // not nullopt.
  if (!indexes.isEmpty() && indexes.lastIndex() >= items_.size()) {
    return std::nullopt;
  }
  ItemList items;
  for (std::size_t index : indexes) {
    items.push_back(items_[index]);
  }
  return items;
}

std::size_t ZNPPlaylist::indexOfPlayerItem(const pal::Ref<ZNPPlayerItem>& item) const {
  std::lock_guard lock(mutex_);
  auto it = std::find(items_.begin(), items_.end(), item);
  return !item || it == items_.end() ? pal::NotFound : static_cast<std::size_t>(it - items_.begin());
}

// Returns false so that callers can log and leave in one statement. Callers release the list's
// lock first, since a description that read the list would need the same mutex.
bool ZNPPlaylist::refuse(const std::string& what) const {
  ZNP_LOG(ZNPLogLevelError, "Playlist '" + description() + "' refused " + what + ".");
  return false;
}

bool ZNPPlaylist::addPlayerItem(const pal::Ref<ZNPPlayerItem>& item) {
  if (!item) {
    return false;
  }
  return addPlayerItems({item});
}

bool ZNPPlaylist::addPlayerItems(const ItemList& items) {
  // One null refuses the whole batch before anything changes. Sorting dereferences entries without
  // a check, so the list must hold no nulls.
  if (std::find(items.begin(), items.end(), nullptr) != items.end()) {
    return refuse("to add a null entry");
  }
  if (items.empty()) {
    return false;
  }
  pal::IndexSet indexes;
  {
    std::lock_guard lock(mutex_);
    // The indexes are taken under the same lock as the insertion, so they are the places the
    // entries really get: two entries added to a list of three are reported at 3 and 4.
    indexes.addIndexesInRange({items_.size(), items.size()});
    items_.insert(items_.end(), items.begin(), items.end());
  }
  notifyDidAdd(items, indexes);
  return true;
}

bool ZNPPlaylist::insertPlayerItems(const ItemList& items, const pal::IndexSet& indexes) {
  if (items.size() != indexes.count()) {
    return refuse("to insert " + std::to_string(items.size()) + " entries at " +
                  std::to_string(indexes.count()) + " indexes");
  }
  if (std::find(items.begin(), items.end(), nullptr) != items.end()) {
    return refuse("to insert a null entry");
  }
  if (items.empty()) {
    return false;
  }
  {
    std::unique_lock lock(mutex_);
    std::size_t k = 0;
    // The first pass only checks, so a refusal leaves the list untouched. By the time entry k goes
    // in, the list has grown by k: with two entries, indexes {2, 3} pass, since 3 is not above 2 +
    // 1, but {3} alone is refused.
    for (std::size_t index : indexes) {
      if (index > items_.size() + k) {
        lock.unlock();
        return refuse("to insert at index " + std::to_string(index) + ", past the end of the list");
      }
      ++k;
    }
    k = 0;
    // Ascending order makes each index the entry's final place. Inserting X and Y at {0, 2} into
    // A, B gives X, A, B and then X, A, Y, B.
    for (std::size_t index : indexes) {
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), items[k++]);
    }
  }
  notifyDidAdd(items, indexes);
  return true;
}

bool ZNPPlaylist::removePlayerItem(const pal::Ref<ZNPPlayerItem>& item) {
  if (!item) {
    return false;
  }
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    // Matches by pointer and takes the first occurrence, so an entry listed twice needs two calls.
    // Finding and erasing share one lock, which keeps the reported index true.
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) {
      return false;
    }
    index = static_cast<std::size_t>(it - items_.begin());
    items_.erase(it);
  }
  notifyDidRemove({item}, pal::IndexSet(index));
  return true;
}

bool ZNPPlaylist::removePlayerItemAtIndex(std::size_t index) {
  return removePlayerItemsAtIndexes(pal::IndexSet(index));
}

bool ZNPPlaylist::removePlayerItemsAtIndexes(const pal::IndexSet& indexes) {
  if (indexes.isEmpty()) {
    return false;
  }
  ItemList removed;
  {
    std::unique_lock lock(mutex_);
    if (indexes.lastIndex() >= items_.size()) {
      // The size is read before unlocking, so the message gives the count that caused the refusal.
      const std::size_t size = items_.size();
      lock.unlock();
      return refuse("to remove the indexes " + indexes.description() + " from a list of " +
                    std::to_string(size));
    }
    // Collected before any erasing, while each index still names its original entry; the notice
    // pairs these entries with the indexes in ascending order.
    for (std::size_t index : indexes) {
      removed.push_back(items_[index]);
    }
    // From the top down, so the lower indexes stay valid.
    for (auto it = indexes.ranges().rbegin(); it != indexes.ranges().rend(); ++it) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->location),
                   items_.begin() + static_cast<std::ptrdiff_t>(it->end()));
    }
  }
  notifyDidRemove(removed, indexes);
  return true;
}

bool ZNPPlaylist::removeAllPlayerItems() {
  ItemList removed;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the list at once and leaves the old entries here for the notice, where they
    // stay alive until the callbacks return.
    removed.swap(items_);
  }
  if (removed.empty()) {
    return false;
  }
  notifyDidRemove(removed, pal::IndexSet(pal::Range{0, removed.size()}));
  return true;
}

bool ZNPPlaylist::movePlayerItemsAtIndexes(const pal::IndexSet& indexes, std::size_t toIndex) {
  {
    std::unique_lock lock(mutex_);
    const std::size_t size = items_.size();
    if (toIndex > size || (!indexes.isEmpty() && indexes.lastIndex() >= size)) {
      lock.unlock();
      return refuse("to move the indexes " + indexes.description() + " to " + std::to_string(toIndex) +
                    " in a list of " + std::to_string(size));
    }
    ItemList moved;
    ItemList rest;
    for (std::size_t i = 0; i < size; ++i) {
      (indexes.containsIndex(i) ? moved : rest).push_back(items_[i]);
    }
    // Counting the moved entries below the target gives the anchor's place once they are taken out; it
    // also holds when the entry at the target is itself one of the moved ones.
    const std::size_t destination = toIndex - indexes.countOfIndexesInRange({0, toIndex});
    // For example, moving {0, 1} to 3 in A, B, C, D, E leaves C, D, E as the rest, and 3 - 2 = 1
    // gives C, A, B, D, E: the run stands before D, which was at 3. The subtraction cannot go
    // below zero, because at most toIndex indexes lie under toIndex.
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(destination), moved.begin(), moved.end());
    items_.swap(rest);
  }
  for (const auto& delegate : delegates_.allObjects()) {
    delegate->didMove(*this, indexes, static_cast<std::int64_t>(toIndex));
  }
  return true;
}

// ---- Notices ----

void ZNPPlaylist::notifyDidAdd(const ItemList& items, const pal::IndexSet& indexes) {
  if (items.empty() || indexes.isEmpty()) {
    return;
  }
  // playerManager() takes the mutex, so this must run unlocked. The strong reference it returns
  // keeps the manager alive during the call; the manager hears of the change before the delegates.
  if (auto manager = playerManager()) {
    manager->didAdd(*this, items, indexes);
  }
  for (const auto& delegate : delegates_.allObjects()) {
    delegate->didAdd(*this, items, indexes);
  }
}

void ZNPPlaylist::notifyDidRemove(const ItemList& items, const pal::IndexSet& indexes) {
  if (items.empty() || indexes.isEmpty()) {
    return;
  }
  if (auto manager = playerManager()) {
    manager->didRemove(*this, items, indexes);
  }
  for (const auto& delegate : delegates_.allObjects()) {
    delegate->didRemove(*this, items, indexes);
  }
}

// ---- Order ----

void ZNPPlaylist::setSortDescriptors(std::vector<SortDescriptor> descriptors) {
  // Setting equal descriptors again does not sort again, so entries added since then stay where
  // they were put.
  if (descriptors == sortDescriptors_) {
    return;
  }
  sortDescriptors_ = std::move(descriptors);
  const auto descriptorsCopy = sortDescriptors_;
  std::lock_guard lock(mutex_);
  std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) {
    // The first descriptor that tells the two entries apart decides, and later ones only break
    // ties. With order -1 and a descending descriptor the answer is false, so a does not go before
    // b. A tie on all of them also answers false, which lets the stable sort keep the present
    // order.
    for (const auto& descriptor : descriptorsCopy) {
      const int order = compareValues(a->valueForKey(descriptor.key), b->valueForKey(descriptor.key));
      if (order != 0) {
        return descriptor.ascending ? order < 0 : order > 0;
      }
    }
    return false;
  });
}

pal::Ref<ZNPPlaylist> ZNPPlaylist::shufflePlaylist() const {
  // copy() locks and releases the source list before the generator is locked, so the source stays
  // readable during the shuffle and its order is unchanged.
  auto shuffled = copy();
  auto& generator = shuffleGenerator();
  std::lock_guard generatorLock(generator.mutex);
  std::lock_guard lock(shuffled->mutex_);
  std::shuffle(shuffled->items_.begin(), shuffled->items_.end(), generator.engine);
  return shuffled;
}

// Shuffles anywhere in the process draw from this one sequence, so repeating a run also needs the
// same shuffles in the same order. The resulting order may differ between standard libraries.
void ZNPPlaylist::seedShuffleGenerator(std::uint64_t seed) {
  auto& generator = shuffleGenerator();
  std::lock_guard lock(generator.mutex);
  generator.engine.seed(seed);
}

pal::Ref<ZNPPlaylist> ZNPPlaylist::copy() const {
  auto playlist = std::make_shared<ZNPPlaylist>();
  // Only the source needs locking, inside allItems(); no other thread can reach the new playlist
  // yet.
  playlist->items_ = allItems();
  return playlist;
}

// ---- Delegates and manager ----

void ZNPPlaylist::addDelegate(const pal::Ref<ZNPPlaylistDelegate>& delegate) {
  delegates_.add(delegate);
}

void ZNPPlaylist::removeDelegate(const ZNPPlaylistDelegate* delegate) {
  delegates_.remove(delegate);
}

pal::Ref<ZNPPlayerManager> ZNPPlaylist::playerManager() const {
  std::lock_guard lock(mutex_);
  // Null when no manager was set or it has since been destroyed.
  return playerManager_.lock();
}

void ZNPPlaylist::setPlayerManager(const pal::Ref<ZNPPlayerManager>& manager) {
  std::lock_guard lock(mutex_);
  playerManager_ = manager;
}

pal::Value ZNPPlaylist::valueForKey(std::string_view key) const {
  if (key == "count") {
    return count();
  }
  if (key == "allItems") {
    pal::Array items;
    for (const auto& item : allItems()) {
      items.emplace_back(item);
    }
    return items;
  }
  return pal::Object::valueForKey(key);
}

// ---- Archiving ----

void ZNPPlaylist::encodeWithCoder(pal::KeyedArchiver& coder) const {
  pal::Array items;
  // Works on a snapshot, so the list is not locked while the entries are encoded.
  for (const auto& item : allItems()) {
    items.emplace_back(item);
  }
  coder.encodeValue(items, kPlayItemsKey);
}

pal::Ref<ZNPPlaylist> ZNPPlaylist::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto playlist = std::make_shared<ZNPPlaylist>();
  const pal::Value value = coder.decodeObjectOfClasses(ZNPPlayerItem::codingClassNames(), kPlayItemsKey);
  // An existing decoding error stays in the coder for the caller to see; a missing list simply
  // means no entries.
  if (coder.error() || value.isNull()) {
    return playlist;
  }
  const pal::Array* array = value.asArray();
  if (!array) {
    coder.failWithError(
        pal::Error::make(pal::kCocoaErrorDomain, pal::kCoderReadCorruptError,
                         {{"NSDebugDescription", "\"playItems\" is not an array of entries"}}));
    return nullptr;
  }
  for (const pal::Value& element : *array) {
    if (element.isNull()) {
      // An entry whose media item could not be read; the rest of the list is still good.
      ZNP_LOG(ZNPLogLevelWarning, "Playlist archive holds an entry without media; it is left out.");
      continue;
    }
    auto item = element.asObject<ZNPPlayerItem>();
    if (!item) {
      coder.failWithError(
          pal::Error::make(pal::kCocoaErrorDomain, pal::kCoderReadCorruptError,
                           {{"NSDebugDescription", "\"playItems\" holds something that is not an entry"}}));
      return nullptr;
    }
    // Entries are appended directly, without notices, since a playlist still being decoded has no
    // followers.
    playlist->items_.push_back(std::move(item));
  }
  return playlist;
}

void ZNPPlaylist::registerCodingClasses() {
  static std::once_flag once;
  // Threads that arrive during the first call wait for it to finish, so none goes on to archive
  // with only some classes registered.
  std::call_once(once, [] {
    pal::Coding::registerClass<ZNPPlaylist>("ZNPPlaylist");
    ZNPPlayerItem::registerCodingClass("ZNPPlayerItem",
                                       [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                         return ZNPPlayerItem::initWithCoder(coder);
                                       });
    ZNPMediaItem::registerCodingClass("ZNPMediaItem",
                                      [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                        return ZNPMediaItem::initWithCoder(coder);
                                      });
    ZNPSubtitleItem::registerCodingClass("ZNPPluginSubtitleItem",
                                         [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                           return ZNPPluginSubtitleItem::initWithCoder(coder);
                                         });
    ZNPSubtitleItem::registerCodingClass("ZNPInternalSubtitleItem",
                                         [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                           return ZNPInternalSubtitleItem::initWithCoder(coder);
                                         });
    pal::Coding::registerClass<ZNPAudioTrackItem>("ZNPAudioTrackItem");
  });
}

// The playlist must be owned by a shared pointer, because the archive's root is taken from
// shared_from_this().
std::optional<pal::Bytes> ZNPPlaylist::archivedData(pal::Ref<pal::Error>* error) const {
  registerCodingClasses();
  return pal::KeyedArchiver::archivedData(
      pal::Value(std::const_pointer_cast<pal::Object>(shared_from_this())), true, error);
}

pal::Ref<ZNPPlaylist> ZNPPlaylist::playlistWithArchivedData(std::span<const std::uint8_t> data,
                                                            pal::Ref<pal::Error>* error) {
  registerCodingClasses();
  // A local error is used so that the failure can be logged even when the caller passes no error
  // pointer.
  pal::Ref<pal::Error> failure;
  auto root = pal::KeyedUnarchiver::unarchivedObjectOfClasses({"ZNPPlaylist"}, data, &failure);
  pal::Ref<ZNPPlaylist> playlist = root ? root->asObject<ZNPPlaylist>() : nullptr;
  if (!playlist) {
    // Decoding can end without an error and still give no playlist, so an error is made here; the
    // log line below dereferences it.
    if (!failure) {
      failure = pal::Error::make(pal::kCocoaErrorDomain, pal::kCoderReadCorruptError,
                                 {{"NSDebugDescription", "the archive holds no playlist"}});
    }
    ZNP_LOG(ZNPLogLevelError, "Playlist archive can NOT be read: " + failure->description());
    if (error) {
      *error = failure;
    }
    // The result is never null, so callers must look at the error to tell an unreadable archive
    // from an empty playlist.
    return std::make_shared<ZNPPlaylist>();
  }
  return playlist;
}
