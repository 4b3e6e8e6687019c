// Playlist and media model: entries and their notices, refused index operations, moves, shuffling, entry and
// media attributes, subtitle items and archives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

namespace {

using Items = ZNPPlaylist::ItemList;

// Builds the whole chain from path to file URL to media item to player item. The tests pass
// made-up paths such as /m/A.mp4 and create no file there.
pal::Ref<ZNPPlayerItem> entry(const std::string& path) {
  return ZNPPlayerItem::playerItemWithMediaItem(
      ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path, false)));
}

// Entries named by single letters, so list contents read as strings.
struct Letters {
  // Makes one entry for each character, in order, so items[0] is the first letter. "ABC" gives
  // entries for /m/A.mp4, /m/B.mp4 and /m/C.mp4.
  explicit Letters(const std::string& letters) {
    for (char c : letters) {
      auto item = entry(std::string("/m/") + c + ".mp4");
      // The key is the object's address, so a letter stands for one particular entry and not for
      // its path. Another entry built from the same path would not be found.
      names[item.get()] = c;
      items.push_back(item);
    }
  }
  // Turns a list into one character per entry, in list order. An entry this object did not make,
  // or a null one, shows as '?', so a stray entry makes the comparison fail instead of vanishing
  // from the text.
  std::string spell(const Items& list) const {
    std::string text;
    for (const auto& item : list) {
      auto it = names.find(item.get());
      text += it == names.end() ? '?' : it->second;
    }
    return text;
  }
  // These references keep the entries alive. The raw pointers in names stay valid only while the
  // entries are held here.
  Items items;
  std::map<const ZNPPlayerItem*, char> names;
};

// One delegate call, flattened to text so that it can be compared with literals. The index set is
// kept as its description: {0, 2} reads "(0 2)" and the run 1 to 2 reads "(1-2)".
struct Notice {
  std::string kind;
  std::string letters;
  std::string indexes;
  // Stays -1 for additions and removals, since only a move has a target.
  std::int64_t toIndex = -1;
};

// Writes down every delegate call in the order it arrives. Entries are spelled during the call, so
// a later change to the playlist cannot alter a notice already taken.
class RecordingDelegate : public ZNPPlaylistDelegate {
 public:
  explicit RecordingDelegate(const Letters& letters) : letters_(letters) {}
  void didAdd(ZNPPlaylist&, const Items& items, const pal::IndexSet& indexes) override {
    notices.push_back({"add", letters_.spell(items), indexes.description()});
  }
  void didRemove(ZNPPlaylist&, const Items& items, const pal::IndexSet& indexes) override {
    notices.push_back({"remove", letters_.spell(items), indexes.description()});
  }
  void didMove(ZNPPlaylist&, const pal::IndexSet& indexes, std::int64_t toIndex) override {
    // A move hands over no entries, only indexes, so the letters are left empty.
    notices.push_back({"move", "", indexes.description(), toIndex});
  }
  std::vector<Notice> notices;

 private:
  // Held by reference, so the Letters must outlive the delegate. Tests therefore create the
  // Letters first.
  const Letters& letters_;
};

// An empty playlist with one recording delegate attached, and five entries A to E ready to be
// added. Members are built in the order they are declared: letters comes before the delegate that
// refers to it, and the playlist exists by the time the constructor body attaches the delegate.
struct PlaylistFixture : ::testing::Test {
  PlaylistFixture() : letters("ABCDE"), delegate(std::make_shared<RecordingDelegate>(letters)) {
    playlist->addDelegate(delegate);
  }
  // Appends the first n letters to what the playlist already holds; n may be at most 5. The notice
  // of that addition is dropped, so a test sees just the changes it makes itself.
  void fill(std::size_t n) {
    playlist->addPlayerItems(Items(letters.items.begin(), letters.items.begin() + static_cast<long>(n)));
    delegate->notices.clear();
  }
  std::string spell() const { return letters.spell(playlist->allItems()); }

  Letters letters;
  pal::Ref<ZNPPlaylist> playlist = std::make_shared<ZNPPlaylist>();
  // The playlist does not keep its delegates alive, so without this reference the recorder would
  // be gone before the first change.
  pal::Ref<RecordingDelegate> delegate;
};

}  // namespace

