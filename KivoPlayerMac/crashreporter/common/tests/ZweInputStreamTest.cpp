// Decoding: reads by tag with their type conversions, required fields, skipping of unknown and nested
// fields, the exact fault texts, and the checks that keep hostile input from allocating or recursing.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestStructs.h"

using analyticskel::ZweDecodeException;
using analyticskel::ZweInputStream;
using crashtest::hexBytes;

namespace {

// Decodes with a fresh reader over the hex bytes and answers the fault text, or "" when none.
template <class Read>
std::string faultOf(const char* hex, Read&& read) {
  // The bytes live in a local vector for the whole read. Only ZweDecodeException is turned into
  // text; another exception type would escape and fail the test.
  const auto bytes = hexBytes(hex);
  ZweInputStream is(bytes.data(), bytes.size());
  try {
    read(is);
  } catch (const ZweDecodeException& e) {
    return e.what();
  }
  return "";
}

// Reads one required field from a fresh reader, so a missing tag throws. `initial` preloads the
// destination, which lets a case prove that a decoded zero or empty value really overwrites what
// was there.
template <class T>
T readOne(const char* hex, std::uint8_t tag, T initial = T{}) {
  const auto bytes = hexBytes(hex);
  ZweInputStream is(bytes.data(), bytes.size());
  T value = initial;
  is.read(value, tag, true);
  return value;
}

TEST(ZweInputStreamTest, WorkedExamplesDecodeBack) {
  // A head byte holds the tag in its high four bits and the wire type in its low four. 3C is tag 3
  // with type 12, a zero without payload; starting from 99 shows that the zero is stored.
  EXPECT_EQ(readOne<std::int32_t>("3C", 3, 99), 0);
  EXPECT_EQ(readOne<std::int32_t>("00 04", 0), 4);
  EXPECT_EQ(readOne<std::int32_t>("20 FF", 2), -1);
  EXPECT_EQ(readOne<std::int32_t>("11 01 2C", 1), 300);
  EXPECT_EQ(readOne<std::int32_t>("42 00 01 11 70", 4), 70000);
  EXPECT_EQ(readOne<std::int64_t>("C3 00 00 01 8B CF E5 68 00", 12), 1700000000000);
  // A high nibble of 15 means that the tag follows in its own byte: F0 14 05 is tag 0x14, or 20,
  // with the one-byte integer 5.
  EXPECT_EQ(readOne<std::int32_t>("F0 14 05", 20), 5);
  EXPECT_EQ(readOne<std::string>("66 04 73 79 6E 63", 6), "sync");
  EXPECT_EQ(readOne<std::string>("F6 11 00", 17, "x"), "");
  // Type 13 is a byte array: an element head 00, then the count as an integer field of its own (00
  // 03), then the raw bytes without heads.
  EXPECT_EQ(readOne<std::vector<std::uint8_t>>("7D 00 00 03 01 02 03", 7),
            (std::vector<std::uint8_t>{1, 2, 3}));
  // A map holds its count as an integer field, then each key at tag 0 and its value at tag 1.
  EXPECT_EQ((readOne<std::map<std::string, std::string>>("A8 00 02 06 01 61 16 01 31 06 01 62 16 01 32", 10)),
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  // The destination starts with an entry, so this shows that reading an empty map clears old
  // content.
  EXPECT_TRUE((readOne<std::map<std::string, std::string>>("98 0C", 9, {{"old", "x"}}).empty()));
  EXPECT_EQ(readOne<crashtest::OneInt>("0A 00 01 0B", 0).value, 1);
}

TEST(ZweInputStreamTest, IntegersRoundTripAtEachBoundary) {
  // Values on both sides of the 8, 16 and 32-bit limits, where the encoder switches to another
  // wire type and a sign mistake would show.
  const std::int64_t values[] = {-2147483649LL,
                                 -2147483648LL,
                                 -2147483647,
                                 -32769,
                                 -32768,
                                 -129,
                                 -128,
                                 -1,
                                 0,
                                 127,
                                 128,
                                 32767,
                                 32768,
                                 2147483647,
                                 2147483648LL,
                                 std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t value : values) {
    analyticskel::BufferWriter writer;
    analyticskel::ZweOutputStream os(writer);
    os.write(value, 1);
    ZweInputStream is(writer.getBuffer(), writer.getLength());
    // 12345 is not among the values, so a read that leaves the destination alone cannot pass.
    std::int64_t back = 12345;
    is.read(back, 1, true);
    EXPECT_EQ(back, value);
  }
}

// The encoder shrinks integers, so a reader must accept each narrower type. 11 FF 7F is a 16-bit
// -129 and has to stay -129 in 32 bits; widening without the sign would give 65407.
TEST(ZweInputStreamTest, NarrowerWireTypesWidenWithSignAndZeroReadsAsZeroEverywhere) {
  EXPECT_EQ(readOne<std::int16_t>("00 FF", 0), -1);
  EXPECT_EQ(readOne<std::int32_t>("11 FF 7F", 1), -129);
  EXPECT_EQ(readOne<std::int64_t>("00 80", 0), -128);
  EXPECT_EQ(readOne<std::int64_t>("22 80 00 00 00", 2), -2147483648LL);
  EXPECT_EQ(readOne<std::int8_t>("0C", 0, 5), 0);
  EXPECT_EQ(readOne<std::int16_t>("0C", 0, 5), 0);
  EXPECT_EQ(readOne<bool>("00 02", 0), true);
  EXPECT_EQ(readOne<bool>("0C", 0, true), false);
}

// The wire type in the head decides, and the bytes are refused instead of cut down. 11 01 00 holds
// 256, which an 8-bit destination would truncate to 0.
TEST(ZweInputStreamTest, WiderWireTypesAreNeverNarrowed) {
  struct Case {
    const char* bytes;
    // A lambda without captures converts to this plain function pointer, so one table can hold
    // reads into different destination types. Each case asks for the tag that is present, which
    // leaves the type as the only possible complaint.
    std::string (*read)(const char*);
    const char* text;
  };
  const Case cases[] = {
      {"11 01 00",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::int8_t v;
           is.read(v, 1, true);
         });
       },
       "read 'Char' type mismatch, tag: 1, get type: 1."},
      {"22 00 01 00 00",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::int16_t v;
           is.read(v, 2, true);
         });
       },
       "read 'Short' type mismatch, tag: 2, get type: 2."},
      {"33 00 00 00 01 00 00 00 00",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::int32_t v;
           is.read(v, 3, true);
         });
       },
       "read 'Int32' type mismatch, tag: 3, get type: 3."},
      {"46 00",
       [](const char* b) {
         // 46 is a string head at tag 4. Even an empty string does not pass for the integer 0.
         return faultOf(b, [](auto& is) {
           std::int64_t v;
           is.read(v, 4, true);
         });
       },
       "read 'Int64' type mismatch, tag: 4, get type: 6."},
      {"50 01",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::string v;
           is.read(v, 5, true);
         });
       },
       "read 'string' type mismatch, tag: 5, get type: 0."},
      {"69 0C",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::map<std::string, std::string> v;
           is.read(v, 6, true);
         });
       },
       "read 'map' type mismatch, tag: 6, get type: 9."},
      {"78 0C",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           crashtest::OneInt v;
           is.read(v, 7, true);
         });
       },
       "read 'struct' type mismatch, tag: 7, get type: 8."},
      {"86 00",
       [](const char* b) {
         // Byte arrays have their own wording, without the type name in quotes and without a final
         // full stop.
         return faultOf(b, [](auto& is) {
           std::vector<std::uint8_t> v;
           is.read(v, 8, true);
         });
       },
       "type mismatch, tag: 8, type: 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.bytes), c.text) << c.bytes;
  }
}

