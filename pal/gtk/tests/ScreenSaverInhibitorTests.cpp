/*
 * Tests the inhibitor over real D-Bus calls on a private bus, apart from the desktop's own
 * session. The fixture starts the daemon and opens the connection the inhibitor uses, while the
 * fake service is reached through the same daemon by its address. Tests that need the service
 * declare it before the inhibitor, so the inhibitor is destroyed first and its last releases still
 * find the service running.
 */
#include "pal/gtk/ScreenSaverInhibitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pal/gtk/tests/FakeScreenSaver.h"

namespace pal::gtk {
namespace {

using Calls = std::vector<std::string>;

// A private session bus (a dbus-daemon of its own) and the inhibitor's connection to it.
class ScreenSaverInhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
    // A connection of the test's own, not GLib's shared session one. The message bus flag makes it
    // register with the daemon, which calls to a named service need.
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // A failure here skips the test body but TearDown still runs, which is why that checks for a
    // null connection.
    ASSERT_NE(connection_, nullptr);
  }
  void TearDown() override {
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  std::unique_ptr<ScreenSaverInhibitor> inhibitor() {
    return std::make_unique<ScreenSaverInhibitor>("com.example.player", connection_);
  }

  GTestDBus* bus_ = nullptr;
  std::string address_;
  GDBusConnection* connection_ = nullptr;
};

TEST_F(ScreenSaverInhibitorTest, WithoutTheServiceNothingIsHeld) {
  auto subject = inhibitor();
  EXPECT_EQ(subject->inhibit("Playing"), std::nullopt);
  EXPECT_FALSE(subject->uninhibit(1));
}

TEST_F(ScreenSaverInhibitorTest, HoldsAndReleasesThroughTheServiceByItsCookies) {
  testsupport::FakeScreenSaver service(address_);
  ASSERT_TRUE(service.isServing());
  auto subject = inhibitor();
  const auto first = subject->inhibit("Playing");
  const auto second = subject->inhibit("Playing again");
  // This tests that cookies were given, not their values, so a cookie of 0 would pass too.
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(subject->uninhibit(*first));
  EXPECT_FALSE(subject->uninhibit(*first)) << "a cookie is given back once";
  EXPECT_FALSE(subject->uninhibit(*second + 100)) << "a cookie it never got";
  // uninhibit ran three times but one UnInhibit is recorded: the repeated and the unknown cookie
  // leave no trace at the service.
  EXPECT_EQ(service.calls(),
            (Calls{"Inhibit com.example.player Playing", "Inhibit com.example.player Playing again",
                   "UnInhibit " + std::to_string(*first)}));
  EXPECT_EQ(service.held(), (std::set<std::uint32_t>{*second}));
}

TEST_F(ScreenSaverInhibitorTest, WhatIsStillHeldIsReleasedWhenTheInhibitorEnds) {
  testsupport::FakeScreenSaver service(address_);
  ASSERT_TRUE(service.isServing());
  auto subject = inhibitor();
  ASSERT_TRUE(subject->inhibit("one"));
  ASSERT_TRUE(subject->inhibit("two"));
  subject.reset();
  EXPECT_TRUE(service.held().empty());
  // Two Inhibit calls and one UnInhibit for each of them.
  EXPECT_EQ(service.calls().size(), 4u);
}

TEST_F(ScreenSaverInhibitorTest, ARefusalHoldsNothing) {
  testsupport::FakeScreenSaver service(address_, /*refuse=*/true);
  ASSERT_TRUE(service.isServing());
  auto subject = inhibitor();
  // Capture has to begin before the call, as the refusal is written to stderr during it.
  testing::internal::CaptureStderr();
  EXPECT_EQ(subject->inhibit("Playing"), std::nullopt);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("refused by the test"), std::string::npos);
  subject.reset();
  // No UnInhibit follows even after the inhibitor is destroyed, since a refusal leaves no cookie
  // to give back.
  EXPECT_EQ(service.calls(), (Calls{"Inhibit com.example.player Playing"}));
}

}  // namespace
}  // namespace pal::gtk