TEST_F(PlaylistFixture, AddingAndRemovingReportTheEntriesAndTheirIndexes) {
  playlist->addPlayerItem(letters.items[0]);
  playlist->addPlayerItems({letters.items[1], letters.items[2]});
  // Starting from A B C, D goes in at 0 and gives D A B C. E then goes in at 2 of that longer list
  // and gives D A E B C.
  playlist->insertPlayerItems({letters.items[3], letters.items[4]}, pal::IndexSet{0, 2});
  EXPECT_EQ(spell(), "DAEBC");
  playlist->removePlayerItem(letters.items[4]);
  // Both indexes refer to the list before the call. With E gone it is D A B C, so {0, 3} takes D
  // and C. Taken one after the other, 3 would lie past the end once D had left.
  playlist->removePlayerItemsAtIndexes(pal::IndexSet{0, 3});
  EXPECT_EQ(spell(), "AB");
  playlist->removeAllPlayerItems();

  // One row for each call above: kind, entries and indexes. Added entries are reported with the
  // places they end up at, removed ones with the places they had before the call.
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"add", "A", "(0)"},    {"add", "BC", "(1-2)"},    {"add", "DE", "(0 2)"},
      {"remove", "E", "(2)"}, {"remove", "DC", "(0 3)"}, {"remove", "AB", "(0-1)"},
  };
  // Stops the test here when the counts differ, since the loop below would otherwise read past the
  // end of the notices.
  ASSERT_EQ(delegate->notices.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(delegate->notices[i].kind, std::get<0>(expected[i]));
    EXPECT_EQ(delegate->notices[i].letters, std::get<1>(expected[i]));
    EXPECT_EQ(delegate->notices[i].indexes, std::get<2>(expected[i]));
  }
}

// Each of these calls leaves the list as it was, so it answers false and the delegate hears
// nothing. That includes clearing a playlist that is already empty.
TEST_F(PlaylistFixture, EmptyChangesSendNoNotice) {
  EXPECT_FALSE(playlist->addPlayerItems({}));
  EXPECT_FALSE(playlist->addPlayerItem(nullptr));
  EXPECT_FALSE(playlist->removePlayerItem(letters.items[0]));  // absent
  EXPECT_FALSE(playlist->removeAllPlayerItems());
  EXPECT_TRUE(delegate->notices.empty());
}

TEST_F(PlaylistFixture, RemoveAllOfThreeReportsIndexesZeroToTwo) {
  fill(3);
  playlist->removeAllPlayerItems();
  // The whole removal arrives as a single notice, not as one per entry.
  ASSERT_EQ(delegate->notices.size(), 1u);
  EXPECT_EQ(delegate->notices[0].letters, "ABC");
  EXPECT_EQ(delegate->notices[0].indexes, "(0-2)");
}