TEST(ZweInputStreamTest, MissingRequiredFieldsRaiseTheirTexts) {
  // A higher tag follows, so the search stops without running off the buffer.
  EXPECT_EQ(faultOf("50 01",
                    [](auto& is) {
                      // The 8-bit text ends in a full stop and the other three do not. These
                      // strings are compared exactly, so making them uniform would break the test.
                      std::int8_t v;
                      is.read(v, 2, true);
                    }),
            "require field not exist, tag: 2.");
  EXPECT_EQ(faultOf("50 01",
                    [](auto& is) {
                      std::int16_t v;
                      is.read(v, 2, true);
                    }),
            "require field not exist, tag: 2");
  EXPECT_EQ(faultOf("50 01",
                    [](auto& is) {
                      std::string v;
                      is.read(v, 3, true);
                    }),
            "require field not exist, tag: 3");
  EXPECT_EQ(faultOf("50 01",
                    [](auto& is) {
                      crashtest::OneInt v;
                      is.read(v, 4, true);
                    }),
            "require field not exist, tag: 4");
}

TEST(ZweInputStreamTest, AbsentOptionalFieldLeavesTheDestinationAndWarnsOnlyAtTheBufferEnd) {
  // Two fields: 10 05 is the value 5 at tag 1, and 50 01 the value 1 at tag 5. Asking for tag 3
  // stops between them, while tag 9 runs past both.
  const auto bytes = hexBytes("10 05 50 01");
  {
    ZweInputStream is(bytes.data(), bytes.size());
    std::int32_t value = 42;
    testing::internal::CaptureStdout();
    is.read(value, 3, false);  // tag 5 follows: stops there quietly
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(value, 42);
  }
  {
    // A new reader starts at the first byte again, so the second search does not depend on where
    // the first one stopped.
    ZweInputStream is(bytes.data(), bytes.size());
    std::int32_t value = 42;
    testing::internal::CaptureStdout();
    // The overflow is caught inside the search and becomes a warning, because the field is
    // optional. The 4 in the text is the length of the buffer.
    is.read(value, 9, false);  // runs into the end of the buffer
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARN: skipToTag '9' occur a ZweDecodeException[buffer overflow when peekBuf with offset, over "
              "4.]. \n");
    EXPECT_EQ(value, 42);
  }
}

