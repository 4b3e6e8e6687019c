// Archived records: variables by name at the top level, nested model objects, scalars through numbers,
// restoring from archives of other shapes, and refusal of damaged archives and of classes that do not
// belong in a variable.

#include <gtest/gtest.h>

#include <atomic>

#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynArchiveFields.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

namespace {

// The smallest useful archived class, with one variable of its own. It serves as the nested object
// of TestRecord and, archived alone, as the archive of another shape.
class TestPart : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "TestPart";
  // The description is a function-local static, so it is built once on the first call and the
  // reference stays valid afterwards. Pointing to localObjectClass() as parent adds the inherited
  // variables such as time and dcount.
  static const VynArchiveClass& testPartClass() {
    static const VynArchiveClass cls{
        kArchiveClassName, &localObjectClass(), {vynarchive::string("label", &TestPart::label_)}};
    return cls;
  }
  // Gives the archiving code in the base class the description of the actual class, so encodeData
  // and setEncodeData reach these variables through a base object.
  const VynArchiveClass& archiveClass() const override { return testPartClass(); }
  VYN_PROPERTY(std::optional<std::string>, label, setLabel);
};

// Has one variable for each kind of field helper, so a round trip exercises them all. The key in
// each entry is what ends up in the archive, and it need not match the accessor: note is stored as
// "_note".
class TestRecord : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "TestRecord";
  static const VynArchiveClass& testRecordClass() {
    static const VynArchiveClass cls{kArchiveClassName,
                                     &localObjectClass(),
                                     {
                                         vynarchive::string("label", &TestRecord::label_),
                                         vynarchive::integer("count", &TestRecord::count_),
                                         vynarchive::boolean("flag", &TestRecord::flag_),
                                         vynarchive::integer("kind", &TestRecord::kind_),
                                         vynarchive::bytes("blob", &TestRecord::blob_),
                                         vynarchive::stringMap("map", &TestRecord::map_),
                                         vynarchive::object("part", &TestRecord::part_),
                                         vynarchive::objectArray("parts", &TestRecord::parts_),
                                         vynarchive::string("_note", &TestRecord::note_),
                                     }};
    return cls;
  }
  const VynArchiveClass& archiveClass() const override { return testRecordClass(); }
  VYN_PROPERTY(std::optional<std::string>, label, setLabel);
  // The macro declares the member last, so the initialiser after it sets the default. Without it a
  // new record would start with an indeterminate count.
  VYN_PROPERTY(std::int64_t, count, setCount) = 0;
  VYN_PROPERTY(bool, flag, setFlag) = false;
  // Uses the same integer helper as the 64-bit count, so the helper has to cope with members of
  // different widths.
  VYN_PROPERTY(std::int8_t, kind, setKind) = 0;
  VYN_PROPERTY(std::optional<pal::Bytes>, blob, setBlob);
  VYN_PROPERTY(VynStringMap, map, setMap);
  VYN_PROPERTY(pal::Ref<TestPart>, part, setPart);
  VYN_PROPERTY(std::optional<std::vector<pal::Ref<TestPart>>>, parts, setParts);
  VYN_PROPERTY(std::optional<std::string>, note, setNote);
};

// A class that encodes itself but must never be made from a record's archive.
std::atomic<int> foreignMade{0};
// Writes its text under "label", the same key a TestPart uses. Only its class name tells it apart
// from a proper part.
class Foreign : public pal::Object, public pal::Coding {
 public:
  std::string className() const override { return "ForeignThing"; }
  void encodeWithCoder(pal::KeyedArchiver& coder) const override { coder.encodeString("x", "label"); }
};

pal::Ref<TestPart> part(const std::string& label) {
  auto p = std::make_shared<TestPart>();
  p->setLabel(label);
  return p;
}

// Sets every variable of TestRecord to something other than its default, so a variable that is not
// restored shows up. Of the inherited ones, md5 and encLen are left alone.
pal::Ref<TestRecord> fullRecord() {
  auto record = std::make_shared<TestRecord>();
  record->setLabel("crash");
  // Too large for 32 bits, so a value narrowed on its way through the archive would fail the
  // comparison.
  record->setCount(1700000000123);
  record->setFlag(true);
  record->setKind(11);
  // Contains both a zero byte and 255, which would expose handling the blob as terminated text or
  // as signed values.
  record->setBlob(pal::Bytes{0, 1, 2, 255});
  record->setMap(std::map<std::string, std::string>{{"A1", "x"}, {"B", ""}});
  record->setPart(part("self"));
  record->setParts(std::vector<pal::Ref<TestPart>>{part("a"), part("b")});
  record->setNote("n");
  record->setTime(42);
  record->setDcount(3);
  return record;
}

