// The packet container: the request illustration byte for byte, request ids, and the faults of decoding
// an answer and fetching its header.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestStructs.h"

using analyticspov::UniPacket;
using crashtest::canonicalHex;
using crashtest::hexBytes;
using crashtest::hexOf;

namespace {

// A request around a header structure that encodes to 0A 00 04 0B, under the type name of the request
// header.
struct FourHeader : crashtest::OneInt {
  // Hides OneInt's typeName. A packet files a structure under this text, as the put test at the
  // end shows, so the type name inside the illustration depends on it.
  static std::string typeName() { return "vyn.RequestPkg"; }
  FourHeader() : OneInt(4) {}
};

// The first four bytes are the big-endian length of the whole packet, prefix included: 0x49 is 73.
// In each field's head byte the high digit is the tag and the low digit the kind, so 10 02 is tag
// 1 with the byte 2, and 2C is tag 2 holding zero with no value byte. 7D opens the tag 7 buffer,
// whose length 0x26 covers the 38 indented bytes: one key, one type name and the four structure
// bytes.
const char* const kIllustration =
    "00 00 00 49"
    " 10 02"
    " 2C"
    " 3C"
    " 4C"
    " 56 09 56 79 6E 53 65 72 76 65 72"
    " 66 04 73 79 6E 63"
    " 7D 00 00 26"
    "   08 00 01"
    "   06 06 64 65 74 61 69 6C"
    "   18 00 01"
    "   06 0E 76 79 6E 2E 52 65 71 75 65 73 74 50 6B 67"
    "   1D 00 00 04 0A 00 04 0B"
    " 8C"
    " 98 0C"
    " A8 0C";

// Sets the request id by hand instead of drawing it from the shared counter, so the bytes don't
// depend on which tests ran earlier.
std::string encodeRequest(std::int32_t requestId) {
  UniPacket packet;
  packet.iRequestId = requestId;
  packet.sServantName = "VynServer";
  packet.sFuncName = "sync";
  packet.put("detail", FourHeader());
  std::string out;
  packet.encode(out);
  return out;
}

// An answer packet whose attribute map holds the given entries (name -> type name -> structure bytes).
std::string answerWith(const UniPacket::AttributeMap& attributes) {
  UniPacket packet;
  packet.sServantName = "VynServer";
  packet.sFuncName = "sync";
  packet.attributes() = attributes;
  std::string out;
  packet.encode(out);
  return out;
}

// Returns the text of the fault raised by get, or an empty string when the header is found.
// Decoding stays outside the try, so a packet that can't be decoded fails the test instead of
// passing for a fetch fault.
std::string getFault(const std::string& answer) {
  UniPacket packet;
  packet.decode(answer.data(), answer.size());
  try {
    packet.get<vyn::ResponsePkg>("detail");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(UniPacketTest, RequestIllustrationByteForByte) {
  const std::string bytes = encodeRequest(0);
  EXPECT_EQ(hexOf(bytes), canonicalHex(kIllustration));
  EXPECT_EQ(bytes.size(), 73u);
}

// Id 0 takes the single byte 4C, while id 1 needs head and value, 40 01. The packet therefore
// grows from 73 to 74 bytes and the prefix from 49 to 4A. The 23 characters compared are eight hex
// pairs with seven spaces.
TEST(UniPacketTest, SecondRequestIdIsWrittenAsAByte) {
  const std::string bytes = encodeRequest(1);
  EXPECT_EQ(hexOf(bytes).substr(0, 23), "00 00 00 4A 10 02 2C 3C");
  EXPECT_NE(hexOf(bytes).find("3C 40 01 56 09"), std::string::npos);
}

// The counter is shared by the whole process, so only the distance from the first id drawn can be
// checked.
TEST(UniPacketTest, RequestCounterHandsOutConsecutiveIds) {
  const std::int32_t first = UniPacket::nextRequestId();
  EXPECT_EQ(UniPacket::nextRequestId(), first + 1);
  EXPECT_EQ(UniPacket::nextRequestId(), first + 2);
}

// The names are checked before the output is touched: after both refusals the string still holds
// its old text.
TEST(UniPacketTest, EmptyServantOrFunctionNameIsRefused) {
  UniPacket packet;
  std::string out = "kept";
  packet.sFuncName = "sync";
  try {
    packet.encode(out);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ServantName must not be empty");
  }
  packet.sServantName = "VynServer";
  packet.sFuncName.clear();
  try {
    packet.encode(out);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FuncName must not be empty");
  }
  EXPECT_EQ(out, "kept");
}

TEST(UniPacketTest, DecodeReadsTheIllustrationBackWhateverTheLengthPrefixSays) {
  auto bytes = hexBytes(kIllustration);
  bytes[3] = 0x10;  // a prefix that disagrees with the real length is not examined
  UniPacket packet;
  packet.iTimeout = 77;  // absent optional fields keep what they held; present ones are read
  packet.decode(bytes.data(), bytes.size());
  EXPECT_EQ(packet.iVersion, 2);
  EXPECT_EQ(packet.sServantName, "VynServer");
  EXPECT_EQ(packet.sFuncName, "sync");
  EXPECT_EQ(packet.iTimeout, 0);
  EXPECT_EQ(packet.get<FourHeader>("detail").value, 4);
}

TEST(UniPacketTest, AnswerFieldsLeftOutKeepTheirConstructedValues) {
  // Version 2, request id 5, servant, function, buffer with an empty attribute map; nothing else.
  const auto bytes = hexBytes("00 00 00 00 10 02 40 05 56 01 53 66 01 46 7D 00 00 02 08 0C");
  UniPacket packet;
  packet.decode(bytes.data(), bytes.size());
  EXPECT_EQ(packet.iRequestId, 5);
  EXPECT_EQ(packet.cPacketType, 0);
  EXPECT_EQ(packet.iMessageType, 0);
  EXPECT_TRUE(packet.context.empty());
  EXPECT_TRUE(packet.attributes().empty());
}

TEST(UniPacketTest, ShortAnswersFail) {
  UniPacket packet;
  const auto three = hexBytes("00 00 00");
  try {
    packet.decode(three.data(), three.size());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "packet length too short");
  }
  // Four bytes satisfy the prefix but leave an empty body, so decoding gets as far as the first
  // required field, the version at tag 1, and fails there with a different exception.
  const auto four = hexBytes("00 00 00 04");
  testing::internal::CaptureStdout();
  try {
    packet.decode(four.data(), four.size());
    FAIL();
  } catch (const analyticskel::ZweDecodeException& e) {
    EXPECT_STREQ(e.what(), "require field not exist, tag: 1");
  }
  testing::internal::GetCapturedStdout();
}

// Covers three states of the attribute map: no such key, a key holding only another type, and a
// key with no types. The last text ends in a comma because there is no type to name after "may
// be".
TEST(UniPacketTest, FetchingTheHeaderFailsWithTheComposedTexts) {
  EXPECT_EQ(getFault(answerWith({})), "UniAttribute not found key:detail,type:vyn.ResponsePkg");
  EXPECT_EQ(getFault(answerWith({{"detail", {{"x.Other", {0x0A, 0x0C, 0x1C, 0x0B}}}}})),
            "UniAttribute type match fail,key:detail,type:vyn.ResponsePkg,may be:x.Other");
  EXPECT_EQ(getFault(answerWith({{"detail", {}}})),
            "UniAttribute type match fail,key:detail,type:vyn.ResponsePkg,");
}

TEST(UniPacketTest, AnyTypeNameWithAQuestionMarkStandsForTheWantedType) {
  // result 3, command 510
  for (const char* typeName : {"?", "vyn.?"}) {
    // Inside the 0A and 0B brackets, 00 03 is tag 0 with the byte 3, and 11 01 FE is tag 1 with
    // the two-byte number 0x01FE, which is 510.
    const std::string answer = answerWith({{"detail", {{typeName, hexBytes("0A 00 03 11 01 FE 0B")}}}});
    UniPacket packet;
    packet.decode(answer.data(), answer.size());
    const auto header = packet.get<vyn::ResponsePkg>("detail");
    EXPECT_EQ(header.result, 3) << typeName;
    EXPECT_EQ(header.cmd, 510) << typeName;
  }
}

// Two puts of the same type leave one entry, so with the foreign x.Other the key holds two types,
// not three.
TEST(UniAttributeTest, PutReplacesOnlyItsOwnTypeName) {
  UniPacket packet;
  packet.attributes()["detail"]["x.Other"] = {1};
  packet.put("detail", FourHeader());
  packet.put("detail", FourHeader());
  ASSERT_EQ(packet.attributes().at("detail").size(), 2u);
  EXPECT_EQ(hexOf(packet.attributes().at("detail").at("vyn.RequestPkg")), "0A 00 04 0B");
}

}  // namespace
