// Request and response headers: the request header's 24 fields byte for byte, the response object built
// from a decoded header, and the command registry.

#include <gtest/gtest.h>

#include <memory>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/model/RequestPkg.h"
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/model/VynRequestPackage.h"
#include "KivoPlayerMac/crashreporter/common/model/VynResponsePackage.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/FakeHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestBodies.h"

using crashtest::canonicalHex;
using crashtest::FakeHeaderEnvironment;
using crashtest::hexOf;

namespace {

// The command the registry tests register under. Registrations sit in a shared instance, so a test
// that adds one has to take it out again.
constexpr std::int32_t kTestCommand = 7001;

// Takes the path of a real header: the package fills the model, and the model writes its fields
// into the buffer. writeTo adds no structure head, so the text begins directly with field 0.
std::string headerBytes(const VynRequestPackage& package) {
  vyn::RequestPkg model;
  package.createPOVModel(model);
  analyticskel::BufferWriter writer;
  analyticskel::ZweOutputStream os(writer);
  model.writeTo(os);
  return hexOf(writer);
}

TEST(VynRequestPackageTest, HeaderCarriesAll24FieldsInTagOrder) {
  FakeHeaderEnvironment environment;
  const auto package = VynRequestPackage::initWithData(environment, 640, nullptr);
  // A head byte holds the tag in its upper half and the wire type in its lower half. 16 01 61 is
  // tag 1, type 6 (short text), length 1, "a"; 61 02 80 is tag 6, type 1 (16 bits), 0x0280 = 640.
  // From tag 15 on the upper half is F and the tag follows in its own byte, as in F6 0F. Type C
  // means zero and has no payload, so CC is all of field 12, and the 0C in field 7 is a length of
  // zero.
  EXPECT_EQ(headerBytes(*package), canonicalHex("00 04"                        // 0 platform 4
                                                " 16 01 61"                    // 1 app id
                                                " 26 01 62"                    // 2 bundle id
                                                " 36 04 31 28 32 29"           // 3 "1(2)"
                                                " 46 00"                       // 4 channel
                                                " 56 07 32 2E 32 2E 34 2E 33"  // 5 "2.2.4.3"
                                                " 61 02 80"                    // 6 command 640
                                                " 7D 00 0C"                    // 7 no body
                                                " 86 01 6D"                    // 8 model
                                                " 96 01 6F"                    // 9 OS text
                                                " A8 00 02"                    // 10 reserved map
                                                "   06 03 41 32 31 16 01 75"   //   A21 user id
                                                "   06 03 41 32 32 16 01 64"   //   A22 device id
                                                " B6 01 73"                    // 11 session id
                                                " CC"                          // 12 strategy time 0
                                                " D6 12 63 6F 6D 2E 77 65 78 6D 6F 6F 72 2E 74 61 76 72 69 6B"
                                                " E6 01 64"                       // 14 device id
                                                " F6 0F 00"                       // 15 APN
                                                " FC 10"                          // 16 zero
                                                " F6 11 00"                       // 17 empty
                                                " F6 12 01 6E"                    // 18 norbi
                                                " F6 13 00 F6 14 00 F6 15 00"     // 19 to 21 empty
                                                " F6 16 07 75 6E 6B 6E 6F 77 6E"  // 22 "unknown"
                                                " F6 17 00"));                    // 23 idfv
}

TEST(VynRequestPackageTest, BodyObjectWritesField7AndOthersLeaveItEmpty) {
  FakeHeaderEnvironment environment;
  environment.strategyTime = 1700000000000;
  const auto withBody = VynRequestPackage::initWithData(
      environment, 630, std::make_shared<crashtest::BytesBody>(std::vector<std::uint8_t>{0x00, 0x01}));
  // Command 630 is 0x0276. In field 7, 7D opens the byte list, 00 is the element type, 00 02 the
  // length and 00 01 the body. The command before it and the 86 of field 8 after it pin the place
  // of the match.
  EXPECT_NE(headerBytes(*withBody).find("61 02 76 7D 00 00 02 00 01 86"), std::string::npos);
  // The time no longer fits 32 bits, so field 12 changes from the bare CC to C3 with eight bytes,
  // highest first.
  EXPECT_NE(headerBytes(*withBody).find("C3 00 00 01 8B CF E5 68 00"), std::string::npos);

  // An object that cannot write itself to a buffer is no error; the header comes out with the same
  // empty field 7 as for a null body.
  const auto plainObject =
      VynRequestPackage::initWithData(environment, 630, std::make_shared<crashtest::NotABody>());
  EXPECT_NE(headerBytes(*plainObject).find("61 02 76 7D 00 0C 86"), std::string::npos);
}

TEST(VynRequestPackageTest, BlockDataHeaderUsesTheSharedEnvironmentAndCommand630) {
  VynHeaderEnvironment::setShared(nullptr);
  // Without a shared environment there are no facts to fill a header with, and the result is null,
  // so callers have to check it.
  EXPECT_EQ(VynRequestPackage::createPackageForBlockData(nullptr), nullptr);
  auto environment = std::make_shared<FakeHeaderEnvironment>();
  environment->apnValue = "wifi";
  VynHeaderEnvironment::setShared(environment);
  const auto package = VynRequestPackage::createPackageForBlockData(nullptr);
  // Reset before the assertions, because a failing ASSERT leaves the test at once and would leave
  // the environment installed for later tests.
  VynHeaderEnvironment::setShared(nullptr);
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->cmd(), 630);
  EXPECT_EQ(package->platformId(), 4);
  EXPECT_EQ(package->apn(), "wifi");
  EXPECT_EQ(package->sdkId(), "com.wexmoor.tavrik");
  EXPECT_EQ(package->networkType(), "unknown");
}

