// The body transform's parts: DES-CBC against vectors made independently with the openssl command-line
// tool (legacy provider), padding sizes, gzip both ways with the checks on truncated, corrupt and
// oversized bodies, MD5 text, error objects and settings.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/common/utils/GZipVynZipUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynBundleSettings.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynErrorPopulator.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynZipUtil.h"
#include "tests/support/TempDir.h"

using crashtest::hexBytes;
using crashtest::hexOf;

namespace {

// Both keys are eight bytes long, the length DES takes, and each serves as its own initialisation
// vector. VynSettingsTest below also expects them as the built-in request key (A) and response key
// (B), so a changed key means new vectors in the table as well.
const std::string kKeyA = "~=%R$W&?";
const std::string kKeyB = "T[%P=P%]";

// The key is a pointer to one of the constants above. Plain and cipher are hex text that goes
// through hexBytes and canonicalHex, so letter case and spacing in the table do not affect the
// comparison.
struct DesVector {
  const std::string* key;
  const char* plain;
  const char* cipher;
};

// openssl enc -des-cbc -provider legacy -provider default -K <key hex> -iv <key hex>
const DesVector kDesVectors[] = {
    {&kKeyA, "73796e63", "6e5d9777a7683b29"},
    {&kKeyB, "73796e63", "12348d1460eb6b2b"},
    {&kKeyA, "", "f662103f00b6bcf4"},
    {&kKeyB, "", "33de1691995dd474"},
    {&kKeyA, "00000000000000000000000000000000", "03c06a9b4af9ee83ebac5f9457deefc41cdfd08d603d204f"},
    {&kKeyA, "000000000000000000000000000000", "03c06a9b4af9ee83bd16b78cae7c9cce"},
    {&kKeyB, "00000000000000000000000000000000", "5638d3cb0a6ea029768188d923c029be7dd99a4e97c5c91b"},
    {&kKeyB, "000000000000000000000000000000", "5638d3cb0a6ea0295171cb2816ab02df"},
    // gzip -n of "hello", under each key
    {&kKeyA, "1f8b0800000000000003cb48cdc9c9070086a6103605000000",
     "3a544529535e8049a12a8abf797a35d68bad333204c4d819f6f49ec6c5683d50"},
    {&kKeyB, "1f8b0800000000000003cb48cdc9c9070086a6103605000000",
     "dabf2940e311a5ec3be2bbd57aed54d6ee133357771884d3500c654c5d37227a"},
};

// Padding shows in the zero-byte vectors: 16 bytes encipher to 24 and 15 bytes to 16. Under one
// key both begin with the same cipher block, because the first block depends on nothing but key,
// vector and the first eight plain bytes.
TEST(DESVynEncryptUtilTest, MatchesIndependentVectorsInBothDirections) {
  const VynEncrypt* des = VynEncryptUtil::getEncrypt(VynEncryptUtil::kDES);
  ASSERT_NE(des, nullptr);
  for (const auto& v : kDesVectors) {
    const auto enciphered = des->encrypt(hexBytes(v.plain), *v.key);
    ASSERT_TRUE(enciphered.has_value()) << v.plain;
    EXPECT_EQ(hexOf(*enciphered), crashtest::canonicalHex(v.cipher)) << *v.key << " " << v.plain;
    // Deciphering starts from the table's cipher text, not from the result above, so a matching
    // mistake in both directions would still be noticed.
    const auto deciphered = des->decrypt(hexBytes(v.cipher), *v.key);
    ASSERT_TRUE(deciphered.has_value()) << v.cipher;
    EXPECT_EQ(hexOf(*deciphered), crashtest::canonicalHex(v.plain)) << *v.key << " " << v.cipher;
  }
}

// The output size is (in / 8 + 1) * 8. For 7 bytes that is 8, while 8 bytes already fill a block
// and get a whole block of padding, giving 16. Since padding is present at all sizes, deciphering
// can remove it without knowing the original length.
TEST(DESVynEncryptUtilTest, PaddingAlwaysAddsOneToEightBytes) {
  const std::pair<std::size_t, std::size_t> sizes[] = {{0, 8},   {1, 8},   {7, 8},  {8, 16},
                                                       {15, 16}, {16, 24}, {17, 24}};
  for (const auto& [in, out] : sizes) {
    const auto enciphered = VynEncryptUtil::enCryptDES(std::vector<std::uint8_t>(in, 0x5A), kKeyA);
    ASSERT_TRUE(enciphered.has_value());
    EXPECT_EQ(enciphered->size(), out) << in;
  }
}

TEST(DESVynEncryptUtilTest, KeysShorterThan8BytesAreRefusedAndLongerKeysUseTheFirst8) {
  const std::vector<std::uint8_t> sync = {'s', 'y', 'n', 'c'};
  // Seven characters, one short of a DES key. The call answers with an empty optional and does not
  // fill the key up.
  EXPECT_FALSE(VynEncryptUtil::enCryptDES(sync, "~=%R$W&").has_value());
  EXPECT_FALSE(VynEncryptUtil::enCryptDES(sync, "").has_value());
  EXPECT_FALSE(VynEncryptUtil::deCryptDES(hexBytes("6e5d9777a7683b29"), "short").has_value());
  // Bytes after the eighth do not reach the cipher, so the result equals the table's first vector.
  EXPECT_EQ(hexOf(*VynEncryptUtil::enCryptDES(sync, kKeyA + "tail")), "6E 5D 97 77 A7 68 3B 29");
}

TEST(DESVynEncryptUtilTest, CipherTextThatIsNotWholeBlocksOrBadlyPaddedFails) {
  // Seven bytes are not a whole block. The empty input on the next line fails too, because even an
  // empty plain text enciphers to eight bytes.
  EXPECT_FALSE(VynEncryptUtil::deCryptDES(hexBytes("6e5d9777a7683b"), kKeyA).has_value());
  EXPECT_FALSE(VynEncryptUtil::deCryptDES({}, kKeyA).has_value());
  // Deciphered with the other key, the last block does not end in valid padding.
  EXPECT_FALSE(VynEncryptUtil::deCryptDES(hexBytes("6e5d9777a7683b29"), kKeyB).has_value());
}

TEST(VynEncryptUtilTest, UnknownKindsAreRefusedWithALogLine) {
  // The capture has to exist before the lookups: it raises the log level and installs the sink,
  // and contains() compares whole lines, not parts of them.
  crashtest::LogCapture log;
  EXPECT_EQ(VynEncryptUtil::getEncrypt(2), nullptr);
  EXPECT_TRUE(log.contains("<ERROR> <VYN> unsupported enc type"));
  EXPECT_EQ(VynZipUtil::getVynZipUtil(1), nullptr);
  EXPECT_TRUE(log.contains("<ERROR> <VYN> unsupported zip type"));
  // Equal pointers from two calls show that a lookup hands out an existing object and does not
  // build a new one.
  EXPECT_EQ(VynEncryptUtil::getEncrypt(1), VynEncryptUtil::getEncrypt(1));
  EXPECT_EQ(VynZipUtil::getVynZipUtil(2), VynZipUtil::getVynZipUtil(2));
}

TEST(VynEncryptUtilTest, MD5IsUpperCaseHex) {
  EXPECT_EQ(VynEncryptUtil::MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(VynEncryptUtil::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // The explicit length of 7 keeps the zero byte and "def" in the string, yet the digest is that
  // of "abc": the text is hashed up to its first zero byte.
  EXPECT_EQ(VynEncryptUtil::MD5(std::string("abc\0def", 7)), "900150983CD24FB0D6963F7D28E17F72");
}

class GZipTest : public testing::Test {
 protected:
  const VynZip& zip_ = *VynZipUtil::getVynZipUtil(VynZipUtil::kGZip);
};

// The values repeat after 251 bytes, so the 100000 bytes give the compressor long matches while
// still using many different byte values.
TEST_F(GZipTest, RoundTripsAndWritesAGzipMember) {
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 100000; ++i) {
    data.push_back(static_cast<std::uint8_t>(i * 7 % 251));
  }
  const auto zipped = zip_.zip(data);
  ASSERT_TRUE(zipped.has_value());
  // The gzip mark 1F 8B, method 08 for deflate, and flags 00, meaning that no optional field such
  // as a file name follows the header.
  EXPECT_EQ(hexOf(zipped->data(), 4), "1F 8B 08 00");
  EXPECT_EQ(zip_.unzip(*zipped), data);
}

// The expected value is an optional that holds an empty vector, which differs from the empty
// optional that reports failure. No gzip header is written for empty input.
TEST_F(GZipTest, EmptyInputStaysEmptyBothWays) {
  EXPECT_EQ(zip_.zip({}), std::vector<std::uint8_t>{});
  EXPECT_EQ(zip_.unzip({}), std::vector<std::uint8_t>{});
}

// Both streams carry the same seven deflate bytes, CB to 00. They differ in the wrapper, a gzip
// header and trailer against a zlib one, and unzip has to recognise either from the first bytes.
TEST_F(GZipTest, InflatesKnownGzipAndZlibStreams) {
  const std::vector<std::uint8_t> hello = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(zip_.unzip(hexBytes("1f8b0800000000000003cb48cdc9c9070086a6103605000000")), hello);
  EXPECT_EQ(zip_.unzip(hexBytes("789ccb48cdc9c90700062c0215")), hello);
}

TEST_F(GZipTest, TruncatedOrCorruptStreamsFail) {
  const auto whole = hexBytes("1f8b0800000000000003cb48cdc9c9070086a6103605000000");
  // The 25 bytes are a 10-byte header, 7 bytes of deflate data and an 8-byte trailer. This cut
  // leaves the data complete but removes checksum and length; the next ones drop the last length
  // byte and stop two bytes into the data.
  EXPECT_FALSE(zip_.unzip(std::vector<std::uint8_t>(whole.begin(), whole.end() - 8)).has_value());
  EXPECT_FALSE(zip_.unzip(std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)).has_value());
  EXPECT_FALSE(zip_.unzip(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 12)).has_value());
  auto badCrc = whole;
  // Eight bytes before the end, at index 17, the checksum begins. Data and length stay intact, so
  // nothing but the checksum comparison can reject this stream.
  badCrc[badCrc.size() - 8] ^= 0xFF;
  EXPECT_FALSE(zip_.unzip(badCrc).has_value());
  EXPECT_FALSE(zip_.unzip(hexBytes("6e6f7420677a6970")).has_value());
}

