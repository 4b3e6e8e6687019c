// Byte-exact encoding: the worked examples, integer shrinking at every boundary, strings around the
// one-byte length and the size limit, maps in byte order of their keys, lists and structures.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestStructs.h"

using analyticskel::BufferWriter;
using analyticskel::ZweOutputStream;
using crashtest::canonicalHex;
using crashtest::hexOf;

namespace {

// Runs one write against a fresh writer and returns the bytes as spaced hex. Taking any callable
// lets each case choose the value type, and with it the write overload under test.
template <class Write>
std::string encode(Write&& write) {
  BufferWriter writer;
  ZweOutputStream os(writer);
  write(os);
  return hexOf(writer);
}

// One row of the encoding table. The function pointer takes a lambda without captures, so rows can
// write values of unrelated types.
struct WorkedExample {
  const char* field;
  std::string (*encode)();
  const char* bytes;
};

// The same byte strings are decoded in WorkedExamplesDecodeBack of the input stream test. A change
// to the wire format has to be made in both places.
const WorkedExample kWorkedExamples[] = {
    {"integer 0, tag 3", [] { return encode([](auto& os) { os.write(std::int32_t{0}, 3); }); }, "3C"},
    {"integer 4, tag 0", [] { return encode([](auto& os) { os.write(std::int32_t{4}, 0); }); }, "00 04"},
    {"integer -1, tag 2", [] { return encode([](auto& os) { os.write(std::int32_t{-1}, 2); }); }, "20 FF"},
    {"integer 300, tag 1", [] { return encode([](auto& os) { os.write(std::int32_t{300}, 1); }); },
     "11 01 2C"},
    {"integer 70000, tag 4", [] { return encode([](auto& os) { os.write(std::int32_t{70000}, 4); }); },
     "42 00 01 11 70"},
    {"64-bit integer 1700000000000, tag 12",
     [] { return encode([](auto& os) { os.write(std::int64_t{1700000000000}, 12); }); },
     "C3 00 00 01 8B CF E5 68 00"},
    {"integer 5, tag 20", [] { return encode([](auto& os) { os.write(std::int32_t{5}, 20); }); }, "F0 14 05"},
    {"string \"sync\", tag 6", [] { return encode([](auto& os) { os.write("sync", 6); }); },
     "66 04 73 79 6E 63"},
    {"empty string, tag 17", [] { return encode([](auto& os) { os.write(std::string(), 17); }); },
     "F6 11 00"},
    {"bytes 01 02 03, tag 7",
     [] { return encode([](auto& os) {
            // After the head 7D come the element head 00 and the count 00 03; the three bytes then
            // follow without heads of their own.
            os.write(std::vector<std::uint8_t>{1, 2, 3}, 7);
          }); },
     "7D 00 00 03 01 02 03"},
    {"map of \"b\" to \"2\" and \"a\" to \"1\", tag 10",
     [] {
       return encode([](auto& os) {
         // The pairs are given with "b" first, but the expected bytes begin with "a": the output
         // follows the key order of the map, not the order of insertion.
         os.write(std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}, 10);
       });
     },
     "A8 00 02 06 01 61 16 01 31 06 01 62 16 01 32"},
    {"empty map, tag 9",
     [] { return encode([](auto& os) { os.write(std::map<std::string, std::string>{}, 9); }); }, "98 0C"},
    {"structure holding integer 1 at tag 0, as a field with tag 0",
     [] { return encode([](auto& os) { os.write(crashtest::OneInt(1), 0); }); }, "0A 00 01 0B"},
};

TEST(ZweOutputStreamTest, WorkedExamplesEncodeByteForByte) {
  for (const auto& example : kWorkedExamples) {
    EXPECT_EQ(example.encode(), canonicalHex(example.bytes)) << example.field;
  }
}

struct IntegerCase {
  // Held as 64 bits so that every row goes through the same write overload and only the value
  // picks the wire type.
  std::int64_t value;
  const char* bytes;  // as a 64-bit write with tag 0
};

