// The server strategy: defaults, the command-510 body byte for byte, failures that deliver no strategy,
// equality, reason texts, descriptions and the archive.

#include <gtest/gtest.h>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/model/VynResponsePackage.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynStrategy.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TestSettings.h"

namespace {

using crashtest::canonicalHex;
using crashtest::hexBytes;
using crashtest::hexOf;

// Every field of the body, by hand from the table of tags.
const char* kFullBody =
    "00 01"                                                  // 0 enable = 1
    "1C"                                                     // 1 userInfoEnable = 0 (zero head)
    "20 01"                                                  // 2 queryEnable = 1
    "36 01 75"                                               // 3 url "u"
    "46 01 65"                                               // 4 expUrl "e"
    "5A 06 01 6B 16 01 70 0B"                                // 5 security {"k", "p"}
    "68 00 01 06 07 69 73 4D 65 72 67 65 16 04 74 72 75 65"  // 6 {"isMerge": "true"}
    "73 00 00 01 8B CF E5 68 00"                             // 7 1700000000000
    "86 01 68"                                               // 8 httpsUrl "h"
    "96 01 78";                                              // 9 httpsExpUrl "x"

// gtest makes a new fixture for each test, so the configured host is in place before the test body
// starts and the scope ends with the fixture. Strategies made in a test take their default
// endpoints and reason texts from this host.
struct StrategyFixture : ::testing::Test {
  crashtest::SettingsScope settings{{{VynSettings::kServiceHost, "crash.example.test"}}};

