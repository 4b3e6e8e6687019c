/*
 * Exercises the table of associated objects through its public functions: how long values live,
 * which owner they belong to and when they are released. Tests of release count destructions with
 * Tracked, which adds one to an int in the test, so that int must outlive the value. Owners are
 * made as shared objects because setting a value requires it. The table serves the whole process,
 * so entries of owners from one test may still be there in the next until a sweep or a prune.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/runtime/AssociatedObjects.h"

namespace {

using pal::Object;
using pal::Ref;
using pal::Value;
using pal::runtime::associatedObject;
using pal::runtime::AssociationPolicy;
using pal::runtime::setAssociatedObject;

struct Thing : Object {};

// Counts destructions, and may use associations from its destructor.
struct Tracked : Object {
  explicit Tracked(int* destroyed) : destroyed(destroyed) {}
  ~Tracked() override {
    ++*destroyed;
    // Members are destroyed only after this body, so owner is still usable here. The call
    // re-enters the table while one of its values is being released.
    if (owner) {
      setAssociatedObject(*owner, "fromDestructor", Value("written"));
    }
  }
  int* destroyed;
  Ref<Object> owner;
};

TEST(AssociatedObjects, RetainedValueStaysWhileTheOwnerLivesAndGoesWithIt) {
  int destroyed = 0;
  auto owner = std::make_shared<Thing>();
  auto value = std::make_shared<Tracked>(&destroyed);
  std::weak_ptr<Tracked> watch = value;
  setAssociatedObject(*owner, "key", value);
  // From here on the table alone keeps the value alive.
  value.reset();

  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(pal::runtime::associatedObjectAs<Tracked>(*owner, "key"), watch.lock());

  owner.reset();
  // Nothing accesses the gone owner's address again, so the prune makes the release certain at
  // this point.
  pal::runtime::pruneAssociations();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(watch.expired());
}

TEST(AssociatedObjects, OwnersThatHaveGoneAreSweptByLaterAccessesWithoutAnExplicitPrune) {
  int destroyed = 0;
  {
    auto owner = std::make_shared<Thing>();
    setAssociatedObject(*owner, "key", std::make_shared<Tracked>(&destroyed));
  }
  auto other = std::make_shared<Thing>();
  // The loop does not depend on the sweep's exact interval: it reads through an unrelated owner
  // until the count moves, and gives up after 1000 accesses.
  for (int i = 0; i < 1000 && destroyed == 0; ++i) {
    associatedObject(*other, "anything");
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(AssociatedObjects, RemovingFromTheOwnersDestructorReleasesAtOnce) {
  struct SelfCleaning : Object {
    // Runs when the last reference to the owner has gone, so removal has to work without one.
    ~SelfCleaning() override { pal::runtime::removeAssociatedObjects(*this); }
  };
  int destroyed = 0;
  auto owner = std::make_shared<SelfCleaning>();
  setAssociatedObject(*owner, "a", std::make_shared<Tracked>(&destroyed));
  setAssociatedObject(*owner, "b", std::make_shared<Tracked>(&destroyed));
  owner.reset();
  EXPECT_EQ(destroyed, 2);
}

TEST(AssociatedObjects, AssignedObjectIsNotKeptAliveAndReadsNullOnceGone) {
  auto owner = std::make_shared<Thing>();
  auto target = std::make_shared<Thing>();
  setAssociatedObject(*owner, "weak", target, AssociationPolicy::Assign);
  EXPECT_EQ(associatedObject(*owner, "weak").asObject(), target);

  std::weak_ptr<Thing> watch = target;
  target.reset();
  // Fails if the table, or the read above, still holds a reference to the target.
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(associatedObject(*owner, "weak").isNull());
}

TEST(AssociatedObjects, AssignedPlainValuesAreCopied) {
  auto owner = std::make_shared<Thing>();
  setAssociatedObject(*owner, "n", Value(42), AssociationPolicy::Assign);
  EXPECT_EQ(associatedObject(*owner, "n"), Value(42));
}

TEST(AssociatedObjects, KeysAreSeparateAndNullRemoves) {
  auto owner = std::make_shared<Thing>();
  auto other = std::make_shared<Thing>();
  setAssociatedObject(*owner, "a", Value("one"));
  setAssociatedObject(*owner, "b", Value(2));
  setAssociatedObject(*other, "a", Value("other"));

  EXPECT_EQ(associatedObject(*owner, "a"), Value("one"));
  EXPECT_EQ(associatedObject(*owner, "b"), Value(2));
  EXPECT_EQ(associatedObject(*other, "a"), Value("other"));
  EXPECT_TRUE(associatedObject(*owner, "c").isNull());

  // Removing one key must leave the owner's other key in place.
  setAssociatedObject(*owner, "a", Value());
  EXPECT_TRUE(associatedObject(*owner, "a").isNull());
  EXPECT_EQ(associatedObject(*owner, "b"), Value(2));
}

TEST(AssociatedObjects, AReplacedValueIsReleasedAndItsDestructorMayUseAssociations) {
  int destroyed = 0;
  auto owner = std::make_shared<Thing>();
  auto first = std::make_shared<Tracked>(&destroyed);
  // Closes a cycle: the table holds first for the owner, and first holds the owner. Replacing the
  // key breaks it by destroying first, whose destructor then writes a second key on the same
  // owner.
  first->owner = owner;
  setAssociatedObject(*owner, "key", std::move(first));
  setAssociatedObject(*owner, "key", Value("second"));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(associatedObject(*owner, "fromDestructor"), Value("written"));
  EXPECT_EQ(associatedObject(*owner, "key"), Value("second"));
}

// Makes a Thing in the given storage with its own control block (as shared_ptr(new T) does), so a second
// object lands exactly where the first one was while the first one's control block may still exist.
Ref<Thing> makeThingAt(std::byte* storage) {
  // The deleter ends the object's life without freeing the storage, which belongs to the caller
  // and is used again.
  return Ref<Thing>(new (storage) Thing(), [](Thing* thing) { thing->~Thing(); });
}

TEST(AssociatedObjects, ANewObjectAtAReusedAddressSeesNothingOfTheOldOne) {
  // alignas is needed because an array of bytes has no alignment requirement of its own that would
  // suit a Thing.
  alignas(Thing) static std::array<std::byte, sizeof(Thing)> storage;
  int destroyed = 0;
  auto first = makeThingAt(storage.data());
  setAssociatedObject(*first, "key", std::make_shared<Tracked>(&destroyed));
  first.reset();

  auto second = makeThingAt(storage.data());
  // This read finds the old owner's entry at the same address and releases it, so the count is 1
  // without a prune.
  EXPECT_TRUE(associatedObject(*second, "key").isNull());
  EXPECT_EQ(destroyed, 1);
  setAssociatedObject(*second, "key", Value(7));
  EXPECT_EQ(associatedObject(*second, "key"), Value(7));
  second.reset();
  pal::runtime::pruneAssociations();
}

TEST(AssociatedObjects, AnOwnerNotHeldByARefIsRefused) {
  // A stack object has no shared ownership to check entries against. Setting a value throws, while
  // reading answers null and a null value, which only removes, is accepted.
  Thing onStack;
  EXPECT_THROW(setAssociatedObject(onStack, "key", Value(1)), pal::InvalidArgumentException);
  EXPECT_TRUE(associatedObject(onStack, "key").isNull());
  EXPECT_NO_THROW(setAssociatedObject(onStack, "key", Value()));
}

TEST(AssociatedObjects, ManyThreadsSetAndReadTheirOwnOwners) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own element of mismatches, so that vector needs no lock. The
    // stored numbers do not overlap: thread 2 at round 7 stores 2007, and 500 rounds stay below
    // the next thread's 3000. A value left by another owner at a reused address would therefore
    // show as a mismatch.
    threads.emplace_back([t, &mismatches] {
      for (int i = 0; i < 500; ++i) {
        auto owner = std::make_shared<Thing>();
        setAssociatedObject(*owner, "n", Value(t * 1000 + i));
        if (associatedObject(*owner, "n") != Value(t * 1000 + i)) {
          ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  // The owners have gone, but their last entries may still await a sweep. The count of 0 also
  // relies on earlier tests leaving no owner alive.
  pal::runtime::pruneAssociations();
  EXPECT_EQ(pal::runtime::associationOwnerCount(), 0u);
}

}  // namespace
