/*
 * Tests PropertyList by writing values, reading the bytes back and comparing, in the XML and the
 * binary form. One shared value holding the supported kinds feeds the round trips, the truncation
 * tests and the exchange with libplist, which serves as a second implementation of the format.
 * Binary files that are too deep, self-referencing or otherwise malformed are built by hand, byte
 * by byte. Failures must come back as an Error with a fixed code, not as a crash or a partly read
 * value.
 */
#include "pal/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/support/TempDir.h"

namespace pal {
namespace {

Bytes textBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The entries sit on borders between kinds: 1.0 must not come back as an integer, false must not
// become 0, and the data holds zero bytes that would cut a C string short. The date is a whole
// second because this value also goes through XML, whose dates carry no fraction.
Value everyKind() {
  return Value(Dictionary{
      {"true", true},
      {"false", false},
      {"zero", 0},
      {"negative", -5},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"max", std::numeric_limits<std::int64_t>::max()},
      {"one point zero", 1.0},
      {"real", -2.5},
      {"text", "Grüße, 世界"},
      {"empty text", ""},
      {"data", Bytes{0x00, 0xFF, 0x10, 0x00}},
      {"date", Date{1714555800.0}},
      {"list", Array{1, "two", 3.0, Array{}, Dictionary{}}},
      {"nested", Dictionary{{"inner", Dictionary{{"deep", Array{true}}}}}},
  });
}

class PropertyListFormatTest : public ::testing::TestWithParam<PropertyListFormat> {};

// Runs once for each format in the instantiation below. The reader is not told the format; it has
// to find it from the bytes and report it through the third argument.
TEST_P(PropertyListFormatTest, RoundTripKeepsEveryKindAndDetectsTheFormat) {
  Ref<Error> error;
  auto bytes = PropertyList::write(everyKind(), GetParam(), &error);
  ASSERT_TRUE(bytes) << error->description();
  PropertyListFormat detected{};
  auto back = PropertyList::read(*bytes, &error, &detected);
  ASSERT_TRUE(back) << error->description();
  EXPECT_EQ(detected, GetParam());
  EXPECT_EQ(*back, everyKind()) << back->description();
  // Equality already checks kinds; say it plainly for the three that are easy to mix up.
  EXPECT_TRUE((*back)["true"].isBool());
  EXPECT_TRUE((*back)["zero"].isInteger());
  EXPECT_TRUE((*back)["one point zero"].isDouble());
}

TEST_P(PropertyListFormatTest, KeyedArchiveReferencesRoundTripAsUIDs) {
  // A UID is the reference type of keyed archives. It travels inside an ordinary Value and must
  // still be recognised by asUID after reading, in XML as well as in binary.
  Value ref = PropertyList::uid(7);
  auto bytes = PropertyList::write(Value(Array{ref}), GetParam());
  ASSERT_TRUE(bytes);
  auto back = PropertyList::read(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->asArray()->size(), 1u);
  EXPECT_EQ(PropertyList::asUID((*back->asArray())[0]), 7u);
}

INSTANTIATE_TEST_SUITE_P(Formats,
                         PropertyListFormatTest,
                         ::testing::Values(PropertyListFormat::Xml, PropertyListFormat::Binary),
                         [](const auto& info) {
                           // The returned text becomes the suffix of the test name, so it has to
                           // be unique and may hold only letters, digits and underscores.
                           return info.param == PropertyListFormat::Xml ? "Xml" : "Binary";
                         });

TEST(PropertyListTest, BinaryDatesKeepMicroseconds) {
  // A quarter of a second has an exact binary representation, so a difference here comes from the
  // conversion and not from the literal.
  Value date(Date{1714555800.25});
  auto back = PropertyList::read(*PropertyList::write(Value(Array{date}), PropertyListFormat::Binary));
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ((*back->asArray())[0].asDate()->secondsSince1970, 1714555800.25);
}

TEST(PropertyListTest, ValuesWithoutAPropertyListFormAreRefused) {
  struct Case {
    const char* name;
    Value value;
  };
  // Both NUL strings pass an explicit length, since a plain literal would end at the NUL. The two
  // dates fall outside the accepted range on either side: -1.5e9 seconds is in 1922 and 4.0e9 is
  // in 2096.
  const Case cases[] = {
      {"null", Value()},
      {"object", Value(std::make_shared<Object>())},
      {"null inside an array", Value(Array{1, Value()})},
      {"NUL in a string", Value(std::string("a\0b", 3))},
      {"NUL in a key", Value(Dictionary{{std::string("k\0", 2), 1}})},
      {"date before 1933", Value(Date{-1.5e9})},
      {"date after 2069", Value(Date{4.0e9})},
  };
  for (const auto& c : cases) {
    for (auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
      // A fresh error for each attempt, so one left over from the previous format cannot satisfy
      // the check below.
      Ref<Error> error;
      EXPECT_FALSE(PropertyList::write(c.value, format, &error)) << c.name;
      ASSERT_TRUE(error) << c.name;
      EXPECT_EQ(error->code(), kPropertyListWriteInvalidError) << c.name;
    }
  }
}

// A binary property list of `count` arrays, each holding the next (the last one empty).
// Arrays each holding the next one `fanOut` times (so with 2 the list doubles at every level).
Bytes nestedBinaryArrays(std::uint32_t count, std::uint8_t fanOut = 1) {
  // Lays out the file in the order of the format: the 8-byte header, the objects, the table of
  // their offsets and a 32-byte trailer. Object i is array i, and its references name object i +
  // 1.
  Bytes out(textBytes("bplist00"));
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t i = 0; i < count; ++i) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    if (i + 1 < count) {
      std::uint32_t next = i + 1;
      // The high four bits mark an array and the low four hold its length. A low half of 15 means
      // that the length follows separately, so fanOut has to stay below 15.
      out.push_back(static_cast<std::uint8_t>(0xA0 | fanOut));
      for (std::uint8_t k = 0; k < fanOut; ++k) {
        // References are big-endian and four bytes wide, matching the reference size in the
        // trailer. With fanOut 1 an array takes 5 bytes, so the offsets run 8, 13, 18 and so on.
        out.insert(out.end(), {std::uint8_t(next >> 24), std::uint8_t(next >> 16), std::uint8_t(next >> 8),
                               std::uint8_t(next)});
      }
    } else {
      out.push_back(0xA0);
    }
  }
  auto put = [&out](std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) {
      out.push_back(std::uint8_t(v >> (8 * i)));
    }
  };
  // Has to be taken before the offsets are appended, because the trailer points at the start of
  // the table.
  std::uint64_t table = out.size();
  for (auto offset : offsets) {
    put(offset, 4);
  }
  // The trailer is 6 unused bytes, two size bytes and three 8-byte numbers: object count, index of
  // the root object and table offset. That makes 6 + 2 + 24 = 32 bytes, and readers find it by
  // counting back from the end.
  out.insert(out.end(), 6, 0);
  out.push_back(4);  // offset size
  out.push_back(4);  // reference size
  put(count, 8);
  put(0, 8);
  put(table, 8);
  return out;
}