  // The stream reads straight from the vector's memory, so the vector must live until the call
  // returns. A temporary from hexBytes does, as it lasts to the end of the calling expression.
  static bool readBody(VynLocalStrategy& strategy, const std::vector<std::uint8_t>& body) {
    analyticskel::ZweInputStream in(body.data(), body.size());
    return strategy.initLocalObjWithPovBuffer(in);
  }
};

TEST_F(StrategyFixture, Defaults) {
  VynLocalStrategy strategy;
  EXPECT_TRUE(strategy.enable());
  EXPECT_TRUE(strategy.userInfoEnable());
  EXPECT_TRUE(strategy.queryEnable());
  EXPECT_EQ(strategy.url(), "");
  EXPECT_EQ(strategy.expUrl(), "");
  // The two https endpoints are built from the configured host, whereas the plain ones above start
  // out empty.
  EXPECT_EQ(strategy.httpsUrl(), "https://crash.example.test/analytics/vynsync");
  EXPECT_EQ(strategy.httpsExpUrl(), "https://crash.example.test/analytics/vynsync");
  EXPECT_EQ(strategy.encKey(), "~=%R$W&?");
  EXPECT_EQ(strategy.encPubKey(), "T[%P=P%]");
  // The default entry holds a real boolean. Entries read from a body are text instead, so code
  // reading the map has to accept both forms.
  EXPECT_EQ(strategy.valueMap(), (pal::Dictionary{{"B1", pal::Value(true)}}));
  EXPECT_EQ(strategy.strategylastUpdateTime(), 0);
  EXPECT_EQ(
      strategy.description(),
      "StrategyUpdateTime: 0, Crash Report Enable: YES, Block Monitor Enable: YES, Analytics Enable: YES, ");
}

TEST_F(StrategyFixture, NoHostConfiguredGivesNoDefaultEndpoint) {
  // Replaces the fixture's host for the rest of this test. It has to come before the strategy is
  // made, and without a host the endpoint is empty rather than an address with a gap in it.
  crashtest::SettingsScope none{{}};
  EXPECT_EQ(VynLocalStrategy().httpsUrl(), "");
}

TEST_F(StrategyFixture, FullBodyIsWrittenAndReadByTheTable) {
  vyn::VynStrategy wire;
  wire.enable = true;
  // Differs from the default of true, so reading the body back proves that the switch was really
  // taken from it.
  wire.userInfoEnable = false;
  wire.queryEnable = true;
  wire.url = "u";
  wire.expUrl = "e";
  wire.security.encKey = "k";
  wire.security.encPubKey = "p";
  wire.valueMap = {{"isMerge", "true"}};
  wire.strategylastUpdateTime = 1700000000000;
  wire.httpsUrl = "h";
  wire.httpsExpUrl = "x";
  analyticskel::BufferWriter writer;
  analyticskel::ZweOutputStream out(writer);
  wire.writeTo(out);
  // Writing is checked against the hand-made table first, and the same table is then read. An
  // error made alike in the writer and the reader therefore cannot cancel itself out.
  EXPECT_EQ(hexOf(writer), canonicalHex(kFullBody));

  VynLocalStrategy strategy;
  ASSERT_TRUE(readBody(strategy, hexBytes(kFullBody)));
  EXPECT_TRUE(strategy.enable());
  EXPECT_FALSE(strategy.userInfoEnable());
  EXPECT_TRUE(strategy.queryEnable());
  EXPECT_EQ(strategy.url(), "u");
  EXPECT_EQ(strategy.expUrl(), "e");
  EXPECT_EQ(strategy.encKey(), "k");
  EXPECT_EQ(strategy.encPubKey(), "p");
  // The value stays the text "true" and is not turned into a boolean. The default B1 entry is gone
  // too, because the received map replaces the old one instead of being merged into it.
  EXPECT_EQ(strategy.valueMap(), (pal::Dictionary{{"isMerge", pal::Value("true")}}));
  EXPECT_EQ(strategy.strategylastUpdateTime(), 1700000000000);
  EXPECT_EQ(strategy.httpsUrl(), "h");
  EXPECT_EQ(strategy.httpsExpUrl(), "x");
}

TEST_F(StrategyFixture, BodyWithOnlyTheSwitches) {
  VynLocalStrategy strategy;
  // The three switches alone make a valid body, so every later field is optional.
  ASSERT_TRUE(readBody(strategy, hexBytes("00 01 10 01 2C")));
  EXPECT_TRUE(strategy.enable());
  EXPECT_TRUE(strategy.userInfoEnable());
  EXPECT_FALSE(strategy.queryEnable());
  for (const auto& text : {strategy.url(), strategy.expUrl(), strategy.httpsUrl(), strategy.httpsExpUrl(),
                           strategy.encKey(), strategy.encPubKey()}) {
    // Absent fields overwrite the defaults with empty text. A short body therefore also clears the
    // https endpoints and the two keys that a new strategy starts with.
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(strategy.valueMap(), pal::Dictionary());
  EXPECT_EQ(strategy.strategylastUpdateTime(), 0);
  // B1 is gone with the default map, so the monitor reads as on.
  EXPECT_NE(strategy.descriptionWithStatus(std::nullopt).find("Block Monitor Enable: YES"),
            std::string::npos);
}

TEST_F(StrategyFixture, BodiesThatDoNotDecodeDeliverNoStrategy) {
  crashtest::LogCapture log;
  // Pairs a body with the log line it must cause. In order: the first switch is missing, the
  // second is missing, the data ends right after a field's head, and the nested security structure
  // lacks its second field.
  const std::pair<const char*, const char*> table[] = {
      {"10 01 2C", "<ERROR> <VYN> strategy processing occur error: require field not exist, tag: 0."},
      {"00 01", "<ERROR> <VYN> strategy processing occur error: require field not exist, tag: 1."},
      {"00 01 10", "<ERROR> <VYN> strategy processing occur error: buffer overflow when peekBuf, over 3."},
      {"00 01 10 01 2C 5A 06 01 6B 0B",
       "<ERROR> <VYN> strategy processing occur error: require field not exist, tag: 1"},
  };
  for (const auto& [body, line] : table) {
    VynLocalStrategy strategy;
    // One capture serves all rows, so it is emptied each time. Otherwise a line from an earlier
    // row could satisfy the check for this one.
    log.lines.clear();
    EXPECT_FALSE(readBody(strategy, hexBytes(body))) << body;
    EXPECT_TRUE(log.contains(line)) << body << ": " << (log.lines.empty() ? "" : log.lines[0]);
    // After a failed read the strategy still equals a new one, so no half-read values were
    // applied. The comparison does not cover the https endpoints, which isEqual ignores.
    EXPECT_TRUE(strategy.isEqual(std::make_shared<VynLocalStrategy>().get())) << body;
  }

  // Through the answer decoding: a damaged command-510 body gives an answer without a body object.
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<VynLocalStrategy>(510);
  vyn::ResponsePkg answer;
  answer.cmd = 510;
  // The first switch is missing, as in the first row of the table, so the answer object is still
  // delivered but its body is null.
  answer.sBuffer = hexBytes("10 01 2C");
  EXPECT_FALSE(VynResponsePackage::responsePackageWithPOVModel(answer, nullptr)->sBuffer());
  answer.sBuffer = hexBytes("00 01 10 01 2C");
  // Adding the switch makes the same body decodable. The cast also shows that the type registered
  // for command 510 is the one that was created.
  EXPECT_TRUE(std::dynamic_pointer_cast<VynLocalStrategy>(
      VynResponsePackage::responsePackageWithPOVModel(answer, nullptr)->sBuffer()));
  // The register is shared by the whole process, so the entry is removed to keep it from affecting
  // later tests. The checks since the registration are EXPECTs, so a failed one does not skip this
  // line.
  VynProtocolDataRegister::sharedInstance().unregisterResponseObjectType(510);
}

TEST_F(StrategyFixture, Equality) {
  VynLocalStrategy a;
  VynLocalStrategy b;
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_FALSE(a.isEqual(nullptr));
  // A change of only the https endpoints does not count as a different strategy, while a change of
  // the plain url below does.
  b.setHttpsUrl("https://elsewhere.example.test/");
  b.setHttpsExpUrl("https://elsewhere.example.test/");
  EXPECT_TRUE(a.isEqual(&b));
  b.setUrl("http://other/");
  EXPECT_FALSE(a.isEqual(&b));
  VynLocalStrategy c;
  // The update time takes part in the comparison, so two strategies with otherwise equal settings
  // differ once their times do.
  c.setStrategylastUpdateTime(1);
  EXPECT_FALSE(a.isEqual(&c));
  VynLocalStrategy noMap;
  noMap.setValueMap(std::nullopt);
  VynLocalStrategy otherNoMap;
  otherNoMap.setValueMap(std::nullopt);
  // An object equals itself even without a map, but two separate objects that both lack one are
  // unequal. A missing map thus never matches another missing map.
  EXPECT_TRUE(noMap.isEqual(&noMap));
  EXPECT_FALSE(noMap.isEqual(&otherNoMap));
  EXPECT_FALSE(a.isEqual(&noMap));
}

TEST_F(StrategyFixture, ReasonTexts) {
  // The host in the text comes from the fixture's settings, so a different configured host would
  // change the message.
  EXPECT_EQ(VynLocalStrategy::reasonDesc("IN_BLACK_LIST"),
            "Appid is in black list,please contact crash.example.test for more infomation");
  EXPECT_EQ(VynLocalStrategy::reasonDesc("VERSION_DELETE"),
            "Current App Version is deleted,please contact crash.example.test for more infomation");
  EXPECT_EQ(VynLocalStrategy::reasonDesc("NOT_REGISTER"),
            "Appid is not registered,register your app at crash.example.test");
  EXPECT_EQ(VynLocalStrategy::reasonDesc("SOMETHING"), "Unknown Reason");
  // A missing reason gives the same text as an unrecognised one, so callers need not check for it
  // first.
  EXPECT_EQ(VynLocalStrategy::reasonDesc(std::nullopt), "Unknown Reason");
}

TEST_F(StrategyFixture, DescriptionOfADisabledStrategy) {
  VynLocalStrategy strategy;
  strategy.setEnable(false);
  strategy.setStrategylastUpdateTime(1234);
  // The switch is given as text here, and "false" must read as off just like a boolean would.
  // Merely having an entry for B1 does not turn the monitor on.
  strategy.setValueMap(pal::Dictionary{{"B1", pal::Value("false")}});
  EXPECT_EQ(
      strategy.descriptionWithStatus("NOT_REGISTER"),
      "StrategyUpdateTime: 1234, Crash Report Enable: NO, Block Monitor Enable: NO, Analytics Enable: YES, "
      "\nInfomation:Appid is not registered,register your app at crash.example.test\n\n");
  // Only the start and the end of the debug text are compared: the update time with a space after
  // it, and the last four characters.
  EXPECT_EQ(strategy.debugDescription().substr(0, 5), "1234 ");
  EXPECT_EQ(strategy.debugDescription().substr(strategy.debugDescription().size() - 4), " 0 1");
}

TEST_F(StrategyFixture, ArchiveRoundTripUsesTheVariableNames) {
  VynLocalStrategy strategy;
  // Restores from the full body so that each optional variable has a value. One without a value
  // would get no key and fail the loop below.
  ASSERT_TRUE(readBody(strategy, hexBytes(kFullBody)));
  const pal::Bytes data = strategy.encodeData();
  auto unarchiver = pal::KeyedUnarchiver::forReadingFromData(data);
  ASSERT_TRUE(unarchiver);
  // These names are the stored format, and some carry a leading underscore while others do not.
  // Renaming one would make archives already written lose that value on restore, since missing
  // keys are skipped silently.
  for (const char* key :
       {"encKey", "encPubKey", "enable", "userInfoEnable", "queryEnable", "_url", "_expUrl", "valueMap",
        "_strategylastUpdateTime", "_httpsUrl", "_httpsExpUrl", "md5", "time", "dcount", "encLen"}) {
    EXPECT_TRUE(unarchiver->containsValueForKey(key)) << key;
  }
  VynLocalStrategy restored;
  ASSERT_TRUE(restored.setEncodeData(data));
  EXPECT_TRUE(restored.isEqual(&strategy));
  // Checked separately because isEqual leaves the https endpoints out, so the line above would
  // pass even if this one were lost.
  EXPECT_EQ(restored.httpsUrl(), "h");
  // False is not the default, so this value can only have come from the archive.
  EXPECT_FALSE(restored.userInfoEnable());
}

}  // namespace
