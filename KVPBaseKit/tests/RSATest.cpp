#include "KVPBaseKit/RSA/RSA.h"

#include <gtest/gtest.h>

#include <string>

#include "KVPBaseKit/tests/TestRSAKeyPair.h"
#include "pal/foundation/Crypto.h"

namespace {

// Key generation takes a while; every test of this process shares the keys.
const TestRSAKeyPair& key2048() {
  static const TestRSAKeyPair key(2048);
  return key;
}

// Decrypts block by block with the private key and joins the plaintexts.
std::optional<pal::Bytes> decryptAll(const TestRSAKeyPair& key,
                                     const pal::Bytes& cipher,
                                     std::size_t blockSize) {
  if (cipher.size() % blockSize != 0) {
    return std::nullopt;
  }
  pal::Bytes plain;
  for (std::size_t offset = 0; offset < cipher.size(); offset += blockSize) {
    auto block = key.decryptBlock(pal::Bytes(cipher.begin() + offset, cipher.begin() + offset + blockSize));
    if (!block) {
      return std::nullopt;
    }
    plain.insert(plain.end(), block->begin(), block->end());
  }
  return plain;
}

std::string textOfLength(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(static_cast<char>('a' + i % 26));
  }
  return text;
}

struct ChunkCase {
  std::size_t length;
  std::size_t blocks;
};

class RSAChunkTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(RSAChunkTest, EncryptedTextDecryptsWithThePrivateKeyToTheSameBytes) {
  const auto& c = GetParam();
  const std::string text = textOfLength(c.length);
  const auto encrypted = RSA::encryptString(text, key2048().subjectPublicKeyInfoBase64());
  ASSERT_TRUE(encrypted);
  // Base64 of blocks*256 bytes, with no line breaks.
  EXPECT_EQ(encrypted->size(), (c.blocks * 256 + 2) / 3 * 4);
  EXPECT_EQ(encrypted->find('\n'), std::string::npos);

  const auto cipher = pal::base64Decode(*encrypted);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->size(), c.blocks * 256);
  const auto plain = decryptAll(key2048(), *cipher, 256);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), text);
}

// A 2048-bit key has 256-byte blocks that carry 245 bytes each.
INSTANTIATE_TEST_SUITE_P(Lengths,
                         RSAChunkTest,
                         ::testing::Values(ChunkCase{0, 0},
                                           ChunkCase{1, 1},
                                           ChunkCase{244, 1},
                                           ChunkCase{245, 1},
                                           ChunkCase{246, 2},
                                           ChunkCase{300, 2},
                                           ChunkCase{490, 2},
                                           ChunkCase{491, 3}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.length); });

TEST(RSATest, EmptyTextGivesEmptyCiphertext) {
  EXPECT_EQ(RSA::encryptString("", key2048().subjectPublicKeyInfoBase64()), std::string());
}

TEST(RSATest, ThreeHundredBytesGiveTwoBlocksOf684Base64Characters) {
  const auto encrypted = RSA::encryptString(textOfLength(300), key2048().subjectPublicKeyInfoBase64());
  ASSERT_TRUE(encrypted);
  EXPECT_EQ(encrypted->size(), 684u);
}

TEST(RSATest, MultiByteTextIsEncryptedAsUtf8) {
  // 100 three-byte characters: 300 bytes, split inside a character between the two blocks.
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += "\xE6\x92\xAD";
  }
  const auto encrypted = RSA::encryptString(text, key2048().pkcs1PublicKeyBase64());
  ASSERT_TRUE(encrypted);
  const auto plain = decryptAll(key2048(), *pal::base64Decode(*encrypted), 256);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), text);
}

