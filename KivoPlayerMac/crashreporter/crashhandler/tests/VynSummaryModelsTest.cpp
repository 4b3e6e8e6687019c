// Launch summaries and the command-640 body, byte for byte against tables built from the field tags.

#include <gtest/gtest.h>

#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynUserInfoPackage.h"

namespace {

using crashtest::canonicalHex;
using crashtest::hexOf;

// Serialises into a fresh writer, so successive calls on one package do not add up.
std::string bodyOf(VynUserInfoPackage& package) {
  analyticskel::BufferWriter writer;
  package.setDataToBuffer(writer);
  return hexOf(writer);
}

TEST(VynSummaryModelsTest, EmptyPackageWritesEveryFieldWithItsDefault) {
  VynUserInfoPackage package;
  // A head byte carries the field's tag in its high half and the value's type in its low half.
  // Type C is a zero with no bytes after it, so 0C is tag 0 with value 0, 16 00 an empty text at
  // tag 1, and 39 0C a list at tag 3 with a count of zero.
  EXPECT_EQ(bodyOf(package), canonicalHex("0C 16 00 26 00 39 0C 48 0C"));
  package.setSummaryInfos(std::vector<pal::Ref<VynSummaryInfo>>{});
  // A list that is set but empty goes out exactly like one that was never set.
  EXPECT_EQ(bodyOf(package), canonicalHex("0C 16 00 26 00 39 0C 48 0C"));
}

TEST(VynSummaryModelsTest, PackageWithOneSummary) {
  auto summary = std::make_shared<VynSummaryInfo>();
  // 1000 is 03 E8 and needs two bytes, so its head is 01, while a value that fits one byte has
  // type 0, as in 10 02.
  summary->setStartTime(1000);
  summary->setStartType(258);  // only the low 8 bits go out: 2
  summary->setProc("p");
  summary->setSessionId("s");
  summary->setValueMap(std::map<std::string, std::string>{{"F02", "1"}});
  summary->setGatewayIp("g");
  summary->setColdStart(false);
  VynUserInfoPackage package;
  package.setType(2);
  package.setProceName("p");
  package.setDeviceId("d");
  package.setSummaryInfos(std::vector<pal::Ref<VynSummaryInfo>>{summary});
  package.setValueMap(std::map<std::string, std::string>{{"A1", "x"}});
  // The list writes its count as a field of its own (00 01), then 0A opens the structure and 0B
  // closes it. In a map each key has tag 0 and its value tag 1, so "F02" is 06 03 46 30 32 and "1"
  // is 16 01 31.
  EXPECT_EQ(bodyOf(package), canonicalHex("00 02"                               // 0 type
                                          "16 01 70"                            // 1 process name
                                          "26 01 64"                            // 2 device id
                                          "39 00 01 0A"                         // 3 list of one structure
                                          "  01 03 E8"                          //   0 start time 1000
                                          "  10 02"                             //   1 start type 258 & 0xFF
                                          "  26 00"                             //   2 nil user id: empty text
                                          "  36 01 70"                          //   3 process
                                          "  46 01 73"                          //   4 session
                                          "  58 00 01 06 03 46 30 32 16 01 31"  // 5 {"F02": "1"}
                                          "  66 01 67"                          //   6 gateway
                                          "  7C"                                //   7 not a cold start
                                          "0B"
                                          "48 00 01 06 02 41 31 16 01 78"));  // 4 {"A1": "x"}
}

TEST(VynSummaryModelsTest, ColdStartIsSentAsOne) {
  auto summary = std::make_shared<VynSummaryInfo>();
  summary->setColdStart(true);
  // The model is written directly, without a package around it, so the bytes hold its bare fields
  // with no 0A and 0B. True takes a value byte (70 01), whereas false is the single byte 7C.
  vyn::SummaryInfo model;
  summary->createPOVModel(model);
  analyticskel::BufferWriter writer;
  analyticskel::ZweOutputStream out(writer);
  model.writeTo(out);
  EXPECT_EQ(hexOf(writer), canonicalHex("0C 1C 26 00 36 00 46 00 58 0C 66 00 70 01"));
}

TEST(VynSummaryModelsTest, SummaryArchiveAndDescription) {
  VynSummaryInfo summary;
  summary.setStartTime(1700000000999);
  summary.setStartType(1);
  summary.setUserid("u");
  summary.setProc("player");
  summary.setColdStart(true);
  summary.setValueMap(std::map<std::string, std::string>{{"F05", "x"}});
  summary.setTime(1700000000999);
  VynSummaryInfo restored;
  // Everything below reads the restored object, so a failed decode ends the test here.
  ASSERT_TRUE(restored.setEncodeData(summary.encodeData()));
  EXPECT_EQ(restored.startTime(), 1700000000999);
  EXPECT_EQ(restored.startType(), 1);
  EXPECT_EQ(restored.userid(), "u");
  EXPECT_EQ(restored.proc(), "player");
  EXPECT_TRUE(restored.coldStart());
  EXPECT_EQ(restored.valueMap(), summary.valueMap());
  // A session id that was never set comes back as absent, not as an empty text.
  EXPECT_FALSE(restored.sessionId());
  EXPECT_EQ(restored.time(), 1700000000999);
  // Only the start is compared, up to the label of the map, so the way the map itself is printed
  // stays open. The start time appears in UTC with its 999 milliseconds dropped, and the labels
  // must match letter for letter.
  EXPECT_TRUE(summary.description().starts_with(
      "Summary :\nuser id : u \nprocess : player \nstarttype : 1 \nstarttime : 2023-11-14 22:13:20 +0000 \n"
      "colodstart: 1\nValueMap:"))
      << summary.description();
}

}  // namespace