TEST(PropertyListTest, NestedBinaryArraysWithinTheLimitAreRead) {
  // Guards against a depth limit set too low: 100 levels must still be accepted, while the test
  // below expects 100000 to be refused.
  auto back = PropertyList::read(nestedBinaryArrays(100));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isArray());
}

TEST(PropertyListTest, GarbageTruncatedAndHostileInputAnswersAnError) {
  Bytes binary = *PropertyList::write(everyKind(), PropertyListFormat::Binary);
  Bytes xml = *PropertyList::write(everyKind(), PropertyListFormat::Xml);
  // The object at offset 8 is an array of one element (0xA1) whose reference is 0, the array
  // itself. The offset table is the single byte 0x08 at offset 10, which is the last number of the
  // trailer.
  Bytes selfContaining{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA1, 0x00, 0x08};
  selfContaining.insert(selfContaining.end(), {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1});
  selfContaining.insert(selfContaining.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10});
  // libplist aborts on a NUL inside a string; the reader must refuse the file before that.
  Bytes nulString{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x53, 'a', 0x00, 'b', 0x08};
  // The marker 0x53 announces a string of three characters at offsets 9 to 11, so the offset table
  // starts at 12.
  nulString.insert(nulString.end(), {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1});
  nulString.insert(nulString.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12});
  std::string deepXml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 100000; ++i) {
    deepXml += "<array>";
  }
  for (int i = 0; i < 100000; ++i) {
    deepXml += "</array>";
  }
  deepXml += "</plist>";
  // libplist's XML reader aborts on a NUL inside a <string> or <key>, raw or as a character reference.
  const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
  auto xmlOf = [&](std::string body) { return textBytes(xmlHead + body + "</plist>"); };
  // The NUL is added as a char, because inside the literal it would end the text there.
  Bytes xmlNulString = xmlOf(std::string("<dict><key>k</key><string>a") + '\0' + "b</string></dict>");
  Bytes xmlNulKey = xmlOf(std::string("<dict><key>k") + '\0' + "</key><string>v</string></dict>");
  Bytes badTrailer = binary;
  badTrailer[badTrailer.size() - 1] ^= 0x7F;  // offset table moved out of the file

  struct Case {
    const char* name;
    Bytes data;
  };
  // The shared case is a tiny file: 63 arrays each name the next one twice, so following every
  // reference reaches the last array 2^63 times. The reader has to refuse it without expanding it.
  // The two cases of depth 100000 would exhaust the stack of a reader that recurses without a
  // limit.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"text", textBytes("hello, world")},
      {"magic only", textBytes("bplist00")},
      {"binary cut in half", Bytes(binary.begin(), binary.begin() + binary.size() / 2)},
      {"binary without its last byte", Bytes(binary.begin(), binary.end() - 1)},
      {"binary with a bad trailer", badTrailer},
      {"binary array that holds itself", selfContaining},
      {"binary string with a NUL", nulString},
      {"binary nested 100000 deep", nestedBinaryArrays(100000)},
      {"binary of 64 objects shared to 2^63 values", nestedBinaryArrays(64, 2)},
      {"xml cut in half", Bytes(xml.begin(), xml.begin() + xml.size() / 2)},
      {"xml nested 100000 deep", textBytes(deepXml)},
      {"xml of another kind", textBytes("<?xml version=\"1.0\"?><html><body/></html>")},
      {"xml string with a NUL", xmlNulString},
      {"xml key with a NUL", xmlNulKey},
      {"xml string with &#0;", xmlOf("<string>a&#0;b</string>")},
      {"xml string with &#x0000;", xmlOf("<array><string>&#x0000;</string></array>")},
      {"xml key with &#00;", xmlOf("<dict><key>&#00;</key><true/></dict>")},
      {"xml with a NUL after its end", textBytes(xmlHead + "<true/></plist>" + std::string(1, '\0'))},
  };
  for (const auto& c : cases) {
    Ref<Error> error;
    EXPECT_FALSE(PropertyList::read(c.data, &error)) << c.name;
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->domain(), kCocoaErrorDomain) << c.name;
    EXPECT_EQ(error->code(), kPropertyListReadCorruptError) << c.name;
  }
}