// The cap is inclusive. 1048576 zeros fail with a cap of 1048575 and pass with 1048576, and going
// over it gives an empty optional, not a shortened result.
TEST_F(GZipTest, InflatingStopsAtTheSizeCap) {
  const std::vector<std::uint8_t> zeros(1 << 20, 0);
  const auto zipped = zip_.zip(zeros);
  ASSERT_TRUE(zipped.has_value());
  const GZipVynZipUtil gzip;
  EXPECT_FALSE(gzip.unzip(*zipped, zeros.size() - 1).has_value());
  EXPECT_EQ(gzip.unzip(*zipped, zeros.size()), zeros);
}

TEST(VynZipUtilTest, HandWrittenGzipMemberInflates) {
  const std::vector<std::uint8_t> data = {'c', 'r', 'a', 's', 'h', 'c', 'r', 'a', 's', 'h'};
  const auto member = VynZipUtil::gzipCompress(data);
  ASSERT_TRUE(member.has_value());
  // A fixed header: no flags, time zero, 02 for strongest compression and FF for an unknown
  // system. With no time in it, the header does not change from run to run.
  EXPECT_EQ(hexOf(member->data(), 10), "1F 8B 08 00 00 00 00 00 02 FF");
  // The member ends with the uncompressed length, lowest byte first: 10 bytes give 0A 00 00 00.
  EXPECT_EQ(hexOf(member->data() + member->size() - 4, 4), "0A 00 00 00");
  EXPECT_EQ(VynZipUtil::getVynZipUtil(VynZipUtil::kGZip)->unzip(*member), data);
}