// The encoder uses the two-byte head from tag 15 upwards, but the reader also takes it for a tag
// that would fit in the nibble, such as 3.
TEST(ZweInputStreamTest, TwoByteHeadIsAcceptedForLowTags) {
  EXPECT_EQ(readOne<std::int32_t>("F0 03 09", 3), 9);
  EXPECT_EQ(readOne<std::int32_t>("F0 0F 09", 15), 9);
}

TEST(ZweInputStreamTest, UnknownFieldsAndNestedStructuresAreSkippedByTag) {
  // Structure with tag 0 = 7, then unknown fields the reader does not know: a float, a double, a long
  // string, a map, a list, a byte array and a nested structure holding a map; then the struct end.
  const char* hex =
      "0A"
      " 00 07"
      " 14 3F 80 00 00"
      " 25 00 00 00 00 00 00 00 00"
      " 37 00 00 00 02 68 69"
      " 48 00 01 06 01 6B 1A 0C 0B"
      " 59 00 02 00 01 00 02"
      " 6D 00 00 02 AA BB"
      " 7A 88 00 01 06 01 61 16 01 62 9A 0B 0B"
      " 0B"
      " 10 05";  // a field after the structure
  // Some of these fields hide struct ends inside them. The map at tag 4 has a structure as its
  // value (1A 0C 0B), and the structure at tag 7 contains an empty one at tag 9 (9A 0B). Skipping
  // has to follow the nesting; stopping at the first 0B would end the outer structure too early.
  const auto bytes = hexBytes(hex);
  ZweInputStream is(bytes.data(), bytes.size());
  crashtest::OneInt one;
  is.read(one, 0, true);
  EXPECT_EQ(one.value, 7);
  std::int32_t after = 0;
  // This read only works if every unknown field was skipped by its exact length. One byte too many
  // or too few would put the reader inside the tail and miss tag 1.
  is.read(after, 1, true);
  EXPECT_EQ(after, 5);
}

TEST(ZweInputStreamTest, StructureReadResetsDefaultsAndFieldsAfterAStructEndAreNotSeen) {
  // Inside the structure tag 0 is absent: the search meets the struct end at once.
  EXPECT_EQ(faultOf("0A 0B",
                    [](auto& is) {
                      // A struct end stops the tag search just as a higher tag does, so a
                      // structure cannot pick up fields that belong to whatever follows it.
                      crashtest::OneInt v;
                      is.read(v, 0, true);
                    }),
            "require field not exist, tag: 0");
  const auto bytes = hexBytes("0A 00 03 0B");
  ZweInputStream is(bytes.data(), bytes.size());
  crashtest::IntAndText value;
  is.read(value, 0, true);
  EXPECT_EQ(value.number, 3);
  EXPECT_EQ(value.text, "unset");  // optional field 2 absent: kept
}