TEST(VynRequestPackageTest, InfoLineAtLevel4) {
  crashtest::LogCapture log;
  FakeHeaderEnvironment environment;
  environment.strategyTime = 12;
  // The returned package is dropped on purpose: the line is logged while the package is being
  // built. An empty idfv leaves nothing between "idfv=" and the comma.
  VynRequestPackage::initWithData(environment, 640, nullptr);
  EXPECT_TRUE(log.contains("<INFO> <VYN> RequestPackage: cmd=640, norbi=n, idfv=, updateTime=12"));
}

class VynResponsePackageTest : public testing::Test {
 protected:
  // Runs after a failed ASSERT as well, and also after tests that registered nothing, so
  // unregistering an unknown command has to be harmless.
  void TearDown() override {
    VynProtocolDataRegister::sharedInstance().unregisterResponseObjectType(kTestCommand);
  }

  // A successful answer for the given command. Status and norbi are filled because the response
  // passes these two on to the environment.
  static vyn::ResponsePkg header(std::int32_t cmd) {
    vyn::ResponsePkg model;
    model.result = 0;
    model.cmd = cmd;
    model.gateWayIp = "10.0.0.1";
    model.serverTime = 1700000000000;
    model.status = "NOT_REGISTER";
    model.norbi = "new-norbi";
    return model;
  }

  // The framework builds a new fixture for each test, so the recorded updates start out empty.
  std::shared_ptr<FakeHeaderEnvironment> environment_ = std::make_shared<FakeHeaderEnvironment>();
};

// Command 0 stands for an answer without a body, so the missing registration is not reported,
// unlike for kTestCommand in the next test.
TEST_F(VynResponsePackageTest, CommandZeroGivesNoBodyAndNoLogLine) {
  crashtest::LogCapture log;
  const auto response = VynResponsePackage::responsePackageWithPOVModel(header(0), environment_);
  EXPECT_EQ(response->sBuffer(), nullptr);
  EXPECT_EQ(response->gateWayIp(), "10.0.0.1");
  EXPECT_EQ(response->serverTime(), 1700000000000);
  // Nothing in header() sets a network type; the value expected in that case has all 64 bits set.
  EXPECT_EQ(response->networkType(), ~std::uint64_t{0});
  // contains() matches complete lines, so the loop searches inside the lines to catch an error
  // whatever its text.
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find("<ERROR>"), std::string::npos) << line;
  }
}

// A missing registration costs the body alone. The other header values are still taken over, and
// norbi and status reach the environment exactly once.
TEST_F(VynResponsePackageTest, UnregisteredCommandLogsAndStillDeliversTheHeader) {
  crashtest::LogCapture log;
  const auto response = VynResponsePackage::responsePackageWithPOVModel(header(kTestCommand), environment_);
  EXPECT_TRUE(log.contains("<ERROR> <VYN> SDK internal err, not regist response analyze for type 7001"));
  EXPECT_EQ(response->sBuffer(), nullptr);
  EXPECT_EQ(response->cmd(), kTestCommand);
  EXPECT_EQ(response->result(), 0);
  EXPECT_EQ(response->gateWayIp(), "10.0.0.1");
  EXPECT_EQ(response->serverTime(), 1700000000000);
  EXPECT_EQ(response->status(), "NOT_REGISTER");
  EXPECT_EQ(response->norbi(), "new-norbi");
  EXPECT_EQ(environment_->norbiUpdates, std::vector<std::string>{"new-norbi"});
  EXPECT_EQ(environment_->statusUpdates, std::vector<std::string>{"NOT_REGISTER"});
}

