#include "KVPBaseKit/Device/MZRDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pal/system/HeadlessDisplaySleepAssertion.h"
#include "pal/system/SystemRoot.h"
#include "pal/system/WorkspaceNotifications.h"
#include "tests/support/TempDir.h"

namespace {

// Points pal/system at a fake machine for one test.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { pal::SystemRoot::setPath(root_.path()); }
  void TearDown() override { pal::SystemRoot::setPath("/"); }

  void write(const std::string& relative, const std::string& content) {
    testsupport::writeFile(root_.path() / relative, content);
  }

  testsupport::TempDir root_{"device"};
};

TEST_F(DeviceTest, IdentifierFormsAndStability) {
  write("etc/machine-id", "123456789abcdef0123456789abcdef0\n");
  EXPECT_EQ(MZRDevice::systemGUID(), "12345678-9ABC-DEF0-1234-56789ABCDEF0");
  EXPECT_EQ(MZRDevice::deviceID(), MZRDevice::systemGUID());
  EXPECT_EQ(MZRDevice::deviceIDin32Bit(), "123456789abcdef0123456789abcdef0");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MZRDevice::deviceID(), "12345678-9ABC-DEF0-1234-56789ABCDEF0");
  }
}

TEST_F(DeviceTest, NoIdentifierWhenNothingIsReadable) {
  EXPECT_EQ(MZRDevice::systemGUID(), std::nullopt);
  EXPECT_EQ(MZRDevice::deviceID(), std::nullopt);
  EXPECT_EQ(MZRDevice::deviceIDin32Bit(), std::nullopt);
}

TEST_F(DeviceTest, MachineModelOrUnknown) {
  EXPECT_EQ(MZRDevice::machine(), "Unknown Mac");
  write("sys/class/dmi/id/product_name", "\n");
  EXPECT_EQ(MZRDevice::machine(), "Unknown Mac");
  write("sys/class/dmi/id/product_name", "XPS 13 9310\n");
  EXPECT_EQ(MZRDevice::machine(), "XPS 13 9310");
  EXPECT_EQ(MZRDevice::currentWifiRouterMacAddress(), std::nullopt);
}

// The Wi-Fi router: the neighbour entry of the default route's gateway, only on a Wi-Fi interface.
TEST_F(DeviceTest, WifiRouterIsTheDefaultGatewaysNeighbourOnAWifiInterface) {
  constexpr const char* kRoutes =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // 192.168.1.1 as the kernel writes it; a wired route with a higher metric beside it.
  const std::string wifiDefault = std::string(kRoutes) +
                                  "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                  "eth0\t00000000\t0100000A\t0003\t0\t0\t700\t00000000\t0\t0\t0\n";
  const std::string wiredDefault =
      std::string(kRoutes) + "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  const std::string noGateway =
      std::string(kRoutes) + "wlan0\t00000000\t00000000\t0001\t0\t0\t600\t00000000\t0\t0\t0\n";
  const std::string arpHeader =
      "IP address       HW type     Flags       HW address            Mask     Device\n";
  const std::string neighbours =
      arpHeader +
      "192.168.1.1      0x1         0x2         c8:3a:35:aa:bb:cc     *        wlan0\n"
      "10.0.0.1         0x1         0x2         00:11:22:33:44:55     *        eth0\n";
  const std::string incomplete =
      arpHeader + "192.168.1.1      0x1         0x0         00:00:00:00:00:00     *        wlan0\n";
  const std::string otherDevice =
      arpHeader + "192.168.1.1      0x1         0x2         c8:3a:35:aa:bb:cc     *        eth0\n";
  struct Case {
    const char* name;
    std::string routes;
    std::string arp;
    bool wireless;
    std::optional<std::string> router;
  };
  const Case cases[] = {
      {"wifi default route", wifiDefault, neighbours, true, "c8:3a:35:aa:bb:cc"},
      {"not a wifi interface", wifiDefault, neighbours, false, std::nullopt},
      {"wired default route", wiredDefault, neighbours, true, std::nullopt},
      {"no gateway", noGateway, neighbours, true, std::nullopt},
      {"neighbour not resolved", wifiDefault, incomplete, true, std::nullopt},
      {"neighbour on another device", wifiDefault, otherDevice, true, std::nullopt},
      {"no neighbour table", wifiDefault, "", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_.path() / "sys");
    std::filesystem::remove_all(root_.path() / "proc");
    write("sys/class/net/eth0/address", "52:54:00:00:00:01\n");
    write("sys/class/net/wlan0/address", "a4:5e:60:00:00:02\n");
    if (c.wireless) {
      write("sys/class/net/wlan0/wireless/.keep", "");
    }
    write("proc/net/route", c.routes);
    if (!c.arp.empty()) {
      write("proc/net/arp", c.arp);
    }
    EXPECT_EQ(MZRDevice::currentWifiRouterMacAddress(), c.router);
  }
}