// Reads the archive with the plain unarchiver, not through setEncodeData, so the tests see which
// keys were really stored. Keys without a value are left out of the result, and count() then gives
// 0. The nested "part" and "parts" are not looked up.
pal::Dictionary topLevelOf(const pal::Bytes& data) {
  auto unarchiver = pal::KeyedUnarchiver::forReadingFromData(data);
  EXPECT_TRUE(unarchiver);
  pal::Dictionary top;
  for (const char* key :
       {"label", "count", "flag", "kind", "blob", "map", "_note", "md5", "time", "dcount", "encLen"}) {
    // The EXPECT above does not stop the function, so the null check is still needed to avoid
    // reading through a missing unarchiver.
    if (unarchiver && unarchiver->containsValueForKey(key)) {
      top.emplace(key, unarchiver->decodeValue(key));
    }
  }
  return top;
}

TEST(VynLocalObjectTest, RoundTripKeepsEveryVariableIncludingNestedObjects) {
  auto record = fullRecord();
  const pal::Bytes data = record->encodeData();
  // Archiving also changes the source object: once the bytes exist, their number is stored in its
  // encLen.
  EXPECT_EQ(record->encLen(), static_cast<std::int64_t>(data.size()));

  auto restored = std::make_shared<TestRecord>();
  ASSERT_TRUE(restored->setEncodeData(data));
  EXPECT_EQ(restored->label(), "crash");
  EXPECT_EQ(restored->count(), 1700000000123);
  EXPECT_TRUE(restored->flag());
  EXPECT_EQ(restored->kind(), 11);
  EXPECT_EQ(restored->blob(), (pal::Bytes{0, 1, 2, 255}));
  EXPECT_EQ(restored->map(), record->map());
  ASSERT_TRUE(restored->part());
  EXPECT_EQ(restored->part()->label(), "self");
  ASSERT_TRUE(restored->parts());
  ASSERT_EQ(restored->parts()->size(), 2u);
  EXPECT_EQ(restored->parts()->at(1)->label(), "b");
  EXPECT_EQ(restored->note(), "n");
  EXPECT_EQ(restored->time(), 42);
  EXPECT_EQ(restored->dcount(), 3);
  EXPECT_EQ(restored->md5(), 0);
  // The archive itself holds an encLen of 0, since the length was unknown while writing. The
  // restored value must therefore come from the size of the data.
  EXPECT_EQ(restored->encLen(), static_cast<std::int64_t>(data.size()));
}

// Plain numbers and switches get a key even at their default value, while an optional without a
// value gets none. That is how a restored object can tell "not stored" from "stored as zero".
TEST(VynLocalObjectTest, KeysAreTheVariableNamesAndNilGetsNoKey) {
  auto record = std::make_shared<TestRecord>();
  record->setCount(5);
  const auto top = topLevelOf(record->encodeData());
  EXPECT_EQ(top.count("label"), 0u);
  EXPECT_EQ(top.count("_note"), 0u);
  EXPECT_EQ(top.count("blob"), 0u);
  EXPECT_EQ(top.at("count"), pal::Value(5));
  EXPECT_EQ(top.at("flag"), pal::Value(false));
  EXPECT_EQ(top.at("md5"), pal::Value(0));
  EXPECT_EQ(top.at("encLen"), pal::Value(0));

  // Restoring leaves a variable with nothing stored alone.
  auto target = std::make_shared<TestRecord>();
  // Gives the target a value the archive knows nothing about, to show that a missing key does not
  // clear the variable.
  target->setLabel("default");
  ASSERT_TRUE(target->setEncodeData(record->encodeData()));
  EXPECT_EQ(target->label(), "default");
}

// The stored length lags one archive behind: the first call writes 0 and then remembers the size,
// and the second call writes that remembered size.
TEST(VynLocalObjectTest, ArchivingTwiceCarriesTheFirstLength) {
  auto record = fullRecord();
  const pal::Bytes first = record->encodeData();
  const pal::Bytes second = record->encodeData();
  EXPECT_EQ(topLevelOf(second).at("encLen"), pal::Value(static_cast<std::int64_t>(first.size())));
}