TEST(VynErrorPopulatorTest, StoresAndReplacesErrorsOfTheDomain) {
  // With no place to store the error the call returns false and must not write through the null
  // pointer.
  EXPECT_FALSE(VynErrorPopulator::populateError(nullptr, 5, "lost"));
  pal::Ref<pal::Error> error;
  EXPECT_TRUE(VynErrorPopulator::populateError(&error, 5, "error zip data"));
  // The slot already holds the error with code 5. It is replaced, so code and description below
  // are those of the second call, trailing space included.
  EXPECT_TRUE(VynErrorPopulator::populateError(&error, 8, "error requestPackage is nil "));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), "VynErrorDomain");
  EXPECT_EQ(error->code(), 8);
  const auto description = error->userInfo().find(pal::kErrorLocalizedDescriptionKey);
  ASSERT_NE(description, error->userInfo().end());
  EXPECT_EQ(description->second.stringValue(), "error requestPackage is nil ");
}

// A settings source that answers from a fixed map. An absent key gives an empty optional, which
// lets VynSettings fall back to its built-in value.
class MapSettings : public VynSettings {
 public:
  explicit MapSettings(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> stringForKey(const std::string& key) const override {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::map<std::string, std::string> values_;
};

TEST(VynSettingsTest, CipherKeysComeFromTheSettingsWithBuiltInDefaults) {
  VynSettings::setShared(nullptr);
  EXPECT_EQ(VynSettings::requestCipherKey(), kKeyA);
  EXPECT_EQ(VynSettings::responseCipherKey(), kKeyB);
  // The map holds the request key alone. The fallback works per key, so the response key still
  // comes from the default.
  VynSettings::setShared(std::make_shared<MapSettings>(
      std::map<std::string, std::string>{{"VynRequestBodyCipherKey", "12345678"}}));
  EXPECT_EQ(VynSettings::requestCipherKey(), "12345678");
  EXPECT_EQ(VynSettings::responseCipherKey(), kKeyB);
  // The shared source outlives the test, so it is removed again to keep later tests from seeing
  // this map.
  VynSettings::setShared(nullptr);
}

TEST(VynSettingsTest, MainBundleInfoDictionaryIsReadUnlessAnotherSourceIsInstalled) {
  testsupport::TempDir root;
  testsupport::writeFile(root / "resources/Info.plist",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<plist version=\"1.0\"><dict>"
                         "<key>VynRequestBodyCipherKey</key><string>abcdefgh</string>"
                         "<key>VynResponseBodyCipherKey</key><integer>5</integer>"
                         "</dict></plist>\n");
  // Reads the bundle directly first, without the shared source. The integer entry gives an empty
  // optional and is not converted to text.
  VynBundleSettings settings(pal::Bundle::bundleWithPath(root.path()));
  EXPECT_EQ(settings.stringForKey(VynSettings::kRequestCipherKey), "abcdefgh");
  EXPECT_EQ(settings.stringForKey(VynSettings::kResponseCipherKey), std::nullopt);

  // The variable makes the temporary directory the main bundle's root, and removing the shared
  // source lets VynSettings read from that bundle.
  setenv(pal::Bundle::kRootEnvironmentVariable, root.path().c_str(), 1);
  VynSettings::setShared(nullptr);
  EXPECT_EQ(VynSettings::requestCipherKey(), "abcdefgh");
  EXPECT_EQ(VynSettings::responseCipherKey(), kKeyB);  // not a text: the built-in default
  // The variable belongs to the whole process, so it is cleared before other tests look up the
  // main bundle.
  unsetenv(pal::Bundle::kRootEnvironmentVariable);
}

}  // namespace