TEST_F(DeviceTest, MacAddresses) {
  struct Interface {
    std::string name, address, type;
    bool up;
  };
  struct Case {
    const char* name;
    std::vector<Interface> interfaces;
    std::optional<std::string> route;
    std::optional<std::string> primary, active, activeNetwork;
  };
  const Interface eth0Up{"eth0", "52:54:00:00:00:01", "1", true};
  const Interface eth0Down{"eth0", "52:54:00:00:00:01", "1", false};
  const Interface wlanUp{"wlan0", "a4:5e:60:00:00:02", "1", true};
  const Interface bridgeUp{"br0", "02:42:00:00:00:03", "1", true};
  const Interface loopback{"lo", "00:00:00:00:00:00", "772", true};
  const Interface zeroEth{"eth0", "00:00:00:00:00:00", "1", true};
  const Interface tunnel{"tun0", "", "65534", true};
  const Case cases[] = {
      {"PrimaryUp",
       {eth0Up, loopback},
       "eth0",
       "52:54:00:00:00:01",
       "52:54:00:00:00:01",
       "52:54:00:00:00:01"},
      {"PrimaryDownOtherUp",
       {eth0Down, wlanUp},
       "eth0",
       "52:54:00:00:00:01",
       "a4:5e:60:00:00:02",
       "a4:5e:60:00:00:02"},
      {"NothingUpFallsBackToPrimary",
       {eth0Down},
       "eth0",
       "52:54:00:00:00:01",
       std::nullopt,
       "52:54:00:00:00:01"},
      {"NoDefaultRoute", {wlanUp}, std::nullopt, std::nullopt, "a4:5e:60:00:00:02", "a4:5e:60:00:00:02"},
      {"PrimaryBeforeOthersByName",
       {bridgeUp, wlanUp},
       "wlan0",
       "a4:5e:60:00:00:02",
       "a4:5e:60:00:00:02",
       "a4:5e:60:00:00:02"},
      {"FirstByNameWhenPrimaryHasNoAddress",
       {tunnel, wlanUp, bridgeUp},
       "tun0",
       std::nullopt,
       "02:42:00:00:00:03",
       "02:42:00:00:00:03"},
      {"AllZeroAddressesAreNoAnswer", {zeroEth, loopback}, "eth0", std::nullopt, std::nullopt, std::nullopt},
      {"NoInterfaces", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir machine("device-net");
    pal::SystemRoot::setPath(machine.path());
    for (const auto& i : c.interfaces) {
      testsupport::writeFile(machine / ("sys/class/net/" + i.name + "/address"), i.address + "\n");
      testsupport::writeFile(machine / ("sys/class/net/" + i.name + "/type"), i.type + "\n");
      testsupport::writeFile(machine / ("sys/class/net/" + i.name + "/operstate"), i.up ? "up\n" : "down\n");
    }
    if (c.route) {
      testsupport::writeFile(
          machine / "proc/net/route",
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" + *c.route +
              "\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    }
    EXPECT_EQ(MZRDevice::macAddress(), c.primary);
    EXPECT_EQ(MZRDevice::macAddressWithActiveInterface(false), c.primary);
    EXPECT_EQ(MZRDevice::macAddressWithActiveInterface(true), c.active);
    EXPECT_EQ(MZRDevice::activeNetworkMacAddress(), c.activeNetwork);
  }
}

TEST_F(DeviceTest, DisplaySleepHoldsOneAssertionAndReleasesOnce) {
  auto host = std::make_shared<pal::HeadlessDisplaySleepAssertion>();
  pal::DisplaySleepAssertion::setCurrent(host);
  EXPECT_EQ(MZRDevice::assertionID(), 0u);

  MZRDevice::displaySleepEnabled(false);
  const auto held = MZRDevice::assertionID();
  EXPECT_NE(held, 0u);
  MZRDevice::displaySleepEnabled(false);
  EXPECT_EQ(MZRDevice::assertionID(), held);
  EXPECT_EQ(host->holdCount(), 1u);
  EXPECT_EQ(host->heldReasons(), std::vector<std::string>{"Describe Activity Type"});

  MZRDevice::displaySleepEnabled(true);
  EXPECT_EQ(MZRDevice::assertionID(), 0u);
  MZRDevice::displaySleepEnabled(true);
  EXPECT_FALSE(host->isHeld());
  EXPECT_EQ(host->releaseCount(), 1u);
  pal::DisplaySleepAssertion::setCurrent(nullptr);
}

TEST_F(DeviceTest, ARefusedAssertionLeavesNoneHeld) {
  auto host = std::make_shared<pal::HeadlessDisplaySleepAssertion>();
  host->setRefusesHold(true);
  pal::DisplaySleepAssertion::setCurrent(host);
  MZRDevice::displaySleepEnabled(false);
  EXPECT_EQ(MZRDevice::assertionID(), 0u);
  // A later hold that succeeds is taken.
  host->setRefusesHold(false);
  MZRDevice::displaySleepEnabled(false);
  EXPECT_NE(MZRDevice::assertionID(), 0u);
  MZRDevice::displaySleepEnabled(true);
  EXPECT_FALSE(host->isHeld());
  pal::DisplaySleepAssertion::setCurrent(nullptr);
}

TEST_F(DeviceTest, ReleaseGoesToTheHostThatGrantedTheAssertion) {
  auto first = std::make_shared<pal::HeadlessDisplaySleepAssertion>();
  pal::DisplaySleepAssertion::setCurrent(first);
  MZRDevice::displaySleepEnabled(false);
  auto second = std::make_shared<pal::HeadlessDisplaySleepAssertion>();
  pal::DisplaySleepAssertion::setCurrent(second);
  MZRDevice::displaySleepEnabled(true);
  EXPECT_FALSE(first->isHeld());
  EXPECT_EQ(second->releaseCount(), 0u);
  pal::DisplaySleepAssertion::setCurrent(nullptr);
}

TEST_F(DeviceTest, InstancesFollowSleepAndWake) {
  auto device = std::make_shared<MZRDevice>();
  std::vector<bool> seen;
  auto token = device->addObserver("sleep", pal::KeyValueObservingOptionNew,
                                   [&](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
                                     seen.push_back(change.newValue.boolValue());
                                   });
  EXPECT_FALSE(device->isSleeping());
  pal::WorkspaceNotifications::postWillSleep();
  EXPECT_TRUE(device->isSleeping());
  EXPECT_EQ(device->valueForKey("sleep"), pal::Value(true));
  pal::WorkspaceNotifications::postDidWake();
  EXPECT_FALSE(device->isSleeping());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  // A device that has gone away is no longer called.
  device.reset();
  pal::WorkspaceNotifications::postWillSleep();
  pal::WorkspaceNotifications::postDidWake();
}

}  // namespace
