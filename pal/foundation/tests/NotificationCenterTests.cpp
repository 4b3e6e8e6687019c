/*
 * Posts notifications to centres and checks who is called, in what order and on which thread, and
 * that an observer stays silent once its ObservationToken has ended. An empty name or a null
 * sender in addObserver matches anything; the returned token keeps the observation alive until it
 * is reset or destroyed, so the tests hold tokens in variables even when they never read them. The
 * two tests at the end race removal against delivery, where reset may return only after a running
 * callback has finished.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pal/foundation/NotificationCenter.h"

namespace {

using pal::Notification;
using pal::NotificationCenter;
using pal::ObservationToken;

// Needs no members, since senders are told apart by identity alone.
class Sender : public pal::Object {};

// Records the observers' names in the order they are called.
struct CallLog {
  std::vector<std::string> calls;
  // The returned observer keeps a pointer to this log, so the log must stay in place while the
  // observation lives. It takes no lock, which suits tests that post from one thread.
  pal::NotificationObserver observer(std::string name) {
    return [this, name](const Notification&) { calls.push_back(name); };
  }
  // Empties the log as it reads it, so each expectation sees only the calls since the one before.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

TEST(NotificationCenter, DeliversByNameInTheOrderObserversWereAdded) {
  NotificationCenter center;
  CallLog log;
  auto a = center.addObserver("Play", nullptr, log.observer("a"));
  // Added between two "Play" observers on purpose: the expected order a, all, c shows that
  // observers of any name are not grouped before or after the named ones.
  auto all = center.addObserver("", nullptr, log.observer("all"));
  auto b = center.addObserver("Pause", nullptr, log.observer("b"));
  auto c = center.addObserver("Play", nullptr, log.observer("c"));

  center.post("Play");
  EXPECT_THAT(log.take(), testing::ElementsAre("a", "all", "c"));
  center.post("Pause");
  EXPECT_THAT(log.take(), testing::ElementsAre("all", "b"));
  center.post("Stop");
  EXPECT_THAT(log.take(), testing::ElementsAre("all"));
}

TEST(NotificationCenter, PassesNameSenderAndUserInfo) {
  NotificationCenter center;
  auto sender = std::make_shared<Sender>();
  std::vector<Notification> received;
  auto token = center.addObserver("Changed", nullptr, [&](const Notification& n) { received.push_back(n); });
  center.post("Changed", sender, pal::Dictionary{{"volume", 40}, {"muted", false}});
  // Checked without waiting, because post delivers before it returns.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].name, "Changed");
  EXPECT_EQ(received[0].object, sender);
  EXPECT_EQ(received[0].userInfo.at("volume"), pal::Value(40));
  EXPECT_EQ(received[0].userInfo.at("muted"), pal::Value(false));
}

struct SenderCase {
  const char* name;
  int poster;  // 0: no sender, 1: first, 2: second
  std::vector<std::string> called;
};

class NotificationSenderFilter : public testing::TestWithParam<SenderCase> {};

// A post without a sender reaches only the observer that asked for none; it does not count as
// coming from everybody.
TEST_P(NotificationSenderFilter, MatchesOnlyTheGivenSender) {
  NotificationCenter center;
  auto first = std::make_shared<Sender>();
  auto second = std::make_shared<Sender>();
  CallLog log;
  auto any = center.addObserver("Done", nullptr, log.observer("any"));
  auto fromFirst = center.addObserver("Done", first, log.observer("first"));
  auto fromSecond = center.addObserver("Done", second, log.observer("second"));
  pal::Ref<pal::Object> senders[] = {nullptr, first, second};
  center.post("Done", senders[GetParam().poster]);
  EXPECT_EQ(log.take(), GetParam().called);
}

// The case names become part of the test names, where GoogleTest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Table,
                         NotificationSenderFilter,
                         testing::Values(SenderCase{"NoSender", 0, {"any"}},
                                         SenderCase{"First", 1, {"any", "first"}},
                                         SenderCase{"Second", 2, {"any", "second"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationCenter, ObserverOfADeadSenderNeverFiresAgain) {
  NotificationCenter center;
  auto sender = std::make_shared<Sender>();
  int calls = 0;
  auto token = center.addObserver("", sender, [&](const Notification&) { ++calls; });
  center.post("Tick", sender);
  EXPECT_EQ(calls, 1);

  sender.reset();
  // New objects may reuse the dead sender's address; none of them is the sender.
  std::vector<std::shared_ptr<Sender>> newcomers;
  // The vector keeps each newcomer allocated, so the next one gets a different address: 16 tries
  // at landing on the freed one.
  for (int i = 0; i < 16; ++i) {
    newcomers.push_back(std::make_shared<Sender>());
    center.post("Tick", newcomers.back());
  }
  // A sender that has died must not turn into the null that means any sender, so this post has to
  // miss as well.
  center.post("Tick");
  EXPECT_EQ(calls, 1);
  token.reset();  // ending an observation the centre already dropped is fine
  EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenter, RemovedObserverIsNeverCalled) {
  NotificationCenter center;
  CallLog log;
  auto kept = center.addObserver("Tick", nullptr, log.observer("kept"));
  auto removed = center.addObserver("Tick", nullptr, log.observer("removed"));
  {
    // Leaving the block destroys this token, which must end the observation just as reset does
    // further down.
    auto scoped = center.addObserver("Tick", nullptr, log.observer("scoped"));
    center.post("Tick");
    EXPECT_THAT(log.take(), testing::ElementsAre("kept", "removed", "scoped"));
  }
  removed.reset();
  center.post("Tick");
  EXPECT_THAT(log.take(), testing::ElementsAre("kept"));
}

TEST(NotificationCenter, RemovalAndAdditionDuringDeliveryDoNotDisturbIt) {
  NotificationCenter center;
  CallLog log;
  // Declared ahead of the observers because the first callback resets and assigns them while it
  // runs.
  ObservationToken self, later, added;
  self = center.addObserver("Tick", nullptr, [&](const Notification&) {
    log.calls.push_back("self");
    // Ends the observation from within its own callback. Here reset must not wait for the callback
    // to finish, or it would wait for itself, and the callback must stay alive for the lines that
    // follow.
    self.reset();
    later.reset();
    added = center.addObserver("Tick", nullptr, log.observer("added"));
  });
  later = center.addObserver("Tick", nullptr, log.observer("later"));
  auto last = center.addObserver("Tick", nullptr, log.observer("last"));
  // The first callback removes "later" before its turn, so it is skipped in this same delivery,
  // while "added" joins too late and is first called by the second post.
  center.post("Tick");
  EXPECT_THAT(log.take(), testing::ElementsAre("self", "last"));
  center.post("Tick");
  EXPECT_THAT(log.take(), testing::ElementsAre("last", "added"));
}

TEST(NotificationCenter, DeliversOnThePostingThread) {
  NotificationCenter center;
  std::thread::id deliveredOn;
  auto token = center.addObserver("Tick", nullptr,
                                  [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id postedOn;
  std::thread poster([&] {
    postedOn = std::this_thread::get_id();
    center.post("Tick");
  });
  // Joining first makes both ids written by the other thread visible here.
  poster.join();
  EXPECT_EQ(deliveredOn, postedOn);
  EXPECT_NE(deliveredOn, std::this_thread::get_id());
}

TEST(NotificationCenter, SharedCentresAreSingletonsAndPrivateCentresAreSeparate) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
  EXPECT_EQ(&NotificationCenter::workspaceCenter(), &NotificationCenter::workspaceCenter());
  EXPECT_NE(&NotificationCenter::defaultCenter(), &NotificationCenter::workspaceCenter());

  NotificationCenter privateCenter;
  int privateCalls = 0;
  int workspaceCalls = 0;
  auto onPrivate =
      privateCenter.addObserver("WillSleep", nullptr, [&](const Notification&) { ++privateCalls; });
  // The shared centre outlives this test and the callback refers to a local counter, so the token
  // has to end the observation when the test does.
  auto onWorkspace = NotificationCenter::workspaceCenter().addObserver(
      "WillSleep", nullptr, [&](const Notification&) { ++workspaceCalls; });
  NotificationCenter::defaultCenter().post("WillSleep");
  NotificationCenter::workspaceCenter().post("WillSleep");
  EXPECT_EQ(privateCalls, 0);
  EXPECT_EQ(workspaceCalls, 1);
}

TEST(NotificationCenter, TokenOutlivingItsCentreEndsSafely) {
  auto center = std::make_unique<NotificationCenter>();
  auto token = center->addObserver("Tick", nullptr, [](const Notification&) {});
  // Destroys the centre while the token is active; the reset that follows must cope with having no
  // centre to remove itself from.
  center.reset();
  token.reset();
  EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenter, RemovalFromAnotherThreadWaitsForTheRunningCallback) {
  NotificationCenter center;
  std::atomic<bool> entered{false};
  std::atomic<bool> finished{false};
  bool probeReached = false;  // touched only on the posting thread
  // The empty name lets one observer receive both "Tick" and the "Probe" it posts to itself. The
  // nested call only sets the flag and returns, otherwise the probing would recurse without end.
  auto token = center.addObserver("", nullptr, [&](const Notification& notification) {
    if (notification.name == "Probe") {
      probeReached = true;
      return;
    }
    entered = true;
    // Stay inside until the removal has begun: from then on the observation takes no new notification,
    // so the probe posted from here stops reaching it, and the removal certainly overlaps this callback.
    do {
      probeReached = false;
      center.post("Probe");
    } while (probeReached);
    finished = true;
  });
  std::thread poster([&] { center.post("Tick"); });
  // Removal must not start before the callback is running, or there would be nothing for it to
  // wait for.
  while (!entered) {
    std::this_thread::yield();
  }
  token.reset();
  // Read before the join: once the poster has ended, finished is true in any case and would prove
  // nothing about reset.
  bool finishedWhenResetReturned = finished;
  poster.join();
  EXPECT_TRUE(finishedWhenResetReturned);
}

TEST(NotificationCenter, ConcurrentPostsAndRemovalsNeverCallARemovedObserver) {
  NotificationCenter center;
  constexpr int kObservers = 8;
  std::atomic<int> lateCalls{0};
  std::atomic<int> calls{0};
  std::vector<ObservationToken> tokens;
  // Atomics cannot be moved, and the callbacks hold plain pointers to them, so each flag has its
  // own allocation that stays put as the vector grows.
  std::vector<std::unique_ptr<std::atomic<bool>>> removed;
  for (int i = 0; i < kObservers; ++i) {
    removed.push_back(std::make_unique<std::atomic<bool>>(false));
    auto* flag = removed.back().get();
    tokens.push_back(center.addObserver("Tick", nullptr, [&, flag](const Notification&) {
      ++calls;
      if (*flag) {
        ++lateCalls;
      }
    }));
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 3; ++t) {
    posters.emplace_back([&] {
      while (!stop) {
        center.post("Tick");
      }
    });
  }
  for (int i = 0; i < kObservers; ++i) {
    // Waits for 20 further calls, so the posters are busy delivering when the removal comes. In
    // the last round one observer is still registered, so the count keeps rising and the wait
    // ends.
    int before = calls;
    while (calls < before + 20) {
      std::this_thread::yield();
    }
    // The flag goes up only after reset has returned. A callback that reset was still waiting for
    // reads false, so a late call is one that ran on after the removal was complete.
    tokens[i].reset();
    *removed[i] = true;
  }
  stop = true;
  for (auto& thread : posters) {
    thread.join();
  }
  EXPECT_EQ(lateCalls.load(), 0);
}

}  // namespace
