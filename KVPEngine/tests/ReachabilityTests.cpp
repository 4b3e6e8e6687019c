// Reachability: classification of the flags, change notices on the run loop that started the notifier,
// the wake rules from injected statuses, and the live source's reading of routes and links.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include <arpa/inet.h>

#include "KVPEngine/Network/MZRNetlinkReachabilitySource.h"
#include "KVPEngine/Network/MZRReachability.h"
#include "KVPEngine/tests/NetworkTestServer.h"
#include "pal/system/WorkspaceNotifications.h"
#include "tests/support/TempDir.h"

namespace {

// A status source the test drives: flags and Wi-Fi name set by hand, changes fired by hand.
class InjectedSource : public MZRReachabilityStatusSource {
 public:
  // Shared by the test and the source. The source is moved into the reachability object, so the
  // test keeps this state to go on driving it. The mutex guards only the handler; flags and
  // readable are atomic.
  struct State {
    std::atomic<std::uint32_t> flags{0};
    std::optional<std::string> ssid;
    std::atomic<bool> readable{true};
    std::mutex mutex;
    ChangeHandler handler;
    // Copies the handler under the lock and calls it outside, so a handler that itself starts or
    // stops watching does not deadlock on the mutex.
    void fire() {
      ChangeHandler h;
      {
        std::lock_guard lock(mutex);
        h = handler;
      }
      if (h) {
        h();
      }
    }
  };
  explicit InjectedSource(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // No value means the flags could not be read, which differs from a successful read of 0.
  std::optional<std::uint32_t> currentFlags() override {
    return state_->readable ? std::optional(state_->flags.load()) : std::nullopt;
  }
  std::optional<std::string> wifiNetworkName() override { return state_->ssid; }
  bool startWatching(ChangeHandler handler) override {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
    return true;
  }
  // Clearing the handler makes a later fire() do nothing, and lets a test see that watching has
  // stopped.
  void stopWatching() override {
    std::lock_guard lock(state_->mutex);
    state_->handler = nullptr;
  }

 private:
  std::shared_ptr<State> state_;
};

constexpr std::uint32_t kReachable = MZRReachabilityFlagReachable;
constexpr std::uint32_t kRequired = MZRReachabilityFlagConnectionRequired;
constexpr std::uint32_t kOnTraffic = MZRReachabilityFlagConnectionOnTraffic;
constexpr std::uint32_t kOnDemand = MZRReachabilityFlagConnectionOnDemand;
constexpr std::uint32_t kIntervention = MZRReachabilityFlagInterventionRequired;

TEST(ReachabilityTest, FlagsAreClassified) {
  struct Case {
    std::uint32_t flags;
    std::optional<std::string> ssid;
    MZRNetworkStatus status;
  };
  // Neighbouring rows differ in the one thing that decides. Reachable with a required connection
  // counts as Wi-Fi if it comes up on traffic, but as not reachable once intervention is needed
  // too. In the last row nothing is required, yet intervention still cancels the on-traffic path
  // to Wi-Fi, and without a network name the result is WWAN.
  const Case cases[] = {
      {0, std::nullopt, MZRNetworkStatusNotReachable},
      {kRequired | kOnTraffic, std::nullopt, MZRNetworkStatusNotReachable},
      {kReachable | kRequired, std::nullopt, MZRNetworkStatusNotReachable},
      {kReachable | kRequired | kOnTraffic | kIntervention, std::nullopt, MZRNetworkStatusNotReachable},
      {kReachable | kRequired | kOnTraffic, std::nullopt, MZRNetworkStatusReachableViaWiFi},
      {kReachable | kOnDemand, std::nullopt, MZRNetworkStatusReachableViaWiFi},
      {kReachable, std::string("home"), MZRNetworkStatusReachableViaWiFi},
      {kReachable, std::string(""), MZRNetworkStatusReachableViaWWAN},
      {kReachable, std::nullopt, MZRNetworkStatusReachableViaWWAN},
      {kReachable | kOnTraffic | kIntervention, std::nullopt, MZRNetworkStatusReachableViaWWAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    auto state = std::make_shared<InjectedSource::State>();
    state->ssid = c.ssid;
    state->flags = c.flags;
    auto reachability = MZRReachability::reachabilityWithSource(std::make_unique<InjectedSource>(state));
    // The first call is given the flags, the second fetches them through the source; both must
    // agree. connectionRequired() follows its own bit alone: the second row is not reachable, yet
    // still requires a connection.
    EXPECT_EQ(reachability->networkStatusForFlags(c.flags), c.status);
    EXPECT_EQ(reachability->currentReachabilityStatus(), c.status);
    EXPECT_EQ(reachability->connectionRequired(), (c.flags & kRequired) != 0);
  }
  auto state = std::make_shared<InjectedSource::State>();
  state->flags = kReachable | kRequired;
  // The stored flags include the required bit, so the false expected from connectionRequired()
  // shows that an unreadable source counts as having no flags.
  state->readable = false;
  auto unreadable = MZRReachability::reachabilityWithSource(std::make_unique<InjectedSource>(state));
  EXPECT_EQ(unreadable->currentReachabilityStatus(), MZRNetworkStatusNotReachable);
  EXPECT_FALSE(unreadable->connectionRequired());
  EXPECT_FALSE(MZRReachability::reachabilityWithSource(nullptr));
  EXPECT_FALSE(MZRReachability::reachabilityWithHostName(""));
}

TEST(ReachabilityTest, ChangesArePostedOnTheNotifiersRunLoop) {
  auto state = std::make_shared<InjectedSource::State>();
  auto reachability = MZRReachability::reachabilityWithSource(std::make_unique<InjectedSource>(state));
  ASSERT_TRUE(reachability->startNotifier());
  // Created after the notifier has started, so the captured text holds only what is logged from
  // here on.
  networktest::LogCapture capture;
  std::vector<std::pair<MZRNetworkStatus, bool>> seen;  // status, delivered on the main thread
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      MZRReachability_ChangedNotification, reachability, [&](const pal::Notification& notification) {
        auto sender = std::dynamic_pointer_cast<MZRReachability>(notification.object);
        seen.emplace_back(sender->currentReachabilityStatus(), pal::RunLoop::isMainThread());
      });
  // Each value gives a different status from the one before: WWAN, then not reachable, then Wi-Fi
  // through on-demand.
  for (std::uint32_t flags : {kReachable, 0u, kReachable | kOnDemand}) {
    state->flags = flags;
    std::thread([state] { state->fire(); }).join();  // the source signals from a thread of its own
    // The count is taken after the signalling thread has been joined, which works because delivery
    // waits for the main run loop. A notice posted directly on the source's thread would already
    // be counted here, and the wait below would time out.
    const auto before = seen.size();
    ASSERT_TRUE(networktest::runMainLoopUntil([&] { return seen.size() > before; }));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<MZRNetworkStatus, bool>>{{MZRNetworkStatusReachableViaWWAN, true},
                                                                  {MZRNetworkStatusNotReachable, true},
                                                                  {MZRNetworkStatusReachableViaWiFi, true}}));
  EXPECT_THAT(capture.text(), ::testing::HasSubstr("[NetWork] Reachability changed to 3"));