TEST(ZweInputStreamTest, MapKeepsTheFirstOfDuplicateKeys) {
  // The count is 3, with the keys a, a and b. The second a, with value 2, is read and dropped, so
  // the map ends up with two entries and the count on the wire is not the size of the result.
  const auto map = readOne<std::map<std::string, std::string>>(
      "08 00 03 06 01 61 16 01 31 06 01 61 16 01 32 06 01 62 16 01 33", 0);
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}}));
}

TEST(ZweInputStreamTest, ByteArrayAsListOfBytesReadsTheSameBytes) {
  // The first form is a list in which each element has its own head, so its zero is the single
  // byte 0C. The second is the compact array with raw bytes. Both must fill the same vector.
  EXPECT_EQ(readOne<std::vector<std::uint8_t>>("79 00 03 00 01 0C 00 FF", 7),
            readOne<std::vector<std::uint8_t>>("7D 00 00 03 01 00 FF", 7));
}

TEST(ZweInputStreamTest, FaultTextsForMalformedInput) {
  struct Case {
    const char* bytes;
    std::string (*read)(const char*);
    const char* text;
  };
  const Case cases[] = {
      {"0D 06",
       [](const char* b) {
         // The element head must be a one-byte integer. 06 announces strings, so the text gives
         // both the outer type 13 and the inner type 6.
         return faultOf(b, [](auto& is) {
           std::vector<std::uint8_t> v;
           is.read(v, 0, true);
         });
       },
       "type mismatch, tag: 0, type: 13, 6"},
      {"0D 00 00 FF",
       [](const char* b) {
         // Counts are signed fields: 00 FF is a one-byte -1. It has to be refused before it is
         // used as an unsigned size, where it would become enormous.
         return faultOf(b, [](auto& is) {
           std::vector<std::uint8_t> v;
           is.read(v, 0, true);
         });
       },
       "invalid size, tag: 0, type: 13, 0, size: -1"},
      {"09 00 FE",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::vector<std::uint8_t> v;
           is.read(v, 0, true);
         });
       },
       "invalid size, tag: 0, type: 9, size: -2"},
      {"08 00 FF",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::map<std::string, std::string> v;
           is.read(v, 0, true);
         });
       },
       "invalid map, tag: 0, size: -1"},
      {"07 06 40 00 01",
       [](const char* b) {
         // 06 40 00 01 is 104857601, one more than the limit of 100 * 1024 * 1024. The limit is
         // checked first, so the missing string bytes are not what gets reported.
         return faultOf(b, [](auto& is) {
           std::string v;
           is.read(v, 0, true);
         });
       },
       "invalid string size, tag: 0, size: 104857601"},
      {"07 FF FF FF FF",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::string v;
           is.read(v, 0, true);
         });
       },
       "invalid string size, tag: 0, size: -1"},
      {"06 05 61 62",
       [](const char* b) {
         // The string claims five bytes and two are left. "over 4" gives the whole buffer length,
         // not the number of bytes missing.
         return faultOf(b, [](auto& is) {
           std::string v;
           is.read(v, 0, true);
         });
       },
       "buffer overflow when peekBuf, over 4."},
      {"02 00 01",
       [](const char* b) {
         return faultOf(b, [](auto& is) {
           std::int32_t v;
           is.read(v, 0, true);
         });
       },
       "buffer overflow when peekBuf, over 3."},
      {"0E", [](const char* b) { return faultOf(b, [](auto& is) { is.skipField(); }); },
       "skipField with invalid type, type value:14."},
      {"0F", [](const char* b) { return faultOf(b, [](auto& is) { is.skipField(); }); },
       "skipField with invalid type, type value:15."},
      {"0D 01 00 01", [](const char* b) { return faultOf(b, [](auto& is) { is.skipField(); }); },
       "skipField with invalid type, type value: 13, 1."},
      {"06 09 61", [](const char* b) { return faultOf(b, [](auto& is) { is.skipField(); }); },
       "buffer overflow when skip, over 3."},
      {"0D 00 00 FF", [](const char* b) { return faultOf(b, [](auto& is) { is.skipField(); }); },
       "buffer overflow when skip, over 4."},
  };
  // Skipping has faults of its own: types 14 and 15 are unknown, and a byte array with element
  // type 1 is refused. For 0D 00 00 FF a read reports an invalid size of -1, whereas a skip runs
  // into the bounds check and reports an overflow.
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.bytes), c.text) << c.bytes;
  }
}

