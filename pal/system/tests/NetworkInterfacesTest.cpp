/*
 * Checks NetworkInterfaces against a made-up sys/class/net and proc/net/route in a temporary
 * folder. FakeNetTree writes the files and hands out a reader rooted there; each test then
 * compares the reader's answers with a table or with fixed values. Interface folders and the route
 * table are written separately, so a test sets up just the part it needs. The static address
 * functions are tested on text alone.
 */
#include "pal/system/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// Owns the temporary folder that its readers point into, so the tree must stay alive while a
// reader from interfaces() is in use.
class FakeNetTree {
 public:
  void add(const std::string& name,
           const std::string& address,
           const std::string& type,
           const std::string& operstate,
           std::optional<std::string> carrier = std::nullopt) {
    const auto folder = root_.path() / "sys/class/net" / name;
    testsupport::writeFile(folder / "address", address + "\n");
    testsupport::writeFile(folder / "type", type + "\n");
    testsupport::writeFile(folder / "operstate", operstate + "\n");
    // With no value given the carrier file is left out altogether, which is not the same as a
    // carrier that reads "0".
    if (carrier) {
      testsupport::writeFile(folder / "carrier", *carrier + "\n");
    }
  }
  void routes(const std::string& table) { testsupport::writeFile(root_.path() / "proc/net/route", table); }
  pal::NetworkInterfaces interfaces() const { return pal::NetworkInterfaces(root_.path()); }

 private:
  testsupport::TempDir root_;
};

constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(NetworkInterfacesTest, ReadsEveryInterfaceSortedByName) {
  FakeNetTree tree;
  // Added out of name order on purpose: the expected list below starts with eth0, so the order of
  // creation cannot pass for sorting.
  tree.add("wlan0", "a4:5e:60:01:02:03", "1", "down");
  tree.add("lo", "00:00:00:00:00:00", "772", "unknown");
  tree.add("eth0", "52:54:00:AB:CD:EF", "1", "up");
  tree.add("usb0", "02:00:00:00:00:01", "1", "unknown", "1");
  tree.add("tun0", "", "65534", "unknown");

  const auto all = tree.interfaces().interfaces();
  // Must stop the test on a mismatch, because the loop below indexes the expected array by the
  // size of the result.
  ASSERT_EQ(all.size(), 5u);
  struct Expected {
    const char* name;
    std::optional<std::string> mac;
    bool ethernet;
    bool active;
  };
  const Expected expected[] = {
      {"eth0", "52:54:00:ab:cd:ef", true, true},
      {"lo", "00:00:00:00:00:00", false, false},
      {"tun0", std::nullopt, false, false},
      {"usb0", "02:00:00:00:00:01", true, true},  // operstate unknown, carrier up
      {"wlan0", "a4:5e:60:01:02:03", true, false},
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(all[i].name, expected[i].name);
    // Comparing as text keeps two cases apart: tun0 has an empty address file and so no address,
    // while lo has a real address of all zeros.
    std::optional<std::string> mac;
    if (all[i].macAddress) {
      mac = pal::NetworkInterfaces::formatMacAddress(*all[i].macAddress);
    }
    EXPECT_EQ(mac, expected[i].mac);
    EXPECT_EQ(all[i].isEthernet, expected[i].ethernet);
    EXPECT_EQ(all[i].linkActive, expected[i].active);
  }
}

TEST(NetworkInterfacesTest, MissingTreeGivesNoInterfacesAndNoPrimary) {
  testsupport::TempDir empty;
  pal::NetworkInterfaces interfaces(empty.path());
  EXPECT_TRUE(interfaces.interfaces().empty());
  EXPECT_EQ(interfaces.primaryInterfaceName(), std::nullopt);
  EXPECT_EQ(interfaces.interfaceNamed("eth0"), std::nullopt);
}

// "../net/eth0" leads back to a folder that exists, so joining the name to the path without
// checking it would find an interface. The ASSERT on plain "eth0" first shows that the refusals do
// not come from an empty tree.
TEST(NetworkInterfacesTest, InterfaceNamedRefusesNamesThatLeaveTheFolder) {
  FakeNetTree tree;
  tree.add("eth0", "52:54:00:ab:cd:ef", "1", "up");
  const auto interfaces = tree.interfaces();
  ASSERT_TRUE(interfaces.interfaceNamed("eth0"));
  for (const char* name : {"", ".", "..", "../net/eth0", "eth0/.."}) {
    EXPECT_EQ(interfaces.interfaceNamed(name), std::nullopt) << name;
  }
}

TEST(NetworkInterfacesTest, PrimaryIsTheDefaultRouteWithTheLowestMetric) {
  struct Case {
    const char* name;
    std::string table;
    std::optional<std::string> expected;
  };
  const std::string header = kRouteHeader;
  // A default route has destination 00000000, so the local route to 000200C0 does not count. In
  // LowestMetricWins, eth0 with 100 beats wlan0 with 600 although it is listed second. In
  // RouteThatIsNotUpIsSkipped, eth0 has the better metric, 0 against 600, but its flags 0002 lack
  // the lowest bit that 0003 has, so wlan0 wins. The malformed lines have too few columns or "qq"
  // for flags.
  const Case cases[] = {
      {"SingleDefault",
       header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" +
           "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       "eth0"},
      {"LowestMetricWins",
       header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n" +
           "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
       "eth0"},
      {"RouteThatIsNotUpIsSkipped",
       header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n" +
           "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
       "wlan0"},
      {"OnlyLocalRoutes", header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
       std::nullopt},
      {"MalformedLinesAreSkipped", header + "eth0\tzz\n" + "eth1\t00000000\t0\tqq\t0\t0\t0\t00000000\n",
       std::nullopt},
      {"HeaderOnly", header, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeNetTree tree;
    // Only the route table is written, with no interface folders, so the primary name has to come
    // from the table alone.
    tree.routes(c.table);
    EXPECT_EQ(tree.interfaces().primaryInterfaceName(), c.expected) << c.name;
  }
}

TEST(NetworkInterfacesTest, ParsesOnlyColonSeparatedSixByteAddresses) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"52:54:00:ab:cd:ef", true},     {"52:54:00:AB:CD:EF", true},  {"52:54:00:ab:cd", false},
      {"52-54-00-ab-cd-ef", false},    {"52:54:00:ab:cd:eg", false}, {"", false},
      {"52:54:00:ab:cd:ef:01", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pal::NetworkInterfaces::parseMacAddress(c.text).has_value(), c.valid) << c.text;
  }
  // Parsing upper-case digits and formatting the bytes again gives lower case, so the case of the
  // input is not kept.
  const auto address = pal::NetworkInterfaces::parseMacAddress("52:54:00:AB:CD:EF");
  ASSERT_TRUE(address);
  EXPECT_EQ(pal::NetworkInterfaces::formatMacAddress(*address), "52:54:00:ab:cd:ef");
  EXPECT_FALSE(pal::NetworkInterfaces::isZero(*address));
  EXPECT_TRUE(pal::NetworkInterfaces::isZero(pal::MacAddress{}));
}

}  // namespace