TEST(PropertyListTest, BinaryListsKeepStringsNumbersAndSizesOfEveryWidth) {
  Array many;
  for (int i = 0; i < 70000; ++i) {
    // Multiples of three become integers up to 6999900000, which is beyond 32 bits, and the others
    // become distinct strings. With more than 65536 different objects, two-byte references no
    // longer suffice.
    many.emplace_back(i % 3 == 0 ? Value(std::int64_t{i} * 100000) : Value("entry " + std::to_string(i)));
  }
  // The sizes cross the steps of the binary encoding. Lengths above 14 no longer fit in the marker
  // byte, the integers lie on both sides of the 1, 2 and 4-byte limits, and the UIDs reach past 32
  // bits. Two UIDs occur twice, so sharing equal objects must not mix up their places. The bytes
  // that are not UTF-8 have to survive unchanged.
  const Value value(Dictionary{
      {"ascii", std::string(40, 'a')},
      {"accents and more", "Grüße, 世界, 🎬 and a lone ä"},
      {"not UTF-8", std::string("caf\xE9 \xFF\xFE name.mkv")},
      {"integers", Array{0, 255, 256, 65535, 65536, std::int64_t{4294967295}, std::int64_t{4294967296}, -1,
                         std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}},
      {"reals", Array{0.0, -0.5, 1e300, std::numeric_limits<double>::denorm_min()}},
      {"data", Bytes(300, 0xAB)},
      {"many", many},
      {"references",
       Array{PropertyList::uid(0), PropertyList::uid(300), PropertyList::uid(1u << 20),
             PropertyList::uid(300), PropertyList::uid((1u << 20) - 1), PropertyList::uid(1u << 21),
             PropertyList::uid(std::uint64_t{1} << 40), PropertyList::uid(1u << 21)}},
  });
  Ref<Error> error;
  auto bytes = PropertyList::write(value, PropertyListFormat::Binary, &error);
  ASSERT_TRUE(bytes) << error->localizedDescription();
  auto back = PropertyList::read(*bytes, &error);
  ASSERT_TRUE(back) << error->localizedDescription();
  EXPECT_EQ(*back, value);
}