TEST_F(VynResponsePackageTest, EmptyStatusIsHandedOnAndRepeatedValuesAreNot) {
  auto model = header(0);
  // An empty status still counts as a value and is passed on once, because the response held no
  // status before.
  model.status.clear();
  const auto response = VynResponsePackage::responsePackageWithPOVModel(model, environment_);
  EXPECT_EQ(response->status(), "");
  EXPECT_EQ(environment_->statusUpdates, std::vector<std::string>{""});
  // The first two calls repeat the values already held and the third brings none, so both counts
  // stay at 1.
  response->setStatus("");
  response->setNorbi("new-norbi");
  response->setNorbi(std::nullopt);
  EXPECT_EQ(environment_->statusUpdates.size(), 1u);
  EXPECT_EQ(environment_->norbiUpdates.size(), 1u);
}

TEST_F(VynResponsePackageTest, TextsThatAreNotUtf8AreNotTaken) {
  auto model = header(0);
  // FF and FE never occur in valid UTF-8. The response keeps no norbi, and the environment is not
  // called, so its own value is not overwritten by unreadable text.
  model.norbi = "\xFF\xFE";
  const auto response = VynResponsePackage::responsePackageWithPOVModel(model, environment_);
  EXPECT_EQ(response->norbi(), std::nullopt);
  EXPECT_TRUE(environment_->norbiUpdates.empty());
}

TEST_F(VynResponsePackageTest, RegisteredClassReadsTheBody) {
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<crashtest::FlagAndNumberBody>(
      kTestCommand);
  auto model = header(kTestCommand);
  // 00 01 is the flag at tag 0 with value 1. 11 01 2C is tag 1 in 16 bits, 0x012C = 300; the
  // reader has to accept this narrow form for a 32-bit field, since integers are sent in the
  // smallest type that holds them.
  model.sBuffer = crashtest::hexBytes("00 01 11 01 2C");
  const auto response = VynResponsePackage::responsePackageWithPOVModel(model, environment_);
  const auto body = std::dynamic_pointer_cast<crashtest::FlagAndNumberBody>(response->sBuffer());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->flag, 1);
  EXPECT_EQ(body->number, 300);
}

TEST_F(VynResponsePackageTest, BodyThatDoesNotDecodeIsNotDelivered) {
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<crashtest::FlagAndNumberBody>(
      kTestCommand);
  auto model = header(kTestCommand);
  // A lone text at tag 1. The required flag at tag 0 is missing, so the read raises
  // ZweDecodeException, the body answers false and the response drops the object.
  model.sBuffer = crashtest::hexBytes("16 01 61");
  // Keeps anything printed during decoding out of the test output. The capture has to be ended by
  // GetCapturedStdout, whose text is not needed here.
  testing::internal::CaptureStdout();
  const auto response = VynResponsePackage::responsePackageWithPOVModel(model, environment_);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(response->sBuffer(), nullptr);
}

TEST(VynProtocolDataRegisterTest, ClassesThatCannotReadABodyAreRefused) {
  crashtest::LogCapture log;
  auto& registry = VynProtocolDataRegister::sharedInstance();
  // The class is checked at registration, not when an answer arrives. A refused class is not
  // stored, so there is nothing to unregister afterwards.
  registry.registResponseObjectType<crashtest::NotABody>(kTestCommand);
  EXPECT_FALSE(registry.getResponseObjectType(kTestCommand).has_value());
  EXPECT_TRUE(
      log.contains("<ERROR> <VYN> VynProtocolDataRegister::: clazz NotABody did not implemnt protocol "
                   "VynLocalObjInitWithPovProtocol"));
}

TEST(VynProtocolDataRegisterTest, LaterRegistrationReplacesTheEarlier) {
  auto& registry = VynProtocolDataRegister::sharedInstance();
  registry.registResponseObjectType<crashtest::ThrowingAnswerBody>(kTestCommand);
  registry.registResponseObjectType<crashtest::FlagAndNumberBody>(kTestCommand);
  const auto type = registry.getResponseObjectType(kTestCommand);
  // The entry is removed before the assertions, so a failure cannot leave it behind. The type
  // fetched above is a value of its own and can still create bodies after the removal.
  registry.unregisterResponseObjectType(kTestCommand);
  ASSERT_TRUE(type.has_value());
  EXPECT_EQ(type->className, "FlagAndNumberBody");
  EXPECT_NE(std::dynamic_pointer_cast<crashtest::FlagAndNumberBody>(type->create()), nullptr);
}

}  // namespace
