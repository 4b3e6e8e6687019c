/*
 * Checks two containers that hold objects weakly, WeakSet and WeakTable, and IndexSet, which keeps
 * indexes as sorted ranges. The weak containers are tested by dropping the last strong reference
 * to an object and then asking what the container still reports. IndexSet is compared through its
 * description or its ranges, so a test sees how the indexes are grouped as well as which ones are
 * there. Shifting is driven by a table of cases, each of which also checks that the ranges stay in
 * normal form.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/foundation/IndexSet.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/WeakSet.h"
#include "pal/foundation/WeakTable.h"

namespace pal {
// GoogleTest finds this by argument-dependent lookup, so it must stay in IndexSet's own namespace,
// outside the unnamed one below. With it, a failed comparison prints ranges such as (3-5 10-12).
void PrintTo(const IndexSet& set, std::ostream* out) {
  *out << set.description();
}
}  // namespace pal

namespace {

using pal::IndexSet;
using pal::NotFound;
using pal::Range;

// The name only labels an object; two listeners with the same name are still different members.
class Listener : public pal::Object {
 public:
  explicit Listener(std::string name) : name(std::move(name)) {}
  std::string name;
};

// WeakSet

TEST(WeakSet, HoldsMembersByIdentityInTheOrderAdded) {
  pal::WeakSet<Listener> set;
  auto a = std::make_shared<Listener>("same");
  auto b = std::make_shared<Listener>("same");  // equal but distinct: a second member
  auto c = std::make_shared<Listener>("other");
  // b goes in before a, so the order checked below is that of adding and not of creation.
  EXPECT_TRUE(set.add(b));
  EXPECT_TRUE(set.add(a));
  EXPECT_TRUE(set.add(c));
  EXPECT_FALSE(set.add(a));  // added twice, held once
  EXPECT_FALSE(set.add(nullptr));
  EXPECT_EQ(set.count(), 3u);
  EXPECT_TRUE(set.contains(a));
  EXPECT_THAT(set.allObjects(), testing::ElementsAre(b, a, c));

  EXPECT_TRUE(set.remove(a));
  EXPECT_FALSE(set.remove(a));
  EXPECT_FALSE(set.contains(a));
  EXPECT_THAT(set.allObjects(), testing::ElementsAre(b, c));
}

TEST(WeakSet, DoesNotKeepMembersAlive) {
  pal::WeakSet<Listener> set;
  auto member = std::make_shared<Listener>("m");
  // Watches the object without owning it. If the set held a strong reference, this would not
  // expire after the reset below.
  std::weak_ptr<Listener> watch = member;
  set.add(member);
  member.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(WeakSet, MembersThatDieDropOut) {
  pal::WeakSet<Listener> set;
  auto kept = std::make_shared<Listener>("kept");
  auto dying = std::make_shared<Listener>("dying");
  set.add(dying);
  set.add(kept);
  // The bare address is kept to ask about the object after its death, so contains() may compare
  // this pointer but must not follow it.
  const Listener* dyingAddress = dying.get();
  dying.reset();
  EXPECT_EQ(set.count(), 1u);
  EXPECT_FALSE(set.contains(dyingAddress));
  EXPECT_THAT(set.allObjects(), testing::ElementsAre(kept));

  // Objects made afterwards, at whatever address, are not members until added, and can be added.
  std::vector<std::shared_ptr<Listener>> newcomers;
  // Once the dead object's memory is released, a new object may land at the same address, and a
  // set that matched on the address alone would claim it as a member. Making sixteen and keeping
  // them all alive gives such reuse more chances.
  for (int i = 0; i < 16; ++i) {
    newcomers.push_back(std::make_shared<Listener>("new"));
    EXPECT_FALSE(set.contains(newcomers.back()));
  }
  EXPECT_TRUE(set.add(newcomers.front()));
  EXPECT_THAT(set.allObjects(), testing::ElementsAre(kept, newcomers.front()));
}

TEST(WeakSet, CopyIsIndependent) {
  pal::WeakSet<Listener> set;
  auto a = std::make_shared<Listener>("a");
  auto b = std::make_shared<Listener>("b");
  set.add(a);
  // Copies the membership, not the objects: both sets refer to the same a, but b joins only the
  // copy.
  auto copy = set;
  copy.add(b);
  EXPECT_EQ(set.count(), 1u);
  EXPECT_THAT(copy.allObjects(), testing::ElementsAre(a, b));
}

// WeakTable

TEST(WeakTable, ValuesAreHeldWeakly) {
  pal::WeakTable<std::string, Listener> table;
  auto player = std::make_shared<Listener>("player");
  auto decoder = std::make_shared<Listener>("decoder");
  table.setObjectForKey(player, "player");
  table.setObjectForKey(decoder, "decoder");
  EXPECT_EQ(table.objectForKey("player"), player);
  EXPECT_EQ(table.count(), 2u);

  std::weak_ptr<Listener> watch = decoder;
  decoder.reset();
  EXPECT_TRUE(watch.expired());
  // The dead entry is still in the map at this point, as reading doesn't purge; lock() on its weak
  // pointer gives null, and count() and entries() pass over it.
  EXPECT_EQ(table.objectForKey("decoder"), nullptr);
  EXPECT_EQ(table.count(), 1u);
  auto live = table.entries();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].first, "player");
  EXPECT_EQ(live[0].second, player);

  auto replacement = std::make_shared<Listener>("replacement");
  // Any change purges first, so this call drops the dead "decoder" entry before it replaces the
  // object under "player".
  table.setObjectForKey(replacement, "player");
  EXPECT_EQ(table.objectForKey("player"), replacement);
  table.setObjectForKey(nullptr, "player");
  EXPECT_EQ(table.objectForKey("player"), nullptr);
  EXPECT_EQ(table.count(), 0u);
}

// IndexSet

TEST(IndexSet, EmptySetAnswersNotFound) {
  IndexSet set;
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(set.count(), 0u);
  EXPECT_EQ(set.firstIndex(), NotFound);
  EXPECT_EQ(set.lastIndex(), NotFound);
  EXPECT_EQ(set.indexGreaterThanIndex(0), NotFound);
  EXPECT_EQ(set.indexLessThanIndex(10), NotFound);
  EXPECT_FALSE(set.containsIndex(0));
  EXPECT_EQ(set.begin(), set.end());
  // NotFound is the largest size_t, so it can never be a member itself and can't be mistaken for a
  // real answer.
  EXPECT_EQ(NotFound, SIZE_MAX);
}

TEST(IndexSet, AddingMergesTouchingAndOverlappingRanges) {
  IndexSet set;
  set.addIndex(5);
  set.addIndex(3);
  // A Range is a start and a length: {10, 3} covers 10 to 12.
  set.addIndexesInRange(Range{10, 3});
  EXPECT_EQ(set.description(), "(3 5 10-12)");
  set.addIndex(4);  // joins 3 and 5
  EXPECT_EQ(set.description(), "(3-5 10-12)");
  set.addIndexesInRange(Range{6, 4});  // 6-9 touches both neighbours
  // 3-5, 6-9 and 10-12 become one range that starts at 3 and holds 10 indexes.
  EXPECT_EQ(set.ranges(), (std::vector<Range>{{3, 10}}));
  set.addIndexesInRange(Range{0, 20});
  EXPECT_EQ(set.ranges(), (std::vector<Range>{{0, 20}}));
  // A range of length zero adds nothing, wherever it starts.
  set.addIndexesInRange(Range{30, 0});
  EXPECT_EQ(set.count(), 20u);
}

TEST(IndexSet, RemovingSplitsRanges) {
  IndexSet set(Range{0, 10});
  set.removeIndex(4);
  EXPECT_EQ(set.description(), "(0-3 5-9)");
  // Covers 2 to 6, so it cuts the end of the first range and the start of the second.
  set.removeIndexesInRange(Range{2, 5});
  EXPECT_EQ(set.description(), "(0-1 7-9)");
  // Start plus length would wrap around here, 8 + SIZE_MAX giving 7, so the end has to be limited
  // before it is used.
  set.removeIndexesInRange(Range{8, NotFound});  // reaching past the end removes the rest
  EXPECT_EQ(set.description(), "(0-1 7)");
  set.removeIndexes(IndexSet{0, 7});
  EXPECT_EQ(set.description(), "(1)");
  // Removing an index that can't be a member does nothing, while adding the same index throws.
  set.removeIndex(NotFound);
  EXPECT_EQ(set.count(), 1u);
}

TEST(IndexSet, QueriesAndIteration) {
  IndexSet set{2, 3, 4, 8, 20, 21};
  EXPECT_EQ(set.count(), 6u);
  EXPECT_EQ(set.firstIndex(), 2u);
  EXPECT_EQ(set.lastIndex(), 21u);
  EXPECT_EQ(set.indexGreaterThanIndex(4), 8u);
  EXPECT_EQ(set.indexGreaterThanIndex(2), 3u);
  EXPECT_EQ(set.indexGreaterThanIndex(21), NotFound);
  EXPECT_EQ(set.indexGreaterThanOrEqualToIndex(8), 8u);
  EXPECT_EQ(set.indexLessThanIndex(8), 4u);
  EXPECT_EQ(set.indexLessThanIndex(2), NotFound);
  EXPECT_EQ(set.indexLessThanOrEqualToIndex(100), 21u);
  // Adding one to NotFound would wrap to 0 and wrongly give 2, the first index.
  EXPECT_EQ(set.indexGreaterThanIndex(NotFound), NotFound);
  EXPECT_TRUE(set.containsIndexesInRange(Range{2, 3}));
  // Covers 2 to 5, and 5 is missing. The empty range on the next line counts as not contained,
  // even though it starts at a member.
  EXPECT_FALSE(set.containsIndexesInRange(Range{2, 4}));
  EXPECT_FALSE(set.containsIndexesInRange(Range{2, 0}));
  EXPECT_TRUE(set.containsIndexes(IndexSet{3, 8, 21}));
  EXPECT_FALSE(set.containsIndexes(IndexSet{3, 9}));
  EXPECT_EQ(set.countOfIndexesInRange(Range{3, 18}), 4u);  // 3, 4, 8, 20
  // Covers 5 to 8 and meets 8; the next range, 9 to 19, stops just before 20.
  EXPECT_TRUE(set.intersectsIndexesInRange(Range{5, 4}));
  EXPECT_FALSE(set.intersectsIndexesInRange(Range{9, 11}));
  std::vector<std::size_t> seen(set.begin(), set.end());
  EXPECT_THAT(seen, testing::ElementsAre(2, 3, 4, 8, 20, 21));
}

TEST(IndexSet, IndexesPastTheLargestAreRefused) {
  IndexSet set;
  EXPECT_THROW(set.addIndex(NotFound), pal::RangeException);
  // The last index of this range would be NotFound itself. The whole range is refused, so the two
  // valid indexes before it aren't added either.
  EXPECT_THROW(set.addIndexesInRange(Range{NotFound - 2, 3}), pal::RangeException);
  EXPECT_TRUE(set.isEmpty());
  set.addIndex(NotFound - 1);
  EXPECT_EQ(set.lastIndex(), NotFound - 1);
}

// One row of the shift table: the indexes from index on move by delta, which is negative when
// items are removed.
struct ShiftCase {
  const char* name;
  IndexSet before;
  std::size_t index;
  std::ptrdiff_t delta;
  IndexSet after;
};

class IndexSetShift : public testing::TestWithParam<ShiftCase> {};

TEST_P(IndexSetShift, MovesIndexesFromTheStartOn) {
  IndexSet set = GetParam().before;
  set.shiftIndexesStartingAtIndex(GetParam().index, GetParam().delta);
  EXPECT_EQ(set, GetParam().after);
  // The result is always in normal form: sorted, disjoint, never touching.
  for (std::size_t i = 1; i < set.ranges().size(); ++i) {
    // end() is one past the last index, so equal values would mean two touching ranges that should
    // have been merged. After 3-5, whose end is 6, the next range may start at 7 at the earliest.
    EXPECT_LT(set.ranges()[i - 1].end(), set.ranges()[i].location);
  }
}

// InsertSplitsRange: 1 and 2 stay, while 3, 4 and 5 move to 5, 6 and 7. RemoveDropsGapMembers:
// moving from 4 by -2 closes the gap 2-3, so the old 2 is dropped, 4 becomes 2 and 6 becomes 4.
// RemoveBelowZeroDrops: 0 to 2 lie in the gap, 3 and 4 would fall below zero, and 5 to 9 become 0
// to 4. The function at the end names each test after its row, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table,
    IndexSetShift,
    testing::Values(
        // Inserting opens a gap at the index.
        ShiftCase{"InsertSplitsRange", IndexSet(Range{1, 5}), 3, 2, IndexSet{1, 2, 5, 6, 7}},
        ShiftCase{"InsertAtRangeStart", IndexSet{3}, 3, 1, IndexSet{4}},
        ShiftCase{"InsertBelowEverything", IndexSet(Range{1, 3}), 0, 1, IndexSet(Range{2, 3})},
        ShiftCase{"InsertAboveEverything", IndexSet(Range{1, 3}), 10, 1, IndexSet(Range{1, 3})},
        ShiftCase{"InsertBetweenMembers", IndexSet{0, 2, 4, 6}, 4, 1, IndexSet{0, 2, 5, 7}},
        ShiftCase{"InsertPastTheLargestDrops", IndexSet{1, NotFound - 2}, 1, 5, IndexSet{6}},
        // Removing closes the gap below the index; members inside it are dropped.
        ShiftCase{"RemoveInsideRange", IndexSet(Range{1, 5}), 3, -1, IndexSet(Range{1, 4})},
        ShiftCase{"RemoveDropsGapMembers", IndexSet{0, 2, 4, 6}, 4, -2, IndexSet{0, 2, 4}},
        ShiftCase{"RemoveJoinsRanges", IndexSet{0, 1, 2, 5, 6, 7}, 5, -2, IndexSet(Range{0, 6})},
        ShiftCase{"RemoveFromZero", IndexSet(Range{0, 10}), 5, -5, IndexSet(Range{0, 5})},
        ShiftCase{"RemoveAboveEverything", IndexSet(Range{1, 3}), 10, -2, IndexSet(Range{1, 3})},
        ShiftCase{"RemoveBelowZeroDrops", IndexSet(Range{0, 10}), 3, -5, IndexSet(Range{0, 5})},
        ShiftCase{"ZeroDelta", IndexSet{1, 4}, 0, 0, IndexSet{1, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