TEST(RSATest, BothPublicKeyFormsWorkAndEncryptionIsRandomized) {
  const TestRSAKeyPair key(1024);    // 128-byte blocks, 117 bytes per block
  const pal::Bytes data(200, 0x00);  // zero bytes survive
  for (const auto& publicKey : {key.subjectPublicKeyInfoBase64(), key.pkcs1PublicKeyBase64()}) {
    const auto first = RSA::encryptData(data, publicKey);
    const auto second = RSA::encryptData(data, publicKey);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->size(), 256u);
    EXPECT_NE(*first, *second);  // PKCS#1 padding is random
    EXPECT_EQ(decryptAll(key, *first, 128), data);
  }
}

TEST(RSATest, MalformedKeysGiveNothing) {
  const std::string good = key2048().subjectPublicKeyInfoBase64();
  std::string withLineBreak = good;
  withLineBreak.insert(64, "\n");
  const pal::Bytes der = key2048().subjectPublicKeyInfoDER();
  pal::Bytes truncated(der.begin(), der.end() - 10);
  pal::Bytes trailing = der;
  trailing.push_back(0x00);
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"Empty", ""},
      {"NotBase64", "not a key!"},
      {"LineBreakInside", withLineBreak},
      {"SpacesAround", " " + good + " "},
      {"Truncated", pal::base64Encode(truncated)},
      {"TrailingByte", pal::base64Encode(trailing)},
      {"RandomBytes", pal::base64Encode(pal::Bytes(294, 0x41))},
      {"NotRSA", TestRSAKeyPair::ecPublicKeyBase64()},
      {"PrivateKeyText", "-----BEGIN PRIVATE KEY-----"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RSA::addPublicKey(c.key));
    EXPECT_EQ(RSA::encryptString("hello", c.key), std::nullopt);
    EXPECT_EQ(RSA::encryptData(pal::Bytes{1, 2, 3}, c.key), std::nullopt);
  }
}

TEST(RSATest, StripPublicKeyHeaderAnswersTheInnerRSAKey) {
  const auto stripped = RSA::stripPublicKeyHeader(key2048().subjectPublicKeyInfoDER());
  ASSERT_TRUE(stripped);
  EXPECT_EQ(*stripped, key2048().pkcs1PublicKeyDER());
}

TEST(RSATest, StripPublicKeyHeaderRefusesOtherDataWithoutReadingPastTheEnd) {
  const pal::Bytes der = key2048().subjectPublicKeyInfoDER();
  pal::Bytes notSequence = der;
  notSequence[0] = 0x31;
  pal::Bytes otherAlgorithm = der;
  otherAlgorithm[4 + 10] ^= 0xFF;  // inside the rsaEncryption identifier (outer length takes 3 bytes)
  pal::Bytes spareBits = der;
  spareBits[4 + 15 + 4] = 0x01;  // after 03 82 xx xx
  const pal::Bytes hugeOuterLength = {0x30, 0xFF};
  struct Case {
    const char* name;
    pal::Bytes data;
  };
  const Case cases[] = {
      {"Empty", {}},
      {"OneByte", {0x30}},
      {"HeaderOnly", pal::Bytes(der.begin(), der.begin() + 19)},
      {"NoSpareBitCount", pal::Bytes(der.begin(), der.begin() + 23)},
      {"NotSequence", notSequence},
      {"OtherAlgorithm", otherAlgorithm},
      {"SpareBits", spareBits},
      {"HugeOuterLength", hugeOuterLength},
      {"Pkcs1Form", key2048().pkcs1PublicKeyDER()},
      {"EcKey", *pal::base64Decode(TestRSAKeyPair::ecPublicKeyBase64())},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RSA::stripPublicKeyHeader(c.data), std::nullopt) << c.name;
  }
}

TEST(RSATest, Base64EncodeDataHasNoLineBreaks) {
  EXPECT_EQ(base64_encode_data({}), "");
  EXPECT_EQ(base64_encode_data({'M', 'a', 'n'}), "TWFu");
  EXPECT_EQ(base64_encode_data({0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(base64_encode_data(pal::Bytes(100, 0)).find('\n'), std::string::npos);
}

}  // namespace