TEST(PropertyListTest, BinaryListsOfLibplistAndOursReadEachOther) {
  // Archives written before the binary form was our own came from libplist; libplist reads ours.
  const Value value = everyKind();
  // libplist gets its tree from our XML, so both directions compare with what our reader makes of
  // that same XML.
  Bytes xml = *PropertyList::write(value, PropertyListFormat::Xml);
  plist_t tree = nullptr;
  plist_from_xml(reinterpret_cast<const char*>(xml.data()), static_cast<std::uint32_t>(xml.size()), &tree);
  ASSERT_TRUE(tree);
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(tree, &raw, &length);
  plist_free(tree);
  ASSERT_TRUE(raw);
  // Copied because libplist allocated the buffer; the copy lets it be released before any check
  // can leave the test.
  Bytes theirs(raw, raw + length);
  std::free(raw);
  auto fromTheirs = PropertyList::read(theirs);
  ASSERT_TRUE(fromTheirs);
  EXPECT_EQ(*fromTheirs, *PropertyList::read(xml));

  // The other direction: libplist parses our binary form and writes it as XML, which our reader
  // then takes in.
  Bytes ours = *PropertyList::write(value, PropertyListFormat::Binary);
  tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(ours.data()), static_cast<std::uint32_t>(ours.size()), &tree);
  ASSERT_TRUE(tree);
  raw = nullptr;
  plist_to_xml(tree, &raw, &length);
  plist_free(tree);
  ASSERT_TRUE(raw);
  Bytes asXml(raw, raw + length);
  std::free(raw);
  auto fromOurs = PropertyList::read(asXml);
  ASSERT_TRUE(fromOurs);
  EXPECT_EQ(*fromOurs, *PropertyList::read(xml));
}

TEST(PropertyListTest, EveryTruncationOfABinaryListIsAnError) {
  Bytes binary = *PropertyList::write(everyKind(), PropertyListFormat::Binary);
  // Runs from the empty input up to one byte short of the full file. The trailer is located from
  // the end, so each cut makes other bytes take its place.
  for (std::size_t length = 0; length < binary.size(); ++length) {
    Ref<Error> error;
    EXPECT_FALSE(PropertyList::read(std::span(binary.data(), length), &error)) << length;
    EXPECT_TRUE(error) << length;
  }
}

TEST(PropertyListTest, FilesAreWrittenAndReadBack) {
  testsupport::TempDir dir;
  auto path = dir / "settings.plist";
  Ref<Error> error;
  ASSERT_TRUE(PropertyList::writeFile(path, everyKind(), PropertyListFormat::Xml, &error));
  PropertyListFormat format{};
  auto back = PropertyList::readFile(path, &error, &format);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, everyKind());
  EXPECT_EQ(format, PropertyListFormat::Xml);
  // Looks at the raw file, so the format is confirmed without relying on our own reader.
  EXPECT_NE(testsupport::readFile(path).find("<plist"), std::string::npos);
}

TEST(PropertyListTest, ReadingAMissingOrCorruptFileNamesThePath) {
  testsupport::TempDir dir;
  Ref<Error> error;
  EXPECT_FALSE(PropertyList::readFile(dir / "missing.plist", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kPOSIXErrorDomain);
  EXPECT_EQ(error->code(), ENOENT);

  // The text starts with the binary magic but has no valid trailer, so it is recognised as binary
  // and then fails as corrupt.
  auto corrupt = testsupport::writeFile(dir / "corrupt.plist", "bplist00 not really");
  EXPECT_FALSE(PropertyList::readFile(corrupt, &error));
  // The error still held ENOENT from the missing file; the second failure has to replace it.
  EXPECT_EQ(error->code(), kPropertyListReadCorruptError);
  EXPECT_EQ(error->userInfo().at(kErrorFilePathKey), Value(corrupt.string()));
}

}  // namespace
}  // namespace pal
