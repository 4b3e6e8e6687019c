// The updater checks a configured feed on 127.0.0.1 and does nothing without one.

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "outside/updater/MZRUpdater.h"
#include "tests/support/ConnectionProbe.h"

// Includes pairs that comparing as text would get wrong, such as "1.10" and "1.9", and equal
// versions of different length.
TEST(Updater, VersionsCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool newer;
  } cases[] = {
      {"1.0.1", "1.0.0", true}, {"1.10", "1.9", true}, {"1.0", "1.0.0", false},
      {"0.9", "1.0", false},    {"2", "1.99.99", true}, {"1.0.0", "1.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MZRUpdater::isNewerVersion(c.a, c.b), c.newer) << c.a << " vs " << c.b;
  }
}

TEST(Updater, WithoutAFeedNothingIsChecked) {
  MZRUpdater updater;
  // An explicit empty override, so the result does not depend on the main bundle's Info.plist.
  updater.setFeedURL(std::nullopt);
  updater.autoCheckUpdate();
  updater.activeCheckUpdate();
  EXPECT_EQ(updater.checksStarted(), 0);
  EXPECT_FALSE(updater.availableVersion());
}

TEST(Updater, AFeedOfAnotherSchemeIsRefused) {
  MZRUpdater updater;
  updater.setFeedURL("file:///etc/passwd");
  updater.activeCheckUpdate();
  // The refusal comes before a worker starts, so the error can be read without waiting.
  EXPECT_EQ(updater.checksStarted(), 0);
  ASSERT_TRUE(updater.lastError());
}

TEST(Updater, APlainHttpFeedOffThisMachineIsRefusedWithoutAConnectionAndLogged) {
  testsupport::ConnectionProbe probe;
  // Proves first that a connection to this address would be noticed, which gives the zero at the
  // end its meaning.
  ASSERT_TRUE(probe.offAddressReachesProbe());
  MZRUpdater updater;
  updater.setFeedURL(probe.offAddress("/feed"));
  testing::internal::CaptureStderr();
  updater.activeCheckUpdate();
  updater.waitUntilIdle();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(updater.checksStarted(), 0);
  ASSERT_TRUE(updater.lastError());
  // The same reason must reach both the caller, through lastError, and standard error.
  EXPECT_NE(updater.lastError()->find("plain http to 0.0.0.0 is refused"), std::string::npos)
      << *updater.lastError();
  EXPECT_NE(log.find("player updater: plain http to 0.0.0.0 is refused"), std::string::npos) << log;
  EXPECT_EQ(probe.takeConnections(), 0);
}

TEST(Updater, ANewerVersionOnTheFeedIsKeptAndAnOlderOneIsNot) {
  httplib::Server server;
  // The handler reads this by reference, so changing it changes the next answer. That is done only
  // after waitUntilIdle, when no request is running.
  std::string answer = R"({"app_version": "99.0.0"})";
  server.Get("/feed", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(answer, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  // Waits until the server's loop runs before the first check is made.
  while (!server.is_running()) {
    std::this_thread::yield();
  }

  MZRUpdater updater;
  updater.setFeedURL("http://127.0.0.1:" + std::to_string(port) + "/feed");
  updater.autoCheckUpdate();
  updater.waitUntilIdle();
  EXPECT_EQ(updater.availableVersion(), "99.0.0");
  EXPECT_FALSE(updater.lastError());

  // Older than the running version, so the 99.0.0 found before must be cleared. This needs the
  // main bundle to name a version of at least 0.0.1: the fallback "0" would make the answer count
  // as newer.
  answer = R"({"app_version": "0.0.1"})";
  updater.activeCheckUpdate();
  updater.waitUntilIdle();
  EXPECT_FALSE(updater.availableVersion());

  // Still served with status 200, so the error has to come from parsing.
  answer = "not json";
  updater.activeCheckUpdate();
  updater.waitUntilIdle();
  EXPECT_TRUE(updater.lastError());

  server.stop();
  serving.join();
}

TEST(Updater, TheWindowPermissionFollowsTheCalls) {
  MZRUpdater updater;
  updater.canShowUpdaterWindow(false);
  EXPECT_FALSE(updater.isUpdaterWindowAllowed());
  updater.canShowUpdaterWindow(true);
  EXPECT_TRUE(updater.isUpdaterWindowAllowed());
}