  reachability->stopNotifier();
  // Stopping the notifier must reach the source's stopWatching(), which empties the handler.
  EXPECT_FALSE(state->handler);
}

// The notifier is never started here: change notices are posted by hand. The counts are checked
// right after each post without running the loop, so the reactions have to happen inside the post
// itself.
TEST(ReachabilityTest, WakeWithoutNetworkOwesOneNoticeUntilTheNetworkReturns) {
  auto state = std::make_shared<InjectedSource::State>();
  auto reachability = MZRReachability::reachabilityWithSource(std::make_unique<InjectedSource>(state));
  int notices = 0;
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      MZRWorkspaceDidWakeAndNetworkReachable, nullptr, [&](const pal::Notification&) { ++notices; });

  // The flags start at 0, so this wake finds no network and the notice is owed instead of sent.
  pal::WorkspaceNotifications::postDidWake();
  EXPECT_TRUE(reachability->waitingForNetworkReachable());
  EXPECT_EQ(notices, 0);

  // A change that still has no network owes nothing yet.
  pal::NotificationCenter::defaultCenter().post(MZRReachability_ChangedNotification, reachability);
  EXPECT_EQ(notices, 0);

  state->flags = kReachable;
  pal::NotificationCenter::defaultCenter().post(MZRReachability_ChangedNotification, reachability);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(reachability->waitingForNetworkReachable());
  // The debt was paid by the previous change, so another change with the network still up must not
  // tell again.
  pal::NotificationCenter::defaultCenter().post(MZRReachability_ChangedNotification, reachability);
  EXPECT_EQ(notices, 1);

