// The whole request and answer path: the request bytes with a gzipped and enciphered body, and answers
// deciphered with the response key, with the error code and text of every failure.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"
#include "KivoPlayerMac/crashreporter/common/VynReqDataPackage.h"
#include "KivoPlayerMac/crashreporter/common/tests/FakeHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestBodies.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynZipUtil.h"

using crashtest::hexBytes;
using crashtest::hexOf;

namespace {

// Command number shared by the answers built here and the body classes registered for them. The
// cases that expect a typed body use it for both, and TearDown removes the registration under the
// same number.
constexpr std::int32_t kReqDataCommand = 7002;
// These five bytes are themselves tagged fields: 00 01 is the value 1 at tag 0, 10 01 the value 1
// at tag 1, and 2C a zero at tag 2. They can therefore serve as a plain request payload and also
// as input that FlagAndNumberBody decodes.
const std::vector<std::uint8_t> kBody = {0x00, 0x01, 0x10, 0x01, 0x2C};

// DES-CBC under the response key of gzip -n of kBody, made with the openssl and gzip tools.
const char* const kAnswerBodyKeyB = "dabf2940e311a5ec7a0290fcc046b96109a6930f4ce5ec35da4a46ba7ed600fd";
// The same under the request key.
const char* const kAnswerBodyKeyA = "3a544529535e8049330466bc424f956a421a9460b2c7e73b7fffb4c01acb7bf9";
// Under the response key: the gzip stream without its 8-byte trailer; the text "not gzip".
const char* const kTruncatedGzipKeyB = "dabf2940e311a5ec7a0290fcc046b96186b8440bb0c0077f";
const char* const kNotGzipKeyB = "d5005c0b13b4076dc770ebd59c913d9f";

// Builds the bytes of a server answer: a ResponsePkg header stored under "detail" in a UniPacket,
// the same key that VynReqDataPackage has as its default. The body goes in unchanged, so a caller
// must pass bytes that are already gzipped and enciphered, or an empty vector for an answer
// without a body.
std::vector<std::uint8_t> answer(std::int32_t cmd,
                                 const std::vector<std::uint8_t>& body,
                                 std::string status = "ok") {
  vyn::ResponsePkg header;
  header.result = 0;
  header.cmd = cmd;
  header.sBuffer = body;
  header.gateWayIp = "1.2.3.4";
  header.serverTime = 5;
  header.status = std::move(status);
  analyticspov::UniPacket packet;
  packet.sServantName = "VynServer";
  packet.sFuncName = "sync";
  packet.put("detail", header);
  std::string out;
  packet.encode(out);
  return {out.begin(), out.end()};
}

// The body field (tag 7) of the request header inside request bytes.
std::vector<std::uint8_t> requestBodyOf(const pal::Bytes& request) {
  // Decoded attributes are looked up first by key and then by type name. The at() calls throw when
  // the header is absent, so the test fails there instead of reading an empty buffer.
  analyticspov::UniPacket packet;
  packet.decode(request.data(), request.size());
  const auto& stored = packet.attributes().at("detail").at("vyn.RequestPkg");
  // The first stored byte is the structure's begin head. A reader starting on it would treat the
  // whole header as one field and skip past tag 7; starting one byte later puts the header's own
  // fields at the level being searched.
  analyticskel::ZweInputStream is(stored.data() + 1, stored.size() - 1);  // inside the structure
  std::vector<std::uint8_t> body;
  // The read is required, so a missing field throws. An empty result therefore means that the
  // field was sent with no bytes in it.
  is.read(body, 7, true);
  return body;
}

// googletest builds a new fixture for each test, so package, environment and error start fresh.
// The environment is shared with the package, which lets a test look at what an answer reported to
// it.
class VynReqDataPackageTest : public testing::Test {
 protected:
  void SetUp() override {
    package_.setEnvironment(environment_);
    // createReqData needs a request package; without one it stops with code 8, as the `empty` case
    // in the failure test shows.
    package_.setRequestPackage(VynRequestPackage::initWithData(*environment_, 630, nullptr));
  }
  // The register is a process-wide singleton that outlives the fixture. A registration left behind
  // would change how a later test decodes an answer with the same command.
  void TearDown() override {
    VynProtocolDataRegister::sharedInstance().unregisterResponseObjectType(kReqDataCommand);
  }

  // Checks domain, code and text together. A failed ASSERT_NE leaves only this helper and not the
  // calling test, but it does keep the lines below from dereferencing a null error.
  void expectError(std::int64_t code, const std::string& description) {
    ASSERT_NE(error_, nullptr);
    EXPECT_EQ(error_->domain(), "VynErrorDomain");
    EXPECT_EQ(error_->code(), code);
    EXPECT_EQ(error_->userInfo().at(pal::kErrorLocalizedDescriptionKey).stringValue(), description);
  }