// With three entries the valid indexes are 0 to 2, while an insertion or a move may also name 3,
// the place after the last entry. Each case breaks one such rule and must return false, leave A B
// C untouched and write to the log.
TEST_F(PlaylistFixture, IndexOperationsOutOfRangeAreRefusedAndLogged) {
  fill(3);
  auto log = LogRecorder::install();
  struct Case {
    const char* name;
    std::function<bool()> call;
  };
  // {1, 7} mixes a good index with a bad one and still removes nothing: an operation is carried
  // out whole or not at all. Two entries with a single index are refused too, because every
  // inserted entry needs its own place.
  const std::vector<Case> cases = {
      {"remove at 3", [&] { return playlist->removePlayerItemAtIndex(3); }},
      {"remove {1, 7}",
       [&] {
         return playlist->removePlayerItemsAtIndexes(pal::IndexSet{1, 7});
       }},
      {"insert 2 at 1 index",
       [&] {
         return playlist->insertPlayerItems({letters.items[3], letters.items[4]}, pal::IndexSet{0});
       }},
      {"insert past the end",
       [&] { return playlist->insertPlayerItems({letters.items[3]}, pal::IndexSet{4}); }},
      {"insert null", [&] { return playlist->insertPlayerItems({nullptr}, pal::IndexSet{0}); }},
      {"move {5}", [&] { return playlist->movePlayerItemsAtIndexes(pal::IndexSet{5}, 0); }},
      {"move to 4", [&] { return playlist->movePlayerItemsAtIndexes(pal::IndexSet{0}, 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all cases, so the word "refused" from the first one would satisfy
    // every later check. The growing number of lines proves that this case wrote something itself.
    const auto before = log->lines().size();
    EXPECT_FALSE(c.call());
    EXPECT_EQ(spell(), "ABC");
    EXPECT_GT(log->lines().size(), before);
    EXPECT_TRUE(log->contains(ZNPLogLevelError, "refused"));
  }
  EXPECT_TRUE(delegate->notices.empty());
  // Reads do not fail on a bad index either. A single lookup answers null, and a lookup by index
  // set gives no list at all when just one of its indexes is out of range.
  EXPECT_EQ(playlist->playerItemAtIndex(3), nullptr);
  EXPECT_FALSE(playlist->playerItemsAtIndexes(pal::IndexSet{0, 3}).has_value());
}

TEST_F(PlaylistFixture, InsertCountsEachIndexInTheGrowingList) {
  fill(2);  // A B
  // C goes in at 2, making A B C; then 4 lies past that list's end, while 3 would append.
  EXPECT_FALSE(playlist->insertPlayerItems({letters.items[2], letters.items[4]}, pal::IndexSet{2, 4}));
  // This also shows that the refused call left nothing behind. Had C stayed in from the first
  // attempt, the list would now read A B C E C.
  EXPECT_TRUE(playlist->insertPlayerItems({letters.items[2], letters.items[4]}, pal::IndexSet{2, 3}));
  EXPECT_EQ(spell(), "ABCE");
}

// The target counts in the list as it was before the move, and the entry found there is the
// anchor. The moved entries keep their order and land together just before it. When the anchor is
// itself moved, the place is the target less the number of moved entries below it.
TEST_F(PlaylistFixture, MovesPlaceTheRunBeforeTheAnchor) {
  struct Case {
    pal::IndexSet indexes;
    std::size_t to;
    const char* result;
  };
  // Traced for {1, 3} to 3: taking out B and D leaves A C E, and one moved entry lies below 3, so
  // the run goes in at 3 - 1 = 2 and gives A C B D E. An empty set changes nothing, yet it
  // succeeds and sends its notice.
  const std::vector<Case> cases = {
      {pal::IndexSet{0}, 2, "BACDE"},                                     // the worked examples
      {pal::IndexSet{3}, 1, "ADBCE"},    {pal::IndexSet{1}, 5, "ACDEB"},  // to the count: appended
      {pal::IndexSet{0, 2}, 3, "BACDE"},  // anchor D: the run A C goes just before it
      {pal::IndexSet{1, 2}, 2, "ABCDE"},  // anchor C is moved itself: target 2 minus 1 moved below it
      {pal::IndexSet{1, 3}, 3, "ACBDE"},  // anchor D is moved: 3 minus 1 below it
      {pal::IndexSet{0, 4}, 0, "AEBCD"}, {pal::IndexSet{}, 2, "ABCDE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indexes.description() + " to " + std::to_string(c.to));
    // All cases share one playlist, so it is emptied first. The clearing inside fill then also
    // drops the notice of this removal.
    playlist->removeAllPlayerItems();
    fill(5);
    EXPECT_TRUE(playlist->movePlayerItemsAtIndexes(c.indexes, c.to));
    EXPECT_EQ(spell(), c.result);
    ASSERT_EQ(delegate->notices.size(), 1u);
    EXPECT_EQ(delegate->notices[0].kind, "move");
    EXPECT_EQ(delegate->notices[0].indexes, c.indexes.description());
    // The notice carries the target as it was asked for, not the adjusted place. Moving {1, 2} to
    // 2 reports 2, although the run starts at 1.
    EXPECT_EQ(delegate->notices[0].toIndex, static_cast<std::int64_t>(c.to));
    delegate->notices.clear();
  }
}

TEST_F(PlaylistFixture, DelegatesAreWeakAndHeldOnce) {
  // The fixture has already added this delegate, and adding it again must not create a second
  // registration.
  playlist->addDelegate(delegate);
  EXPECT_EQ(playlist->allDelegates().size(), 1u);
  {
    // The only strong reference to this delegate ends with the block. Afterwards the playlist must
    // no longer count it, although nobody removed it.
    auto passing = std::make_shared<RecordingDelegate>(letters);
    playlist->addDelegate(passing);
    EXPECT_EQ(playlist->allDelegates().size(), 2u);
  }
  EXPECT_EQ(playlist->allDelegates().size(), 1u);
  fill(1);
  playlist->addPlayerItem(letters.items[1]);
  EXPECT_EQ(delegate->notices.size(), 1u);  // not twice
}

TEST_F(PlaylistFixture, CopyHoldsTheSameEntriesButNoDelegates) {
  fill(3);
  auto copy = playlist->copy();
  // The lists hold references, so this compares addresses: the copy shares the very same entry
  // objects.
  EXPECT_EQ(copy->allItems(), playlist->allItems());
  EXPECT_TRUE(copy->allDelegates().empty());
  copy->removeAllPlayerItems();
  // The entries are shared but the list is not, so emptying the copy leaves three here. The
  // fixture's delegate also hears nothing of it.
  EXPECT_EQ(playlist->count(), 3u);
  EXPECT_TRUE(delegate->notices.empty());
}

TEST_F(PlaylistFixture, SortDescriptorsOrderTheEntries) {
  fill(4);
  // Gives A 30, B 10, C 40 and D 20. In ascending order that is B D A C, which differs both from
  // the order of adding and from its reverse, so a sort that did nothing would show.
  const std::vector<std::int64_t> progress = {30, 10, 40, 20};
  for (std::size_t i = 0; i < 4; ++i) {
    letters.items[i]->setValueForPlayerItemAttributeKey(progress[i], ZNPPlayerItemProgressAttributeKey);
  }
  playlist->setSortDescriptors({{ZNPPlayerItemProgressAttributeKey, true}});
  EXPECT_EQ(spell(), "BDAC");
  // The title comes from the path, so the letters decide. The false flag asks for descending
  // order.
  playlist->setSortDescriptors({{"title", false}});
  EXPECT_EQ(spell(), "DCBA");
  // Reordering by descriptors is silent: unlike a move, it sends no notice.
  EXPECT_TRUE(delegate->notices.empty());
}

// Shuffling returns a new playlist and must not reorder the one it was called on. The generator
// belongs to the class and not to a playlist, so seeding it fixes what the next shuffle gives.
TEST(PlaylistShuffle, AShuffleIsAPermutationAndLeavesTheReceiverAlone) {
  Letters letters("ABCDE");
  auto playlist = std::make_shared<ZNPPlaylist>();
  playlist->addPlayerItems(letters.items);
  ZNPPlaylist::seedShuffleGenerator(7);
  auto shuffled = playlist->shufflePlaylist();
  std::string order = letters.spell(shuffled->allItems());
  EXPECT_EQ(letters.spell(playlist->allItems()), "ABCDE");
  // Sorting the letters back must give A to E again. A lost entry or one taken twice would spell
  // something else, whatever the shuffled order was.
  std::string sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, "ABCDE");

  // The first shuffle has already drawn from the generator, so it is seeded afresh before the
  // order is compared.
  ZNPPlaylist::seedShuffleGenerator(7);
  EXPECT_EQ(letters.spell(playlist->shufflePlaylist()->allItems()), order);  // a seed repeats the order

  auto one = std::make_shared<ZNPPlaylist>();
  one->addPlayerItem(letters.items[0]);
  // One entry and no entry are the smallest inputs, where there is nothing to swap.
  EXPECT_EQ(letters.spell(one->shufflePlaylist()->allItems()), "A");
  EXPECT_EQ(std::make_shared<ZNPPlaylist>()->shufflePlaylist()->count(), 0u);
}

TEST(PlaylistShuffle, EveryOrderOfThreeIsAboutEquallyLikely) {
  Letters letters("ABC");
  auto playlist = std::make_shared<ZNPPlaylist>();
  playlist->addPlayerItems(letters.items);
  // With a fixed seed the counts come out the same on every run, so the band below cannot fail now
  // and then by chance.
  ZNPPlaylist::seedShuffleGenerator(20240611);
  std::map<std::string, int> counts;
  constexpr int kRuns = 6000;
  for (int i = 0; i < kRuns; ++i) {
    ++counts[letters.spell(playlist->shufflePlaylist()->allItems())];
  }
  // Three entries have 3 * 2 * 1 = 6 orders, and each must turn up at least once.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, n] : counts) {
    SCOPED_TRACE(order);
    // 1000 expected each; a modulo-biased or unshuffled order would leave this band.
    EXPECT_GT(n, 850);
    // Over 6000 runs with a chance of 1 in 6 the standard deviation is about 29, so the 150
    // allowed either way is roughly five of them.
    EXPECT_LT(n, 1150);
  }
}

// ---- Entries ----

TEST(PlayerItem, AttributesAreObservableAndNilRemoves) {
  auto item = entry("/m/a.mp4");
  std::vector<std::string> seen;
  auto token = item->addObserver(
      "ZNPTestAttribute", pal::KeyValueObservingOptionNew | pal::KeyValueObservingOptionPrior,
      [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
        // The prior option adds a call before the change, marked by isPrior, so every change is
        // recorded as "will" followed by "did:" and the new value.
        seen.push_back(change.isPrior ? "will" : "did:" + change.newValue.description());
      });
  item->setValueForPlayerItemAttributeKey(5, "ZNPTestAttribute");
  EXPECT_EQ(item->valueForKey("ZNPTestAttribute"), pal::Value(5));
  // Setting a null value takes the attribute out altogether, which is why the dictionary is empty
  // afterwards and does not hold a null.
  item->setValueForPlayerItemAttributeKey(pal::Value(), "ZNPTestAttribute");
  EXPECT_TRUE(item->attributes().empty());
  // Two changes with two calls each: will and did for setting 5, then will and did for the
  // removal.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "will");
  EXPECT_EQ(seen[2], "will");
  EXPECT_EQ(seen[3], "did:" + pal::Value().description());

  // The key was used on one entry: another entry answers null for it rather than failing.
  EXPECT_TRUE(entry("/m/b.mp4")->valueForKey("ZNPTestAttribute").isNull());
  item->setValueForPlayerItemAttributeKey(1, "");  // an empty key does nothing
  EXPECT_TRUE(item->attributes().empty());
}

TEST(PlayerItem, AnEntryAnswersWhatTheControllerReads) {
  auto item = entry("/m/a b.mp4");
  item->setValueForPlayerItemAttributeKey(1500, ZNPPlayerItemProgressAttributeKey);
  // The entry's properties can also be read by name. The next line reads one attribute through the
  // "attributes" key in the same way.
  EXPECT_EQ(item->valueForKey("mediaItem").asObject(), item->mediaItem());
  EXPECT_EQ(item->valueForKey("attributes")[ZNPPlayerItemProgressAttributeKey], pal::Value(1500));
  // No title was set, so the path stands in for it, with the space as it is and not
  // percent-encoded.
  EXPECT_EQ(item->title(), "/m/a b.mp4");
  // A copy is a new entry that shares the media item but has attributes of its own. Writing 1 to
  // the copy must leave 1500 here.
  auto copy = item->copy();
  EXPECT_NE(copy, item);
  EXPECT_EQ(copy->mediaItem(), item->mediaItem());
  copy->setValueForPlayerItemAttributeKey(1, ZNPPlayerItemProgressAttributeKey);
  EXPECT_EQ(item->valueForPlayerItemAttributeKey(ZNPPlayerItemProgressAttributeKey), pal::Value(1500));
  EXPECT_EQ(ZNPPlayerItem::playerItemWithMediaItem(nullptr), nullptr);
}

TEST(MediaItem, IdentifierIsTheUpperCaseMD5OfTheURL) {
  auto item = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/Movies/a.mp4", false));
  // Compared with a literal, so a change in the text that is hashed or in the letter case shows up
  // here.
  EXPECT_EQ(item->identifier(), "752DB31BC7F3E6A0BC5526B54B242168");
  EXPECT_TRUE(item->didAwake());
  EXPECT_EQ(item->filePath(), "/Movies/a.mp4");
  EXPECT_EQ(item->fileExtension(), "mp4");
  EXPECT_EQ(ZNPMediaItem::mediaItemWithURL(std::nullopt), nullptr);

  // An asset identifier is used as the identifier directly, without hashing. Such an item has no
  // URL and does not count as awake, unlike the one above.
  auto asset = ZNPMediaItem::mediaItemWithAssetIdentifier("ab/cd");
  EXPECT_EQ(asset->identifier(), "ab/cd");
  EXPECT_FALSE(asset->didAwake());
  // Every slash becomes an underscore in this form, while the item's own identifier above keeps
  // its slash.
  EXPECT_EQ(ZNPMediaItem::identifierForAssetIdentifier("ab/cd/e"), "ab_cd_e");
  EXPECT_TRUE(asset->isEqualToMediaItem(ZNPMediaItem::mediaItemWithAssetIdentifier("ab/cd")));
  EXPECT_FALSE(asset->isEqualToMediaItem(item));
  EXPECT_EQ(asset->copy(), nullptr);  // no URL, nothing to copy
}

TEST(MediaItem, DurationIsObservableAndTheFileSizeIsKept) {
  testsupport::TempDir dir("media-item");
  const std::string path = (dir.path() / "clip.bin").string();
  ASSERT_TRUE(pal::FileUtils::writeFileAtomically(path, pal::Bytes(1234, 7)));
  auto item = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(path, false));
  int told = 0;
  auto token =
      item->addObserver("duration", pal::KeyValueObservingOptionNew,
                        [&](pal::Object&, const std::string&, const pal::KeyValueChange&) { ++told; });
  // The value is written under the media attribute key, but observers of "duration" must be told
  // as well.
  item->setValueForMediaAttributeKey(61000, kZNPMediaDurationAttributeKey);
  EXPECT_EQ(told, 1);
  EXPECT_DOUBLE_EQ(item->duration(), 61000.0);
  EXPECT_EQ(item->fileSize(), 1234);
  // Shrinks the file from 1234 to 10 bytes after its size has been read once.
  ASSERT_TRUE(pal::FileUtils::writeFileAtomically(path, pal::Bytes(10, 7)));
  EXPECT_EQ(item->fileSize(), 1234);  // a cached answer is never refreshed
}

TEST(MediaItem, RelativePathsStartAtDocuments) {
  struct Case {
    const char* path;
    std::optional<std::string> relative;
  };
  // The path is cut at the first Documents folder, so a second one further down stays in the
  // result. Without such a folder there is no relative path.
  const std::vector<Case> cases = {
      {"/Users/a/Documents/x/y.mkv", "Documents/x/y.mkv"},
      {"/home/u/Documents/Documents/z.mp4", "Documents/Documents/z.mp4"},
      {"/srv/media/y.mkv", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ZNPMediaItem::relativePathForMediaURL(pal::URL::fileURLWithPath(c.path, false)), c.relative);
  }
  // The way back puts the current home directory in front, so a relative path taken under one home
  // resolves under another. A path that does not start at Documents is used as it stands.
  EXPECT_EQ(ZNPMediaItem::mediaURLForRelativePath("Documents/x/y.mkv")->path(),
            pal::stringByAppendingPathComponent(pal::homeDirectory(), "Documents/x/y.mkv"));
  EXPECT_EQ(ZNPMediaItem::mediaURLForRelativePath("/srv/y.mkv")->path(), "/srv/y.mkv");
  EXPECT_FALSE(ZNPMediaItem::mediaURLForRelativePath(std::nullopt).has_value());
}

// ---- Subtitle and audio-track items ----

TEST(SubtitleItems, EqualityFollowsTheIdentifier) {
  auto a = ZNPSubtitleItem::subtitleItemAtFilePath("/subs/film.srt");
  auto b = ZNPSubtitleItem::subtitleItemAtFilePath("/subs/film.srt");
  EXPECT_EQ(a->name(), "film.srt");
  EXPECT_TRUE(a->isEqual(b));
  auto internal = ZNPSubtitleItem::subtitleItemWithName("English", "en", "/subs/film.srt");
  EXPECT_TRUE(internal->isEqual(a));  // the kind does not matter, the identifier does
  EXPECT_FALSE(a->isEqual(nullptr));
  // An entry for the same path is an object of another class and is never equal to a subtitle
  // item.
  EXPECT_FALSE(a->isEqual(entry("/subs/film.srt")));
  EXPECT_EQ(ZNPSubtitleItem::subtitleItemWithName("x", "y", std::nullopt), nullptr);
  EXPECT_EQ(ZNPSubtitleItem::subtitleItemAtFilePath(std::nullopt), nullptr);

  // Giving the item a new file path changes its name but not its identifier, so it stays equal to
  // items made for the old path.
  a->setFilePath("/subs/renamed.srt");
  EXPECT_EQ(a->name(), "renamed.srt");
  EXPECT_EQ(a->identifier(), "/subs/film.srt");
  EXPECT_THAT(internal->description(),
              ::testing::EndsWith("<name: English><language: en><identifier: /subs/film.srt>"));
}

TEST(SubtitleItems, ACopyKeepsItsClassAndFields) {
  auto plugin = ZNPSubtitleItem::subtitleItemAtFilePath("/subs/film.ass");
  // The copy comes back as the base type. The cast gives null if the copy lost its class, so this
  // checks more than the fields do.
  auto copy = std::dynamic_pointer_cast<ZNPPluginSubtitleItem>(plugin->copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, plugin);
  EXPECT_EQ(copy->name(), plugin->name());
  EXPECT_EQ(copy->identifier(), plugin->identifier());
  EXPECT_EQ(copy->filePath(), "/subs/film.ass");
  auto internal = ZNPSubtitleItem::subtitleItemWithName("Deutsch", "de", "2");
  auto internalCopy = std::dynamic_pointer_cast<ZNPInternalSubtitleItem>(internal->copy());
  ASSERT_NE(internalCopy, nullptr);
  EXPECT_EQ(internalCopy->language(), "de");
}

// ---- Archives ----

TEST(PlaylistArchive, APlaylistWithMediaAndSubtitleItemsSurvivesARoundTrip) {
  auto playlist = std::make_shared<ZNPPlaylist>();
  // The space and the '#' are there on purpose: an unescaped '#' would begin a URL fragment and
  // cut the path short on the way back.
  auto first = entry("/Movies/a b#1.mp4");
  first->setValueForPlayerItemAttributeKey(42000, ZNPPlayerItemProgressAttributeKey);
  first->setValueForPlayerItemAttributeKey(pal::Value(ZNPSubtitleItem::subtitleItemAtFilePath("/subs/a.srt")),
                                           ZNPPlayerItemAppliedSubtitleAttributeKey);
  first->setValueForPlayerItemAttributeKey(
      pal::Array{pal::Value(ZNPSubtitleItem::subtitleItemWithName("English", "en", "3"))},
      ZNPPlayerItemPluginSubtitlesAttributeKey);
  auto track = std::make_shared<ZNPAudioTrackItem>("title:Director|language:en");
  track->setStreamIndex(2);
  first->setValueForPlayerItemAttributeKey(pal::Value(track), ZNPPlayerItemAppliedAudioTrackAttributeKey);
  // The second entry has an asset identifier and no URL, so the archive has to cope with both
  // kinds of media item.
  auto second =
      ZNPPlayerItem::playerItemWithMediaItem(ZNPMediaItem::mediaItemWithAssetIdentifier("photos/77"));
  playlist->addPlayerItems({first, second});

  pal::Ref<pal::Error> error;
  auto data = playlist->archivedData(&error);
  ASSERT_TRUE(data) << (error ? error->description() : "");
  auto back = ZNPPlaylist::playlistWithArchivedData(*data, &error);
  ASSERT_EQ(back->count(), 2u);

  auto a = back->playerItemAtIndex(0);
  EXPECT_EQ(a->mediaItem()->URL(), first->mediaItem()->URL());
  EXPECT_EQ(a->mediaItem()->identifier(), first->mediaItem()->identifier());
  EXPECT_EQ(a->valueForPlayerItemAttributeKey(ZNPPlayerItemProgressAttributeKey), pal::Value(42000));
  // The typed lookup gives null for an object of another class, so each of these reads checks the
  // class that was restored as well as its presence.
  auto subtitle = a->valueForPlayerItemAttributeKey(ZNPPlayerItemAppliedSubtitleAttributeKey)
                      .asObject<ZNPPluginSubtitleItem>();
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->filePath(), "/subs/a.srt");
  const pal::Value internals = a->valueForPlayerItemAttributeKey(ZNPPlayerItemPluginSubtitlesAttributeKey);
  ASSERT_TRUE(internals.isArray());
  auto internal = (*internals.asArray())[0].asObject<ZNPInternalSubtitleItem>();
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(internal->name(), "English");
  EXPECT_EQ(internal->identifier(), "3");
  auto trackBack = a->valueForPlayerItemAttributeKey(ZNPPlayerItemAppliedAudioTrackAttributeKey)
                       .asObject<ZNPAudioTrackItem>();
  ASSERT_NE(trackBack, nullptr);
  EXPECT_EQ(trackBack->info(), "title:Director|language:en");
  EXPECT_EQ(trackBack->streamIndex(), 2);

  auto b = back->playerItemAtIndex(1);
  EXPECT_EQ(b->mediaItem()->assetIdentifier(), "photos/77");
  // Decoding must not wake an asset item: it comes back in the state it had when it was archived.
  EXPECT_FALSE(b->mediaItem()->didAwake());
  EXPECT_TRUE(b->attributes().empty());
  EXPECT_TRUE(b->mediaItem()->mediaAttributes().empty());  // the base does not archive media attributes
}