  // Waking with the network up tells at once and owes nothing.
  pal::WorkspaceNotifications::postDidWake();
  EXPECT_EQ(notices, 2);
  EXPECT_FALSE(reachability->waitingForNetworkReachable());
}

TEST(ReachabilityLiveSourceTest, ReachableThroughARouteWhoseLinkIsUp) {
  testsupport::TempDir root("netroot");
  // Paths are relative to the temporary root, which takes the place of "/" for the source. The
  // stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // source reads it. Writing a path again replaces its contents.
  auto writeFile = [&](const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories((root.path() / path).parent_path());
    std::ofstream(root.path() / path) << text;
  };
  const std::string header =
      "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
  writeFile("sys/class/net/eth0/operstate", "up\n");
  writeFile("sys/class/net/wlan0/operstate", "down\n");

  // Only a local network route on eth0 (192.168.1.0/24) and a default route over a link that is down.
  writeFile("proc/net/route", header + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n" +
                                  "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  in_addr local{};
  inet_pton(AF_INET, "192.168.1.20", &local);
  EXPECT_EQ(MZRNetlinkReachabilitySource(local.s_addr, root.path()).currentFlags(), kReachable);
  // Address 0 does not match the eth0 network, which leaves the default route, and its link wlan0
  // is down. The routes are readable, so the answer is 0 and not an absent value.
  EXPECT_EQ(MZRNetlinkReachabilitySource(0, root.path()).currentFlags(), 0u);

  // Only the link state changes while the route table stays as it was, so the new answer comes
  // from operstate alone.
  writeFile("sys/class/net/wlan0/operstate", "up\n");
  EXPECT_EQ(MZRNetlinkReachabilitySource(0, root.path()).currentFlags(), kReachable);

  // Without a route table the answer is no value at all, which keeps "cannot tell" apart from "no
  // route".
  EXPECT_EQ(MZRNetlinkReachabilitySource(0, root.path() / "missing").currentFlags(), std::nullopt);
}

// Each handler holds a token; a released token shows the watcher let go of that handler.
TEST(ReachabilityLiveSourceTest, WatchingStartsRestartsAndStops) {
  // Built without a substitute root, so this test opens the system's own netlink socket and is
  // skipped where that is refused.
  MZRNetlinkReachabilitySource source;
  auto first = std::make_shared<int>(1);
  // The token is moved into the handler, leaving this weak pointer as the test's only view of it.
  // It expires once the last copy of the handler is destroyed.
  std::weak_ptr<int> firstHeld = first;
  if (!source.startWatching([token = std::move(first)] {})) {
    GTEST_SKIP() << "no netlink route socket in this environment";
  }
  EXPECT_FALSE(firstHeld.expired());

  // Starting again replaces the first watch and its handler.
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> secondHeld = second;
  ASSERT_TRUE(source.startWatching([token = std::move(second)] {}));
  // Checked without waiting: the old handler must be gone by the time startWatching() returns. The
  // same holds for stopWatching() below.
  EXPECT_TRUE(firstHeld.expired());
  EXPECT_FALSE(secondHeld.expired());

  source.stopWatching();
  EXPECT_TRUE(secondHeld.expired());
  source.stopWatching();  // stopping twice is harmless
  EXPECT_TRUE(secondHeld.expired());
}

}  // namespace
