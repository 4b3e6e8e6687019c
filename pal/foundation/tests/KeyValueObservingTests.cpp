/*
 * Changes properties of small observable objects and checks which notices their observers get, in
 * what order and with which values. A change runs between a will and a did notice: the old value
 * is read at the first, the new one at the second, both through valueForKey. An observation lives
 * as long as its token, so tests end one by resetting, reassigning or destroying the token. Later
 * tests do that while callbacks are running, from inside them and from other threads, where reset
 * must wait for a callback running elsewhere but not for the one it is called from.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pal/foundation/Object.h"

namespace {

using pal::KeyValueChange;
using pal::ObservationToken;
using pal::Value;
using namespace std::string_literals;

// Short names for the option bits, which are combined with |.
constexpr unsigned kNew = pal::KeyValueObservingOptionNew;
constexpr unsigned kOld = pal::KeyValueObservingOptionOld;
constexpr unsigned kInitial = pal::KeyValueObservingOptionInitial;
constexpr unsigned kPrior = pal::KeyValueObservingOptionPrior;

// A small observable object: "status" and "title" are settable and announced automatically by their setters;
// "finished" is read-only and announced by finish() itself. Its fields are locked so that several threads
// may change it at once.
class Track : public pal::Object {
 public:
  void setStatus(std::int64_t status) {
    // The lock is taken inside the change and not around it, because the notices before and after
    // call valueForKey, which locks the same mutex. Holding it across them would deadlock, and
    // observers would run under the lock.
    changeValueForKey("status", [&] {
      std::lock_guard lock(mutex_);
      status_ = status;
    });
  }
  void setTitle(std::string title) {
    changeValueForKey("title", [&] {
      std::lock_guard lock(mutex_);
      title_ = std::move(title);
    });
  }
  void finish() {
    willChangeValueForKey("finished");
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    didChangeValueForKey("finished");
  }
  // The raw field, for setters that announce their own changes.
  void storeStatus(std::int64_t status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }

  // Supplies the old and new values in notices, possibly on several threads at once, hence the
  // lock and the mutable mutex. An unknown key gives an empty Value, not an error.
  Value valueForKey(std::string_view key) const override {
    std::lock_guard lock(mutex_);
    if (key == "status") {
      return status_;
    }
    if (key == "title") {
      return title_;
    }
    if (key == "finished") {
      return finished_;
    }
    return {};
  }

 private:
  mutable std::mutex mutex_;
  std::int64_t status_ = 0;
  std::string title_;
  bool finished_ = false;
};

// Answers its status live, scaled, as a class whose getter computes the value rather than storing it.
class ScaledTrack : public Track {
 public:
  // Overrides the getter alone and inherits the setters, so a notice with unscaled values would
  // show that the field had been read without the virtual call.
  Value valueForKey(std::string_view key) const override {
    if (key == "status") {
      return Track::valueForKey(key).intValue() * 10;
    }
    return Track::valueForKey(key);
  }
};

struct Notice {
  bool isPrior;
  Value oldValue;
  Value newValue;
  bool operator==(const Notice&) const = default;
};

// The test library finds this by argument-dependent lookup, so it has to stay in the namespace of
// Notice. It makes failed comparisons readable.
void PrintTo(const Notice& notice, std::ostream* out) {
  *out << "{prior=" << notice.isPrior << " old=" << notice.oldValue.description()
       << " new=" << notice.newValue.description() << "}";
}

// Records every notice it gets (from one thread at a time).
struct Recorder {
  std::vector<Notice> notices;
  pal::KeyValueObserver observer() {
    // The callback holds a pointer to this recorder, so the recorder must neither move nor die
    // while the observation lives. Tests declare it before the token, which is then destroyed
    // first.
    return [this](pal::Object&, const std::string&, const KeyValueChange& change) {
      notices.push_back(Notice{change.isPrior, change.oldValue, change.newValue});
    };
  }
};

// One row of the option table: the flags and the notices expected at the two moments. A Value left
// null in an expected notice means that the options did not ask for it.
struct OptionCase {
  const char* name;
  unsigned options;
  std::vector<Notice> atAdd;     // delivered before addObserver returns
  std::vector<Notice> atChange;  // delivered by changing status from 1 to 2
};

class KeyValueObservingOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(KeyValueObservingOptions, DeliversOldAndNewValuesAsAskedFor) {
  const auto& param = GetParam();
  auto track = std::make_shared<Track>();
  // Set before anyone observes, so that the old value expected later is 1 and cannot be mistaken
  // for the default 0.
  track->setStatus(1);
  Recorder recorder;
  auto token = track->addObserver("status", param.options, recorder.observer());
  EXPECT_EQ(recorder.notices, param.atAdd);
  // Separates the notices delivered while adding from those of the change.
  recorder.notices.clear();
  track->setStatus(2);
  EXPECT_EQ(recorder.notices, param.atChange);
}

const Value null;

// An initial notice carries no old value even with the Old option, and a prior notice carries no
// new value since the change has not happened yet. With all options the change from 1 to 2 gives
// {prior, 1, null} and then {1, 2}. Without Old or New a notice still arrives, with both values
// empty.
INSTANTIATE_TEST_SUITE_P(
    Table,
    KeyValueObservingOptions,
    testing::Values(OptionCase{"None", 0, {}, {{false, null, null}}},
                    OptionCase{"New", kNew, {}, {{false, null, 2}}},
                    OptionCase{"Old", kOld, {}, {{false, 1, null}}},
                    OptionCase{"OldNew", kOld | kNew, {}, {{false, 1, 2}}},
                    OptionCase{"Prior", kPrior, {}, {{true, null, null}, {false, null, null}}},
                    OptionCase{"PriorNew", kPrior | kNew, {}, {{true, null, null}, {false, null, 2}}},
                    OptionCase{"PriorOldNew", kPrior | kOld | kNew, {}, {{true, 1, null}, {false, 1, 2}}},
                    OptionCase{"Initial", kInitial, {{false, null, null}}, {{false, null, null}}},
                    OptionCase{"InitialNew", kInitial | kNew, {{false, null, 1}}, {{false, null, 2}}},
                    OptionCase{"InitialOldNew", kInitial | kOld | kNew, {{false, null, 1}}, {{false, 1, 2}}},
                    OptionCase{"All",
                               kInitial | kPrior | kOld | kNew,
                               {{false, null, 1}},
                               {{true, 1, null}, {false, 1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueObserving, ObserversRunInTheOrderTheyWereAdded) {
  auto track = std::make_shared<Track>();
  std::vector<std::string> calls;
  auto observer = [&calls](std::string name) {
    // The name is copied into the callback because the parameter is gone once the factory returns;
    // the list is shared by reference.
    return [&calls, name](pal::Object&, const std::string&, const KeyValueChange&) { calls.push_back(name); };
  };
  auto a = track->addObserver("status", kNew, observer("a"));
  auto b = track->addObserver("status", kNew, observer("b"));
  auto c = track->addObserver("status", kNew, observer("c"));
  track->setStatus(1);
  EXPECT_THAT(calls, testing::ElementsAre("a", "b", "c"));

  calls.clear();
  b.reset();
  // A new observation joins at the end and does not take the place that b left.
  auto d = track->addObserver("status", kNew, observer("d"));
  track->setStatus(2);
  EXPECT_THAT(calls, testing::ElementsAre("a", "c", "d"));
}

TEST(KeyValueObserving, ObserversSeeOnlyTheirKeyAndTheChangingObject) {
  auto track = std::make_shared<Track>();
  auto other = std::make_shared<Track>();
  std::vector<std::pair<pal::Object*, std::string>> calls;
  // The object and key arrive as arguments, so one callback can serve several observations and
  // tell them apart.
  auto token = track->addObserver("title", kNew, [&](pal::Object& object, const std::string& key, auto&) {
    calls.emplace_back(&object, key);
  });
  track->setStatus(3);
  other->setTitle("elsewhere");
  EXPECT_TRUE(calls.empty());
  track->setTitle("here");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, track.get());
  EXPECT_EQ(calls[0].second, "title");
}

TEST(KeyValueObserving, ReadOnlyPropertyAnnouncesItsOwnChange) {
  auto track = std::make_shared<Track>();
  Recorder recorder;
  auto token = track->addObserver("finished", kOld | kNew, recorder.observer());
  track->finish();
  // The old value false shows that it was read at the will notice, before finish() set the field.
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, false, true}));
}

TEST(KeyValueObserving, NestedNoticesForOneKeyDeliverOnceWithOutermostValues) {
  auto track = std::make_shared<Track>();
  // The raw setter announces nothing, so the will and did calls below are the only source of
  // notices.
  track->storeStatus(1);
  Recorder recorder;
  auto token = track->addObserver("status", kOld | kNew | kPrior, recorder.observer());
  track->willChangeValueForKey("status");
  track->storeStatus(5);
  // A second will for a key already changing only deepens the nesting: no further prior notice is
  // sent and the old value stays 1.
  track->willChangeValueForKey("status");
  track->storeStatus(6);
  track->didChangeValueForKey("status");
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{true, 1, null}));
  track->storeStatus(7);
  // The outermost did delivers, reading the field now. The values 5 and 6 were passed through
  // inside the change and are not reported.
  track->didChangeValueForKey("status");
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{true, 1, null}, Notice{false, 1, 7}));
}

TEST(KeyValueObserving, DidWithoutWillIsIgnored) {
  auto track = std::make_shared<Track>();
  Recorder recorder;
  auto token = track->addObserver("status", kNew, recorder.observer());
  // With no open change there is no old value to pair with, so the call has no effect. Counting it
  // as minus one would upset the nesting of the next change.
  track->didChangeValueForKey("status");
  EXPECT_TRUE(recorder.notices.empty());
  track->setStatus(4);  // the stray did left nothing behind that would swallow the next notice
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, null, 4}));
}

TEST(KeyValueObserving, ValuesAreReadThroughTheSubclassGetter) {
  auto track = std::make_shared<ScaledTrack>();
  track->setStatus(1);
  Recorder recorder;
  auto token = track->addObserver("status", kInitial | kOld | kNew, recorder.observer());
  track->setStatus(2);
  // Both sides of the change are scaled, 10 and 20 for the stored 1 and 2, and so is the initial
  // value.
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, null, 10}, Notice{false, 10, 20}));
}

TEST(KeyValueObserving, FailedChangeIsNotAnnouncedAndLeavesNothingPending) {
  auto track = std::make_shared<Track>();
  Recorder recorder;
  auto token = track->addObserver("status", kNew, recorder.observer());
  // The change throws after the will notice, so the open change has to be taken back without a
  // did. Were it left open, the next setStatus would count as nested and deliver nothing.
  EXPECT_THROW(track->changeValueForKey("status", [] { throw std::runtime_error("refused"); }),
               std::runtime_error);
  EXPECT_TRUE(recorder.notices.empty());
  track->setStatus(8);
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, null, 8}));
}

TEST(KeyValueObserving, ObserverThrowingAtThePriorNoticeLeavesNothingPending) {
  auto track = std::make_shared<Track>();
  bool thrown = false;
  auto thrower = track->addObserver("status", kPrior, [&thrown](auto&, auto&, const KeyValueChange& change) {
    // Throws just once, so that the second change can show whether the first left anything behind.
    if (change.isPrior && !thrown) {
      thrown = true;
      throw std::runtime_error("observer failed");
    }
  });
  Recorder recorder;
  auto token = track->addObserver("status", kNew, recorder.observer());
  // The prior notice goes out before the field is changed, and an exception from it reaches the
  // caller of the setter. The recorder, which comes later and asked for no prior notice, hears
  // nothing.
  EXPECT_THROW(track->setStatus(1), std::runtime_error);
  EXPECT_TRUE(recorder.notices.empty());
  track->setStatus(2);
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, null, 2}));
}

TEST(KeyValueObserving, TokenLifetimeEndsTheObservation) {
  auto track = std::make_shared<Track>();
  int calls = 0;
  auto count = [&calls](pal::Object&, const std::string&, const KeyValueChange&) { ++calls; };
  EXPECT_FALSE(track->hasObserversForKey("status"));
  {
    auto token = track->addObserver("status", 0, count);
    EXPECT_TRUE(token.isActive());
    EXPECT_TRUE(track->hasObserversForKey("status"));
    // Moving hands the observation over without ending it, so the callback stays registered and
    // just one token remains active.
    ObservationToken moved = std::move(token);
    EXPECT_FALSE(token.isActive());
    EXPECT_TRUE(moved.isActive());
    track->setStatus(1);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_FALSE(track->hasObserversForKey("status"));
  track->setStatus(2);
  EXPECT_EQ(calls, 1);

  auto reassigned = track->addObserver("status", 0, count);
  // The new observation is made before the assignment ends the old one, so for a moment both
  // exist.
  reassigned = track->addObserver("title", 0, count);  // ends the first observation
  track->setStatus(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(track->hasObserversForKey("status"));
  EXPECT_TRUE(track->hasObserversForKey("title"));
}

// An observer object that owns its observation, as controllers do.
class StatusWatcher {
 public:
  StatusWatcher(Track& track, int& calls)
      : token_(track.addObserver("status", 0, [&calls](auto&, auto&, auto&) { ++calls; })) {}

 private:
  ObservationToken token_;
};

TEST(KeyValueObserving, DestroyedObserverIsNeverCalled) {
  auto track = std::make_shared<Track>();
  int calls = 0;
  auto watcher = std::make_unique<StatusWatcher>(*track, calls);
  track->setStatus(1);
  watcher.reset();
  track->setStatus(2);
  EXPECT_EQ(calls, 1);
}

TEST(KeyValueObserving, EndingReleasesWhatTheCallbackCaptured) {
  auto track = std::make_shared<Track>();
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  auto token = track->addObserver("status", 0, [captured](auto&, auto&, auto&) { ++*captured; });
  // From here on the callback holds the last strong reference, so the weak pointer shows exactly
  // when the callback is destroyed.
  captured.reset();
  EXPECT_FALSE(watch.expired());
  token.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(KeyValueObserving, ObservationOutlivingTheObjectEndsSafely) {
  auto track = std::make_shared<Track>();
  auto token = track->addObserver("status", 0, [](auto&, auto&, auto&) {});
  track.reset();
  // The token does not notice the object's end and still counts as active. Ending it afterwards
  // must work without touching the destroyed object.
  EXPECT_TRUE(token.isActive());
  token.reset();
  EXPECT_FALSE(token.isActive());
}

TEST(KeyValueObserving, RemovingItselfInsideItsCallbackIsSafe) {
  auto track = std::make_shared<Track>();
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  // Declared ahead of the observation so that the callback can refer to the token that the
  // assignment fills in.
  ObservationToken token;
  int calls = 0;
  token = track->addObserver("status", kNew, [&token, &calls, &watch, captured](auto&, auto&, auto&) {
    ++calls;
    // A reset normally waits for a running callback, but here that is the caller itself, and
    // waiting would never end.
    token.reset();
    // The callback is still running: what it captured must stay alive until it returns.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(*captured, 0);
  });
  captured.reset();
  track->setStatus(1);
  track->setStatus(2);
  EXPECT_EQ(calls, 1);
  // Once the callback has returned, nothing may hold on to it any longer, although its removal
  // began while it was running.
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(track->hasObserversForKey("status"));
}

TEST(KeyValueObserving, ChangesDuringDeliveryDoNotDisturbIt) {
  auto track = std::make_shared<Track>();
  std::vector<std::string> calls;
  // Both tokens exist before the first callback is made, because that callback resets one and
  // fills the other.
  ObservationToken second, added;
  auto first = track->addObserver("status", 0, [&](auto&, auto&, auto&) {
    calls.push_back("first");
    second.reset();  // a later observer removed before its turn is not called
    // Adds an observer on the first delivery alone; the second delivery finds it active and leaves
    // it.
    if (!added.isActive()) {
      added = track->addObserver("status", 0, [&](auto&, auto&, auto&) { calls.push_back("added"); });
    }
  });
  second = track->addObserver("status", 0, [&](auto&, auto&, auto&) { calls.push_back("second"); });
  auto third = track->addObserver("status", 0, [&](auto&, auto&, auto&) { calls.push_back("third"); });
  track->setStatus(1);
  // The observer added during the delivery has to wait for the next change, so a delivery cannot
  // be prolonged by the observers it creates.
  EXPECT_THAT(calls, testing::ElementsAre("first", "third"));
  calls.clear();
  track->setStatus(2);
  EXPECT_THAT(calls, testing::ElementsAre("first", "third", "added"));
}

TEST(KeyValueObserving, ChangeFromInsideACallbackIsDeliveredToo) {
  auto track = std::make_shared<Track>();
  Recorder recorder;
  auto token = track->addObserver("status", kOld | kNew, recorder.observer());
  auto bump = track->addObserver("status", kNew, [&](auto&, auto&, const KeyValueChange& change) {
    // The check on 1 ends the recursion: the nested change to 2 calls this observer again, and it
    // does nothing.
    if (change.newValue.intValue() == 1) {
      track->setStatus(2);
    }
  });
  track->setStatus(1);
  // The recorder was added first, so it has noted 0 to 1 before the other observer starts the
  // nested change from 1 to 2. By then the outer change is no longer open; otherwise the nested
  // one would be swallowed.
  EXPECT_THAT(recorder.notices, testing::ElementsAre(Notice{false, 0, 1}, Notice{false, 1, 2}));
}

TEST(KeyValueObserving, NoticesFromSeveralThreadsRunOnTheChangingThread) {
  constexpr int kThreads = 4;
  constexpr int kChanges = 200;
  auto track = std::make_shared<Track>();
  // Each thread sees its own counter, so an increment lands with the thread that runs the
  // callback, whichever one made the change.
  static thread_local int deliveredHere = 0;
  std::atomic<int> total{0};
  std::atomic<int> malformed{0};
  auto token = track->addObserver("status", kOld | kNew, [&](auto&, auto&, const KeyValueChange& change) {
    ++deliveredHere;
    ++total;
    // Changes from several threads overlap, so which old value goes with which new one is not
    // fixed. Only the presence of both as integers is checked.
    if (!change.oldValue.isInteger() || !change.newValue.isInteger()) {
      ++malformed;
    }
  });
  std::vector<std::thread> threads;
  std::vector<int> deliveredPerThread(kThreads, -1);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      deliveredHere = 0;
      for (int i = 0; i < kChanges; ++i) {
        track->setStatus(t * 1000 + i);
      }
      // Each thread writes to its own element, which needs no lock. The joins below make the
      // results visible to the main thread.
      deliveredPerThread[t] = deliveredHere;
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // Four threads with 200 changes each give 800 notices: overlapping changes on different threads
  // are not merged as nested changes on one thread are.
  EXPECT_EQ(total.load(), kThreads * kChanges);
  EXPECT_EQ(malformed.load(), 0);
  EXPECT_THAT(deliveredPerThread, testing::Each(kChanges));
}

TEST(KeyValueObserving, RemovalFromAnotherThreadWaitsForTheRunningCallback) {
  auto track = std::make_shared<Track>();
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  auto token = track->addObserver("status", 0, [&](pal::Object& object, auto&, auto&) {
    entered = true;
    // Stay inside until the removal has started (the observation has left the registry), so the removal
    // certainly overlaps this callback.
    while (object.hasObserversForKey("status")) {
      std::this_thread::yield();
    }
    finished = true;
  });
  std::thread changer([&] { track->setStatus(1); });
  // Makes sure that the callback is running before the removal starts; otherwise the reset might
  // find nothing to wait for.
  while (!entered) {
    std::this_thread::yield();
  }
  // Has to take the observation out of the registry first and wait second. The callback leaves its
  // loop once the key has no observers, so the opposite order would hang.
  token.reset();
  // Read before the join, since afterwards the callback has finished in any case and the check
  // would prove nothing.
  bool finishedWhenResetReturned = finished;
  changer.join();
  EXPECT_TRUE(finishedWhenResetReturned);
}

TEST(KeyValueObserving, ObserverIsNeverCalledAfterRemovalRacingDeliveries) {
  auto track = std::make_shared<Track>();
  std::atomic<bool> removed{false};
  std::atomic<int> lateCalls{0};
  std::atomic<int> calls{0};
  auto token = track->addObserver("status", kNew, [&](auto&, auto&, auto&) {
    ++calls;
    // The flag is set after the reset has returned, so a callback that sees it ran too late.
    if (removed) {
      ++lateCalls;
    }
  });
  std::atomic<bool> stop{false};
  std::vector<std::thread> changers;
  for (int t = 0; t < 2; ++t) {
    changers.emplace_back([&] {
      for (int i = 0; !stop; ++i) {
        track->setStatus(i);
      }
    });
  }
  // Lets deliveries get well under way so that the removal meets threads in the middle of changing
  // the value.
  while (calls < 50) {
    std::this_thread::yield();
  }
  token.reset();
  removed = true;
  // Taken while the changers may still be running. Since reset waits for callbacks in progress,
  // the count must already be final, and it is compared again after the threads have ended.
  int callsAtRemoval = calls;
  stop = true;
  for (auto& thread : changers) {
    thread.join();
  }
  EXPECT_EQ(lateCalls.load(), 0);
  EXPECT_EQ(calls.load(), callsAtRemoval);
}

}  // namespace