// Every value shrinks to the smallest wire type that holds it, negatives like positives.
const IntegerCase kIntegerBoundaries[] = {
    {0, "0C"},
    {1, "00 01"},
    {-1, "00 FF"},
    {127, "00 7F"},
    {128, "01 00 80"},
    {-128, "00 80"},
    {-129, "01 FF 7F"},
    {32767, "01 7F FF"},
    {32768, "02 00 00 80 00"},
    {-32768, "01 80 00"},
    {-32769, "02 FF FF 7F FF"},
    {2147483647, "02 7F FF FF FF"},
    {2147483648, "03 00 00 00 00 80 00 00 00"},
    {-2147483647, "02 80 00 00 01"},
    {-2147483648LL, "02 80 00 00 00"},
    {-2147483649LL, "03 FF FF FF FF 7F FF FF FF"},
    {std::numeric_limits<std::int64_t>::min(), "03 80 00 00 00 00 00 00 00"},
};

TEST(ZweOutputStreamTest, IntegersShrinkAtEachBoundary) {
  for (const auto& c : kIntegerBoundaries) {
    // 128 must take two bytes, 01 00 80, because the single byte 80 is read back as -128. In the
    // same way -128 still fits in one byte, and -129 is the first negative value that needs two.
    EXPECT_EQ(encode([&](auto& os) { os.write(c.value, 0); }), canonicalHex(c.bytes)) << c.value;
  }
}

// The written width does not survive for a zero: all of these become type 12 without payload, and
// the reader's destination decides what it is. A true is an ordinary one-byte 1.
TEST(ZweOutputStreamTest, ZeroOfEveryWidthAndFalseAreOneZeroHead) {
  EXPECT_EQ(encode([](auto& os) { os.write(std::int8_t{0}, 5); }), "5C");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int16_t{0}, 5); }), "5C");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int64_t{0}, 5); }), "5C");
  EXPECT_EQ(encode([](auto& os) { os.write(false, 5); }), "5C");
  EXPECT_EQ(encode([](auto& os) { os.write(true, 5); }), "50 01");
}

// Each value sits at an edge: -128 is the lowest that fits in one byte, -129 the first that needs
// two, and -32769 the first that needs four.
TEST(ZweOutputStreamTest, NarrowWritesKeepTheirWidthLimits) {
  EXPECT_EQ(encode([](auto& os) { os.write(std::int8_t{-128}, 1); }), "10 80");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int16_t{-129}, 1); }), "11 FF 7F");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int32_t{-32769}, 1); }), "12 FF FF 7F FF");
}

TEST(ZweOutputStreamTest, TagsFrom15UseTheTwoByteHead) {
  // 14 is the last tag that fits in the high nibble, since 15 there announces a tag byte. Tag 15
  // itself therefore already needs F0 0F, and 255 is the highest that one byte can hold.
  EXPECT_EQ(encode([](auto& os) { os.write(std::int32_t{7}, 14); }), "E0 07");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int32_t{7}, 15); }), "F0 0F 07");
  EXPECT_EQ(encode([](auto& os) { os.write(std::int32_t{0}, 255); }), "FC FF");
}

TEST(ZweOutputStreamTest, StringsSwitchToFourByteLengthAt256) {
  const std::string s255(255, 'x');
  const std::string s256(256, 'y');
  const std::string out255 = encode([&](auto& os) { os.write(s255, 1); });
  const std::string out256 = encode([&](auto& os) { os.write(s256, 1); });
  EXPECT_EQ(out255.substr(0, 5), "16 FF");
  // hexOf gives two digits per byte with a space between bytes, so n bytes take 3n - 1 characters.
  // A head, a one-byte length and 255 characters make 257 bytes, or 770 characters.
  EXPECT_EQ(out255.size(), (2 + 255) * 3 - 1);
  // 256 no longer fits in a one-byte length. The type changes from 6 to 7 and the length becomes
  // four bytes, high byte first.
  EXPECT_EQ(out256.substr(0, 14), "17 00 00 01 00");
  EXPECT_EQ(out256.size(), (5 + 256) * 3 - 1);
}

TEST(ZweOutputStreamTest, StringAtTheLimitIsWrittenAndOverItIsRefusedWithNothingWritten) {
  const std::string atLimit(ZweOutputStream::kMaxStringLength, 'a');
  BufferWriter writer;
  ZweOutputStream os(writer);
  os.write(atLimit, 3);
  // The five extra bytes are the head and the four-byte length; 06 40 00 00 is the limit,
  // 104857600.
  EXPECT_EQ(writer.getLength(), 5u + ZweOutputStream::kMaxStringLength);
  EXPECT_EQ(hexOf(writer.getBuffer(), 5), "37 06 40 00 00");

  // Without the reset, the final length check would count the bytes of the first string instead of
  // showing that the refused write added none.
  writer.reset();
  const std::string overLimit(ZweOutputStream::kMaxStringLength + 1, 'a');
  try {
    os.write(overLimit, 3);
    FAIL() << "no exception";
  } catch (const analyticskel::ZweDecodeException& e) {
    EXPECT_STREQ(e.what(), "invalid string size, tag: 3, size: 104857601");
  }
  // The size has to be checked before the head is written. A head left without its string would
  // make a reader take the next field's bytes for a length.
  EXPECT_EQ(writer.getLength(), 0u);
}

