/*
 * Checks MD5, Base64, random bytes and UUID text against known vectors and against their own
 * inverse operations. Fixed inputs pass through the text and byte overloads, and the results are
 * compared as hex or Base64 text. Decoding and parsing are tested from both sides: good text must
 * give back the same value, and damaged text must be refused rather than repaired. Random results
 * have no fixed answer, so their form, length and distinctness are tested instead.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>

#include "pal/foundation/Crypto.h"
#include "pal/foundation/UUID.h"

namespace pal {
namespace {

std::string toUpperHex(std::string text) {
  for (char& c : text) {
    // toupper is undefined for negative values other than EOF, and plain char may be signed, hence
    // the detour through unsigned char.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST(CryptoMD5, Rfc1321TestSuite) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Hex(c.text), c.digest) << '"' << c.text << '"';
    const std::string text = c.text;
    // The same text given as bytes must give the same digest, so the two overloads cannot drift
    // apart.
    EXPECT_EQ(md5Hex(Bytes(text.begin(), text.end()), HexCase::Upper), toUpperHex(c.digest));
  }
}

TEST(CryptoMD5, RawDigestAndHexCases) {
  const MD5Digest digest = md5(std::string_view("abc"));
  EXPECT_EQ(digest[0], 0x90);
  EXPECT_EQ(digest[15], 0x72);
  EXPECT_EQ(hexString(digest, HexCase::Upper), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(hexString(Bytes{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
  EXPECT_EQ(hexString(Bytes{}), "");
}

TEST(CryptoBase64, Rfc4648Vectors) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(std::string_view(c.text)), c.encoded);
    const std::string text = c.text;
    EXPECT_EQ(base64Decode(c.encoded), Bytes(text.begin(), text.end())) << c.encoded;
  }
  // The 24 bits split into the values 62, 63, 63 and 62, so this input reaches the two symbols
  // that are neither letters nor digits.
  EXPECT_EQ(base64Encode(Bytes{0xfb, 0xff, 0xfe}), "+//+");
  EXPECT_EQ(base64Decode("+//+"), (Bytes{0xfb, 0xff, 0xfe}));
}

TEST(CryptoBase64, StrictDecodingRefusesAnythingElse) {
  // Wrong padding, padding in the middle, whitespace and the URL alphabet's - and _ each give
  // nullopt; nothing is skipped and no partial result comes back.
  for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", " Zm9v", "Zm9v ", "Zm9-", "Zm_v",
                          "Zg==Zg==", "=Zg=", "Zm=v", "Z@9v", "Zm9vYg=\n"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(CryptoBase64, LongDataRoundTripsWithoutLineBreaks) {
  // Longer than the internal chunks, and one byte past a multiple of 3, so the joins and the padding show.
  const Bytes data = randomBytes(7 * 1024 * 1024);
  const std::string encoded = base64Encode(data);
  // 7340032 bytes leave a remainder of 1 when divided by 3, so the length rounds up to 2446678
  // groups, or 9786712 characters.
  EXPECT_EQ(encoded.size(), (data.size() + 2) / 3 * 4);
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(encoded.substr(encoded.size() - 2), "==");
  EXPECT_EQ(base64Decode(encoded), data);
  // Both offsets are multiples of 3, so the six bytes there encode to eight characters of their
  // own: byte 3145728 starts at character 4194304.
  for (std::size_t offset : {std::size_t{3} << 20, std::size_t{6} << 20}) {
    const Bytes slice(data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset) + 6);
    EXPECT_EQ(encoded.substr(offset / 3 * 4, 8), base64Encode(slice)) << offset;
  }
}

TEST(CryptoRandom, BytesDiffer) {
  EXPECT_EQ(randomBytes(0).size(), 0u);
  const Bytes a = randomBytes(32);
  const Bytes b = randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);  // equal only with probability 2^-256
}

TEST(UUIDText, RandomUUIDsAreVersion4InUpperCase) {
  // The 4 that opens the third group is the version; 8, 9, A or B opening the fourth is the
  // variant.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = UUID().string();
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(UUIDText, ParsingIsCaseInsensitiveAndExact) {
  const auto upper = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(upper->bytes()[0], 0xE6);
  EXPECT_EQ(upper->bytes()[15], 0x5F);

  const UUID made;
  EXPECT_EQ(UUID::fromString(made.string()), made);

  // The last of these has the right 36 characters but a dash one place early, so a length check
  // alone would not catch it.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                          "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
                          "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                          "E621E1F8-C36C-495A-93F-C0C247A3E6E5F"}) {
    EXPECT_FALSE(UUID::isValidString(bad)) << bad;
  }
  // Form alone decides: the version digit here is 0, so parsing does not demand the version 4 that
  // new UUIDs carry.
  EXPECT_TRUE(UUID::isValidString("00000000-0000-0000-C000-000000000046"));
}

}  // namespace
}  // namespace pal