  std::shared_ptr<crashtest::FakeHeaderEnvironment> environment_ =
      std::make_shared<crashtest::FakeHeaderEnvironment>();
  VynReqDataPackage package_;
  pal::Ref<pal::Error> error_;
};

// Uses a package without environment or request, so the values come from construction alone. Both
// keys are eight characters long, the size of a DES key, and later cases rely on them.
TEST_F(VynReqDataPackageTest, DefaultsNameTheServiceAndTheBuiltInKeys) {
  VynReqDataPackage fresh;
  EXPECT_EQ(fresh.reqKey(), "detail");
  EXPECT_EQ(fresh.reqServant(), "VynServer");
  EXPECT_EQ(fresh.reqFunc(), "sync");
  EXPECT_EQ(fresh.encKey(), "~=%R$W&?");
  EXPECT_EQ(fresh.encPubKey(), "T[%P=P%]");
}

// Undoes the steps in reverse order: take the body out of the packet, decipher it, then inflate
// it. Swapping gzip and encryption in the package would break the check of the deciphered bytes.
TEST_F(VynReqDataPackageTest, RequestBodyIsGzippedThenEncipheredWithTheRequestKey) {
  package_.requestPackage()->setSBuffer(std::make_shared<crashtest::BytesBody>(kBody));
  const auto request = package_.createReqData(&error_);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(error_, nullptr);
  const auto sent = requestBodyOf(*request);
  // DES works on blocks of 8 bytes, so padded ciphertext has to be a multiple of 8.
  EXPECT_EQ(sent.size() % 8, 0u);
  const auto deciphered = VynEncryptUtil::deCryptDES(sent, "~=%R$W&?");
  ASSERT_TRUE(deciphered.has_value());
  // 1F 8B is the gzip signature and 08 the deflate method, which shows that the plaintext is a
  // gzip stream and not the raw body.
  EXPECT_EQ(hexOf(deciphered->data(), 3), "1F 8B 08");
  EXPECT_EQ(VynZipUtil::getVynZipUtil(2)->unzip(*deciphered), kBody);
}

// With no body set, the field stays empty instead of holding an enciphered empty gzip stream.
TEST_F(VynReqDataPackageTest, EmptyBodyIsSentEmpty) {
  const auto request = package_.createReqData(&error_);
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(requestBodyOf(*request).empty());
  // Header bytes around the body: 61 02 76 is tag 6 as a 16-bit 0x0276, the 630 given in SetUp. 7D
  // 00 0C is an empty byte array at tag 7, and 86 is the string head of tag 8.
  EXPECT_NE(hexOf(*request).find("61 02 76 7D 00 0C 86"), std::string::npos);
}

// The error is not reset between steps. Each step expects a code or text different from the one
// before, so a stale error would not pass.
TEST_F(VynReqDataPackageTest, RequestFailuresGiveTheirCodesTextsAndLogLines) {
  crashtest::LogCapture log;
  VynReqDataPackage empty;
  EXPECT_FALSE(empty.createReqData(&error_).has_value());
  expectError(8, "error requestPackage is nil ");

  // With true the exception's own text reaches the error; with false the result is the fixed
  // "unknown error" text.
  package_.requestPackage()->setSBuffer(std::make_shared<crashtest::ThrowingBody>(true));
  EXPECT_FALSE(package_.createReqData(&error_).has_value());
  expectError(7, "packet request data occur error: boom");
  EXPECT_TRUE(log.contains("<ERROR> <VYN> packet request data occur error: boom"));

  package_.requestPackage()->setSBuffer(std::make_shared<crashtest::ThrowingBody>(false));
  EXPECT_FALSE(package_.createReqData(&error_).has_value());
  expectError(7, "packet request data occur unknown error");
  EXPECT_TRUE(log.contains("<ERROR> <VYN> packet request data occur unknown error"));

  // A working body is needed again, otherwise the request would fail while packing the body and
  // not reach encryption. The five-character key is too short for DES and makes that step fail.
  package_.requestPackage()->setSBuffer(std::make_shared<crashtest::BytesBody>(kBody));
  package_.setEncKey("short");
  EXPECT_FALSE(package_.createReqData(&error_).has_value());
  expectError(5, "error encrypt data");
  EXPECT_TRUE(log.contains("<ERROR> <VYN> error encrypt data"));

  // Restoring the key lets the request get past encryption, so the empty servant name is what
  // stops it, in the last step, the encoding of the packet.
  package_.setEncKey("~=%R$W&?");
  package_.setReqServant("");
  EXPECT_FALSE(package_.createReqData(&error_).has_value());
  expectError(7, "encode request data occur error: ServantName must not be empty");
  EXPECT_TRUE(log.contains("<ERROR> <VYN> encode request data occur error: ServantName must not be empty"));
}

TEST_F(VynReqDataPackageTest, AnswerBodyIsDecipheredWithTheResponseKeyAndDecoded) {
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<crashtest::FlagAndNumberBody>(
      kReqDataCommand);
  const auto bytes = answer(kReqDataCommand, hexBytes(kAnswerBodyKeyB));
  // An unset response key must decipher the same answer as the explicit built-in one.
  for (const auto& key : {std::optional<std::string>("T[%P=P%]"), std::optional<std::string>()}) {
    package_.setEncPubKey(key);
    error_.reset();
    const auto response = package_.createRspData(bytes, &error_);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(error_, nullptr);
    // The cast yields null if the command did not lead to the registered class.
    const auto body = std::dynamic_pointer_cast<crashtest::FlagAndNumberBody>(response->sBuffer());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->flag, 1);
    EXPECT_EQ(body->number, 1);  // 10 01: tag 1, the byte 1; then a zero at tag 2
    EXPECT_EQ(response->gateWayIp(), "1.2.3.4");
  }
}

