// Many threads on one controller at once: sending actions, reading properties, adding and removing
// monitors. Run under ThreadSanitizer too (-DPLAYER_TSAN=ON).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"

namespace {

// Counts calls, and counts separately any call that comes after its removal was complete.
class GuardedMonitor : public ZNPPlayerMonitor {
 public:
  // Overriding the general operation lets this monitor count messages of any kind. A late call is
  // counted in both counters.
  void receiveMessage(const ZNPPlayerMessage&, const ZNPPlayerActor&) override {
    if (removed.load()) {
      ++lateCalls;
    }
    ++calls;
  }
  // Written by the thread that removes the monitor and read by whichever thread delivers to it,
  // hence atomic.
  std::atomic<bool> removed{false};
  // Static because the churned monitors are destroyed during the test, and a count held in each
  // would be lost with it. It also outlives a test, so a test that checks it must reset it first.
  static inline std::atomic<int> lateCalls{0};
  std::atomic<int> calls{0};
};

// Counts objects of type T or derived from it; a null entry gives a failed cast and adds 0.
template <class T>
int countOf(const std::vector<pal::Ref<ZNPPlayerComponent>>& components) {
  int count = 0;
  for (const auto& component : components) {
    count += dynamic_cast<const T*>(component.get()) ? 1 : 0;
  }
  return count;
}

TEST(ZNPPlayerConcurrencyTests, OneComponentPerClassWhenThreadsAskAtOnce) {
  // Each round starts with a fresh controller, because the race for making the component can
  // happen only once per controller.
  for (int round = 0; round < 20; ++round) {
    PlayerRig rig;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
      threads.emplace_back([&, i] {
        // Threads spin here until all six exist. Without the gate the first could finish, and make
        // the component, before the last was started.
        while (!go.load()) {
        }
        // Two threads take each route: 0 and 3 send an action, 1 and 4 add a monitor, 2 and 5 read
        // a property. All three routes can be the one that makes the volume component.
        switch (i % 3) {
          case 0:
            rig.controller->sendActionType(ZNPPlayerVolumeActionType, nullptr, 10.0);
            break;
          case 1:
            rig.controller->addMonitor(std::make_shared<GuardedMonitor>(), ZNPPlayerVolumeComponentKey);
            break;
          default:
            (void)rig.controller->valueForPropertyKey(ZNPPlayerVolumePropertyKey);
        }
      });
    }
    go.store(true);
    // The threads hold references to the rig and the flag, so they must end before the count is
    // taken and before the round destroys both.
    for (auto& thread : threads) {
      thread.join();
    }
    ASSERT_EQ(countOf<TestVolumeComponent>(rig.controller->allPlayerComponents()), 1) << "round " << round;
  }
}

TEST(ZNPPlayerConcurrencyTests, ActionsAndMonitorChurnRaceFreeAndNoCallAfterRemoval) {
  PlayerRig rig;
  auto steady = std::make_shared<GuardedMonitor>();
  // Adding the monitor before the threads start also makes the volume component, so the steady
  // monitor is in place for the first action and its total can be checked exactly.
  rig.controller->addMonitor(steady, ZNPPlayerVolumeComponentKey);
  GuardedMonitor::lateCalls.store(0);

  constexpr int kSenders = 3;
  constexpr int kChurners = 3;
  // With 3 senders and 300 rounds there are 900 actions. At three messages each, the steady
  // monitor must end with 2700 calls.
  constexpr int kRounds = 300;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSenders; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, i] {
      for (int n = 0; n < kRounds; ++n) {
        // The values of the senders do not overlap: sender 1 uses 1000 to 1299 and sender 2 uses
        // 2000 to 2299, so no two actions carry the same volume.
        rig.controller->sendActionType(ZNPPlayerVolumeActionType, nullptr, static_cast<double>(i * 1000 + n));
        (void)rig.player->volume();
      }
    });
  }
  for (int i = 0; i < kChurners; ++i) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        auto monitor = std::make_shared<GuardedMonitor>();
        rig.controller->addMonitor(monitor, ZNPPlayerVolumeComponentKey);
        rig.controller->addMonitor(monitor, ZNPPlayerTimeComponentKey);
        rig.controller->removeMonitor(monitor.get(), ZNPPlayerVolumeComponentKey);
        // Set only once the removal has returned. A delivery already running when the removal
        // began is allowed, but the removal has to wait for it, so a call that sees this flag
        // counts as late. The monitor is still registered with the time component, which the
        // volume actions do not concern.
        monitor->removed.store(true);
        rig.controller->removeMonitor(monitor.get(), ZNPPlayerTimeComponentKey);
        // Released while other threads may still be delivering to the component.
      }
    });
  }
  // Senders are joined first because churners loop until stop is set. Joining a churner before
  // that would never return.
  for (int i = 0; i < kSenders; ++i) {
    threads[i].join();
  }
  stop.store(true);
  for (std::size_t i = kSenders; i < threads.size(); ++i) {
    threads[i].join();
  }

  // Every action reached the steady monitor three times: will, property, did.
  EXPECT_EQ(steady->calls.load(), kSenders * kRounds * 3);
  EXPECT_EQ(GuardedMonitor::lateCalls.load(), 0);
  auto component = rig.controller->awakeComponentForComponentKey(ZNPPlayerVolumeComponentKey);
  // Only the steady monitor may be left. A larger number would mean that a churned registration
  // survived its removal.
  EXPECT_EQ(component->allMonitors().size(), 1u);
}

// A monitor may remove itself (and others) from inside its own call without waiting for itself.
class SelfRemovingMonitor : public ZNPPlayerMonitor {
 public:
  explicit SelfRemovingMonitor(pal::Ref<ZNPPlayerController> controller)
      : controller_(std::move(controller)) {}
  void receiveMessage(const ZNPPlayerMessage&, const ZNPPlayerActor&) override {
    ++calls;
    controller_->removeMonitor(this, ZNPPlayerVolumeComponentKey);
  }
  int calls = 0;

 private:
  // Owning the controller makes no cycle, since the component does not keep its monitors alive.
  pal::Ref<ZNPPlayerController> controller_;
};

TEST(ZNPPlayerConcurrencyTests, MonitorCanRemoveItselfDuringDelivery) {
  PlayerRig rig;
  auto monitor = std::make_shared<SelfRemovingMonitor>(rig.controller);
  rig.controller->addMonitor(monitor, ZNPPlayerVolumeComponentKey);
  rig.player->setVolume(5);  // three messages; only the first reaches the monitor
  // The removal takes effect at once, in the middle of an action. If it waited for the end of the
  // action, the count would be 3.
  EXPECT_EQ(monitor->calls, 1);
}

}  // namespace