namespace {

// Writes an archive that claims to be a playlist but holds what the test asks under "playItems".
class ForgedPlaylist : public pal::Object, public pal::Coding {
 public:
  explicit ForgedPlaylist(pal::Value playItems) : playItems_(std::move(playItems)) {}
  // The archive records this name, so a decoder takes the object for a real playlist and reads its
  // "playItems".
  std::string className() const override { return "ZNPPlaylist"; }
  void encodeWithCoder(pal::KeyedArchiver& coder) const override {
    coder.encodeValue(playItems_, "playItems");
  }

 private:
  pal::Value playItems_;
};

// Archives a ForgedPlaylist around the given value. Changing just that value produces a
// well-formed archive with contents of the wrong kind.
pal::Bytes forge(pal::Value playItems) {
  ZNPPlaylist::registerCodingClasses();
  auto data =
      pal::KeyedArchiver::archivedData(pal::Value(std::make_shared<ForgedPlaylist>(std::move(playItems))));
  // A fatal assertion cannot be used in a function that returns a value, so a failure is recorded
  // here and empty bytes are returned.
  EXPECT_TRUE(data);
  return data.value_or(pal::Bytes{});
}

}  // namespace

TEST(PlaylistArchive, ADamagedOrForeignArchiveGivesAnEmptyPlaylistAndALoggedError) {
  auto good = std::make_shared<ZNPPlaylist>();
  good->addPlayerItem(entry("/Movies/a.mp4"));
  pal::Bytes truncated = *good->archivedData();
  truncated.resize(truncated.size() / 2);

  struct Case {
    const char* name;
    pal::Bytes data;
  };
  // The damage moves inwards: bytes that are no archive, an archive cut in half, the wrong kind of
  // value under "playItems", and finally a proper array with an element that is not an entry.
  const std::vector<Case> cases = {
      {"garbage", pal::Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}},
      {"truncated", truncated},
      {"playItems is a string", forge("entries")},
      {"playItems holds a string", forge(pal::Array{pal::Value("entry")})},
      {"playItems holds an audio track",
       forge(pal::Array{pal::Value(std::make_shared<ZNPAudioTrackItem>("x"))})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each case, so the message checked below cannot come from an earlier
    // one.
    auto log = LogRecorder::install();
    pal::Ref<pal::Error> error;
    auto playlist = ZNPPlaylist::playlistWithArchivedData(c.data, &error);
    // Even on failure the caller gets a playlist it can use, an empty one. The error object is
    // what tells this apart from an archive that really was empty.
    ASSERT_NE(playlist, nullptr);
    EXPECT_EQ(playlist->count(), 0u);
    EXPECT_NE(error, nullptr);
    EXPECT_TRUE(log->contains(ZNPLogLevelError, "Playlist archive can NOT be read"));
  }
}

TEST(PlaylistArchive, AnArchiveWithoutEntriesDecodesToAnEmptyPlaylistThatTakesDelegates) {
  // A null under "playItems" counts as no entries, not as damage.
  auto playlist = ZNPPlaylist::playlistWithArchivedData(forge(pal::Value()));
  EXPECT_EQ(playlist->count(), 0u);
  Letters letters("A");
  auto delegate = std::make_shared<RecordingDelegate>(letters);
  playlist->addDelegate(delegate);
  playlist->addPlayerItem(letters.items[0]);
  // A decoded playlist must be complete: it accepts a delegate and an entry, and announces the
  // addition once.
  EXPECT_EQ(delegate->notices.size(), 1u);
}