// Matching goes by key, not by class, so a TestPart archive can be read into a TestRecord. Both
// know "label", which is replaced, while count and note have no stored value and stay.
TEST(VynLocalObjectTest, ArchiveOfAnotherShapeRestoresWhatMatches) {
  const pal::Bytes partData = part("from-part")->encodeData();
  auto record = fullRecord();
  ASSERT_TRUE(record->setEncodeData(partData));
  EXPECT_EQ(record->label(), "from-part");
  EXPECT_EQ(record->count(), 1700000000123);  // untouched
  EXPECT_EQ(record->note(), "n");

  // The other way: keys of the record that the part lacks are ignored.
  auto target = std::make_shared<TestPart>();
  ASSERT_TRUE(target->setEncodeData(fullRecord()->encodeData()));
  EXPECT_EQ(target->label(), "crash");
}

// Refusal must leave the variables untouched, so the caller still has a usable record after a
// false result.
TEST(VynLocalObjectTest, EmptyDataIsRefusedAndChangesNothing) {
  crashtest::LogCapture log;
  auto record = fullRecord();
  EXPECT_FALSE(record->setEncodeData({}));
  EXPECT_EQ(record->encLen(), 0);
  EXPECT_EQ(record->label(), "crash");
  EXPECT_TRUE(log.contains("<WARN> <VYN> data is nil, can not instance TestRecord"));
}

TEST(VynLocalObjectTest, BytesThatAreNoArchiveAreRefused) {
  crashtest::LogCapture log;
  const pal::Bytes junk{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
  auto record = fullRecord();
  EXPECT_FALSE(record->setEncodeData(junk));
  // The length is recorded even though the bytes are refused, so encLen being set does not mean
  // that the restore succeeded.
  EXPECT_EQ(record->encLen(), static_cast<std::int64_t>(junk.size()));
  EXPECT_EQ(record->label(), "crash");
  // Exactly one line is expected for one refusal. Only its start and end are compared below, which
  // leaves the error text in between free to change.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.lines[0].starts_with("<ERROR> <VYN> got ")) << log.lines[0];
  EXPECT_TRUE(log.lines[0].ends_with(" in VynPersistObject setEncodeData for TestRecord")) << log.lines[0];

  // A truncated archive.
  pal::Bytes truncated = fullRecord()->encodeData();
  // Cutting real data in half gives bytes that start like an archive, a different case from the
  // junk above, which is wrong from its first byte.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(std::make_shared<TestRecord>()->setEncodeData(truncated));
}

TEST(VynLocalObjectTest, ForeignClassesAreNeverMade) {
  // Makes the class known to the unarchiver's general registry on purpose. The refusal then has to
  // come from the record's own restriction and not merely from an unknown class name.
  pal::Coding::registerClass(
      "ForeignThing",
      [](pal::KeyedUnarchiver&) -> pal::Ref<pal::Object> {
        // Counts constructions through the factory, so the test can tell an object that was
        // refused beforehand from one that was made and then thrown away.
        ++foreignMade;
        return std::make_shared<Foreign>();
      },
      true);
  (void)TestRecord::testRecordClass();  // registers the nested class TestPart

  // A foreign object where a part belongs, and a record (a known class, but not a part) in the list.
  pal::KeyedArchiver foreignPart;
  foreignPart.encodeString("kept?", "label");
  foreignPart.encodeObject(std::make_shared<Foreign>(), "part");
  auto foreignData = foreignPart.encodedData();
  ASSERT_TRUE(foreignData);

  // Registers TestRecord as a permitted nested class, so the second archive fails because a record
  // is not a part, not because its class is unknown.
  vynarchive::registerNestedClass<TestRecord>();
  pal::KeyedArchiver wrongClass;
  wrongClass.encodeValue(pal::Value(pal::Array{pal::Value(fullRecord())}), "parts");
  auto wrongData = wrongClass.encodedData();
  ASSERT_TRUE(wrongData);

  // Takes addresses of the bytes held by the two results above, which avoids copies and is valid
  // because both outlive the loop.
  for (const auto* data : {&*foreignData, &*wrongData}) {
    auto record = std::make_shared<TestRecord>();
    EXPECT_FALSE(record->setEncodeData(*data));
    // A refused archive must not leave a nested object or a list behind, not even an empty list.
    EXPECT_FALSE(record->part());
    EXPECT_FALSE(record->parts());
  }
  // Zero means the factory never ran in either case: the class is rejected before an object of it
  // exists.
  EXPECT_EQ(foreignMade.load(), 0);
}

}  // namespace