TEST(ZweOutputStreamTest, MapKeysGoOutInUnsignedByteOrderWithPrefixesFirst) {
  // Comparing the bytes as signed characters would make 0xC3 negative and move that key to the
  // front. std::string compares them as unsigned, so it comes last, and "B" comes before "a".
  const std::map<std::string, std::string> map{{"\xC3\xA9", "e"}, {"ab", "2"}, {"a", "1"}, {"B", "3"}};
  EXPECT_EQ(encode([&](auto& os) { os.write(map, 0); }),
            canonicalHex("08 00 04"
                         " 06 01 42 16 01 33"        // "B" (0x42)
                         " 06 01 61 16 01 31"        // "a"
                         " 06 02 61 62 16 01 32"     // "ab" after its prefix "a"
                         " 06 02 C3 A9 16 01 65"));  // 0xC3 sorts after ASCII
}

TEST(ZweOutputStreamTest, NestedMapsAndByteArrayValues) {
  // Trace: 28 00 01 opens the outer map with one entry, and 06 01 6B is the key "k". Its value at
  // tag 1 is the map 18 00 01, with the key "t" and the byte array 1D 00 00 01 AB, also at tag 1.
  const std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> map{{"k", {{"t", {0xAB}}}}};
  EXPECT_EQ(encode([&](auto& os) { os.write(map, 2); }),
            canonicalHex("28 00 01 06 01 6B 18 00 01 06 01 74 1D 00 00 01 AB"));
}

TEST(ZweOutputStreamTest, ListsOfStringsAndStructures) {
  EXPECT_EQ(encode([](auto& os) {
              // List elements all carry tag 0, since their position gives the order. The empty
              // string still takes its two bytes, 06 00, so the count stays right.
              os.write(std::vector<std::string>{"a", ""}, 3);
            }),
            canonicalHex("39 00 02 06 01 61 06 00"));
  EXPECT_EQ(encode([](auto& os) { os.write(std::vector<std::string>{}, 3); }), "39 0C");
  EXPECT_EQ(encode([](auto& os) {
              // The structure holding 0 becomes 0A 0C 0B. Its zero field is written out and not
              // left away, which matters because the reader requires that field.
              os.write(std::vector<crashtest::OneInt>{crashtest::OneInt(0), crashtest::OneInt(2)}, 0);
            }),
            canonicalHex("09 00 02 0A 0C 0B 0A 00 02 0B"));
}

TEST(ZweOutputStreamTest, EmptyByteArrayKeepsItsElementHead) {
  // A byte array has its element head before the count even when it is empty, giving 7D 00 0C,
  // while an empty list is only a head and a zero count, as in 39 0C. The reader checks that
  // element head first.
  EXPECT_EQ(encode([](auto& os) { os.write(std::vector<std::uint8_t>{}, 7); }), "7D 00 0C");
}

TEST(BufferWriterTest, GrowsToTwiceTheNeededLengthAndReusesItsArrayAfterReset) {
  BufferWriter writer;
  const std::uint8_t bytes[3] = {1, 2, 3};
  writer.writeBuf(bytes, 3);
  // Three bytes are needed and twice that is reserved, so the second write fits exactly without
  // growing. The seventh byte does not fit, and the capacity becomes 2 * 7 = 14.
  EXPECT_EQ(writer.capacity(), 6u);
  writer.writeBuf(bytes, 3);
  EXPECT_EQ(writer.capacity(), 6u);
  writer.writeBuf(bytes, 1);
  EXPECT_EQ(writer.capacity(), 14u);
  EXPECT_EQ(hexOf(writer), "01 02 03 01 02 03 01");
  const std::uint8_t* array = writer.getBuffer();
  // The reset drops the content but keeps the memory. Two bytes fit in the 14 reserved, so the
  // address must stay the same and the new bytes start again at the front.
  writer.reset();
  writer.writeBuf(bytes, 2);
  EXPECT_EQ(writer.getBuffer(), array);
  EXPECT_EQ(hexOf(writer), "01 02");
}

}  // namespace