TEST_F(VynReqDataPackageTest, ShortAnswersGiveNothingOrAnEncodingError) {
  // A tag search that hits the end of the buffer prints a warning to stdout; capturing it keeps it
  // out of the test output.
  testing::internal::CaptureStdout();
  // Three bytes cannot hold the four-byte length at the front, which gives null without an error.
  // Four bytes holding the value 4 get further, and then the first required field, tag 1, is
  // missing.
  EXPECT_EQ(package_.createRspData(hexBytes("00 00 00"), &error_), nullptr);
  EXPECT_EQ(error_, nullptr);
  EXPECT_EQ(package_.createRspData(hexBytes("00 00 00 04"), &error_), nullptr);
  testing::internal::GetCapturedStdout();
  expectError(7, "decode response data occur error: require field not exist, tag: 1");
}

// The packet itself is valid and decodes; only the attribute is absent. The text names both the
// key and the type because the lookup uses both.
TEST_F(VynReqDataPackageTest, AnswerWithoutTheHeaderFailsWithTheLookupText) {
  analyticspov::UniPacket packet;
  packet.sServantName = "VynServer";
  packet.sFuncName = "sync";
  std::string out;
  packet.encode(out);
  EXPECT_EQ(package_.createRspData(std::vector<std::uint8_t>(out.begin(), out.end()), &error_), nullptr);
  expectError(7, "decode response data occur error: UniAttribute not found key:detail,type:vyn.ResponsePkg");
}

TEST_F(VynReqDataPackageTest, BodiesThatDoNotDecipherOrInflateGiveTheHeaderWithError5) {
  // Each body fails differently: wrong key, gzip without its trailer, plaintext that is not gzip,
  // and four bytes that are not a whole DES block. The caller sees the same code and text for all
  // four.
  const char* bodies[] = {kAnswerBodyKeyA, kTruncatedGzipKeyB, kNotGzipKeyB, "00112233"};
  for (const char* body : bodies) {
    crashtest::LogCapture log;
    error_.reset();
    const auto response = package_.createRspData(answer(0, hexBytes(body), "IN_BLACK_LIST"), &error_);
    // The header comes back together with an error, so a non-null response does not prove success;
    // callers must look at the error as well.
    ASSERT_NE(response, nullptr) << body;
    expectError(5, "error unzip data");
    // The log line has two spaces before "data" while the error text has one. Both are matched
    // exactly.
    EXPECT_TRUE(log.contains("<ERROR> <VYN> error unzip  data")) << body;
    EXPECT_EQ(response->status(), "IN_BLACK_LIST");
    EXPECT_EQ(response->sBuffer(), nullptr);
  }
}

TEST_F(VynReqDataPackageTest, BodyClassThatThrowsGivesAnEncodingError) {
  crashtest::LogCapture log;
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<crashtest::ThrowingAnswerBody>(
      kReqDataCommand);
  // The body has to decipher and inflate correctly for the registered class to run at all. Its
  // exception yields null, unlike a body that cannot be inflated, where the header is still
  // returned.
  EXPECT_EQ(package_.createRspData(answer(kReqDataCommand, hexBytes(kAnswerBodyKeyB)), &error_), nullptr);
  expectError(7, "packet response data occur error: bad body");
  EXPECT_TRUE(log.contains("<ERROR> <VYN> packet response data occur error: bad body"));
}

// An empty body is not an error. The empty status is still passed on as one update, and so is the
// norbi value, which answer() leaves unset.
TEST_F(VynReqDataPackageTest, StatusAndNorbiOfAnAnswerReachTheEnvironment) {
  const auto response = package_.createRspData(answer(0, {}, ""), &error_);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(error_, nullptr);
  EXPECT_EQ(environment_->statusUpdates, std::vector<std::string>{""});
  EXPECT_EQ(environment_->norbiUpdates, std::vector<std::string>{""});
}

}  // namespace