TEST(ZweInputStreamTest, HugeLengthsAndCountsFailBeforeAnythingIsAllocated) {
  // Lengths near 2^31 with a few bytes behind them: each must fail on the remaining-bytes check.
  EXPECT_EQ(faultOf("0D 00 02 7F FF FF FF 01",
                    [](auto& is) {
                      // The count field 02 7F FF FF FF asks for 2147483647 bytes with one byte
                      // left. Sizing the vector before comparing with the remaining bytes would
                      // try to allocate about 2 GB.
                      std::vector<std::uint8_t> v;
                      is.read(v, 0, true);
                    }),
            "buffer overflow when peekBuf, over 8.");
  EXPECT_EQ(faultOf("09 02 7F FF FF FF 00 01",
                    [](auto& is) {
                      // Every list element takes at least its head byte, so a count above the
                      // number of remaining bytes cannot be honest and can be refused up front.
                      // The same reasoning holds for map entries.
                      std::vector<std::uint8_t> v;
                      is.read(v, 0, true);
                    }),
            "buffer overflow when peekBuf, over 8.");
  EXPECT_EQ(faultOf("08 02 7F FF FF FF 06 00",
                    [](auto& is) {
                      std::map<std::string, std::string> v;
                      is.read(v, 0, true);
                    }),
            "buffer overflow when peekBuf, over 8.");
  EXPECT_EQ(faultOf("07 06 3F FF FF 61",
                    [](auto& is) {
                      // 06 3F FF FF is 104857599, just under the string limit, so only the check
                      // against the remaining bytes can stop this one.
                      std::string v;
                      is.read(v, 0, true);
                    }),
            "buffer overflow when peekBuf, over 6.");
}

TEST(ZweInputStreamTest, NestingDeeperThanTheCapFailsInsteadOfRecursing) {
  // Structures nested 10000 deep inside an unknown field: skipping stops at the depth cap.
  std::vector<std::uint8_t> deep = {0x00, 0x01};
  // Each 1A opens a structure at tag 1 inside the previous one, and the 0B bytes close them all.
  // The input is well formed, so depth is the only thing that can stop it.
  deep.insert(deep.end(), 10000, 0x1A);
  deep.insert(deep.end(), 10000, 0x0B);
  ZweInputStream is(deep.data(), deep.size());
  std::int32_t value = 0;
  is.read(value, 0, true);
  EXPECT_EQ(value, 1);
  testing::internal::CaptureStdout();
  // The search for tag 2 has to skip the nested field at tag 1. The fault ends as false with a
  // printed warning and does not reach the caller as an exception.
  EXPECT_FALSE(is.skipToTag(2));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("nesting too deep"), std::string::npos);

  // Nesting up to the cap is still read.
  std::vector<std::uint8_t> fine = {0x1A};
  // The outer 1A is the first level, so kMaxDepth - 1 more heads make exactly kMaxDepth levels,
  // with as many ends. Finding tag 2 behind them shows that the cap itself is still allowed.
  fine.insert(fine.end(), ZweInputStream::kMaxDepth - 1, 0x0A);
  fine.insert(fine.end(), ZweInputStream::kMaxDepth, 0x0B);
  fine.insert(fine.end(), {0x20, 0x05});
  ZweInputStream ok(fine.data(), fine.size());
  std::int32_t after = 0;
  ok.read(after, 2, true);
  EXPECT_EQ(after, 5);
}

TEST(BufferReaderTest, PrimitivesCheckTheirBounds) {
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  analyticskel::BufferReader reader(bytes, 4);
  std::uint8_t out[4] = {};
  // Copies two bytes from offset 2 without moving the cursor. The same length from offset 3 would
  // need a fifth byte and throws.
  reader.peekBuf(out, 2, 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(reader.cursor(), 0u);
  EXPECT_THROW(reader.peekBuf(out, 2, 3), ZweDecodeException);
  reader.readBuf(out, 3);
  EXPECT_EQ(reader.cursor(), 3u);
  // One byte is left here, so both calls must throw without moving the cursor. The skip(1) after
  // them ends exactly at the end only if the failed calls consumed nothing.
  EXPECT_THROW(reader.readBuf(out, 2), ZweDecodeException);
  EXPECT_THROW(reader.skip(2), ZweDecodeException);
  reader.skip(1);
  EXPECT_EQ(reader.remaining(), 0u);
}

}  // namespace
