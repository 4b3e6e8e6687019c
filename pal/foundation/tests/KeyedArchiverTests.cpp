/*
 * Sends object graphs through keyed archives and back, checking values, the identity of shared
 * objects, the sets of allowed classes and the refusal of damaged input. Small codable classes
 * supply the graphs: encodeWithCoder writes fields under string keys and the static initWithCoder
 * asks for the same keys. The fixture registers those classes before each test and zeroes the
 * counter that tells whether a refused class was made. Most input comes from KeyedArchiver itself,
 * while handmade writes the raw tables of an archive, so that a test can choose each index and
 * reference.
 */
#include "pal/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>

#include "pal/foundation/Exception.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace pal {
namespace {

// Counts decoding only: a Gadget built directly with make_shared leaves it alone, so zero after a
// failed decode means that initWithCoder never ran.
std::atomic<int> gadgetsMade{0};

// A null error gives an empty string, so a search in the result fails as an ordinary expectation
// instead of dereferencing null.
std::string reasonOf(const Ref<Error>& error) {
  return error ? error->userInfo().at(kErrorLocalizedDescriptionKey).stringValue() : "";
}

// Has one field for each typed encoder it calls, so one round trip exercises them together. A key
// changed in encodeWithCoder must change in initWithCoder too: a mismatch raises no error, the
// field just keeps an empty value.
class TestTrack : public Object, public Coding {
 public:
  std::string name;
  std::int64_t index = 0;
  double ratio = 0;
  bool flag = false;
  Bytes data;
  Value info;

  std::string className() const override { return "TestTrack"; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString(name, "name");
    coder.encodeInt64(index, "index");
    coder.encodeDouble(ratio, "ratio");
    coder.encodeBool(flag, "flag");
    coder.encodeBytes(data, "data");
    coder.encodeValue(info, "info");
  }
  // String and byte decoders answer an empty optional for a missing or mistyped key, which
  // value_or turns into an empty field; the number and bool decoders answer 0 or false themselves.
  // A record with missing keys therefore still gives a track.
  static Ref<TestTrack> initWithCoder(KeyedUnarchiver& coder) {
    auto track = std::make_shared<TestTrack>();
    track->name = coder.decodeString("name").value_or("");
    track->index = coder.decodeInt64("index");
    track->ratio = coder.decodeDouble("ratio");
    track->flag = coder.decodeBool("flag");
    track->data = coder.decodeBytes("data").value_or(Bytes{});
    track->info = coder.decodeValue("info");
    return track;
  }
};

class TestPlaylist : public Object, public Coding {
 public:
  std::string title;
  Value items;  // an array of tracks (or of anything, in the tests that smuggle in other classes)
  // May be the very track that items also holds, which lets a test see whether identity survives
  // the archive.
  Ref<TestTrack> current;
  Ref<Object> child;  // for cycles

  std::string className() const override { return "TestPlaylist"; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString(title, "title");
    coder.encodeValue(items, "items");
    coder.encodeObject(current, "current");
    coder.encodeObject(child, "child");
  }
  // Each key brings its own allowed set, so a caller who allows just TestPlaylist still gets the
  // tracks inside it. In the same way a Gadget within items is refused here, although the playlist
  // around it is allowed.
  static Ref<TestPlaylist> initWithCoder(KeyedUnarchiver& coder) {
    auto playlist = std::make_shared<TestPlaylist>();
    playlist->title = coder.decodeString("title").value_or("");
    playlist->items = coder.decodeObjectOfClasses({"TestTrack"}, "items");
    playlist->current = coder.decodeObjectOfClass<TestTrack>("TestTrack", "current");
    playlist->child = coder.decodeObjectOfClasses({"TestPlaylist"}, "child").asObject();
    return playlist;
  }
};

// A class the playlist never allows; counts how often it is made.
class Gadget : public Object, public Coding {
 public:
  std::string className() const override { return "Gadget"; }
  void encodeWithCoder(KeyedArchiver&) const override {}
  static Ref<Gadget> initWithCoder(KeyedUnarchiver&) {
    ++gadgetsMade;
    return std::make_shared<Gadget>();
  }
};

class InsecureThing : public Object, public Coding {
 public:
  std::string className() const override { return "InsecureThing"; }
  void encodeWithCoder(KeyedArchiver&) const override {}
  static Ref<InsecureThing> initWithCoder(KeyedUnarchiver&) { return std::make_shared<InsecureThing>(); }
};

// Has a class name but no Coding base, so the archiver has nothing to encode it with.
class NotCodable : public Object {
 public:
  std::string className() const override { return "NotCodable"; }
};

class KeyedArchiverTest : public ::testing::Test {
 protected:
  // Runs before each test with the same names, so registerClass has to accept a class that is
  // already registered.
  void SetUp() override {
    Coding::registerClass<TestTrack>("TestTrack");
    Coding::registerClass<TestPlaylist>("TestPlaylist");
    Coding::registerClass<Gadget>("Gadget");
    // With false, archivedData refuses the class when its second argument is true and writes it
    // when that is false. Decoding refuses it even when the allowed set names it.
    Coding::registerClass<InsecureThing>("InsecureThing", false);
    gadgetsMade = 0;
  }

  // Derives all fields but the name from index, so a test can rebuild the expected values: index 2
  // gives ratio 0.5, flag false, data {0, 2, 0xFF} and progress 2000. Quarters and the .125 of the
  // date are exact in a double, so they can be compared without tolerance.
  static Ref<TestTrack> track(std::string name, std::int64_t index) {
    auto t = std::make_shared<TestTrack>();
    t->name = std::move(name);
    t->index = index;
    t->ratio = index / 4.0;
    t->flag = index % 2 == 1;
    t->data = Bytes{0, std::uint8_t(index), 0xFF};
    t->info = Value(Dictionary{{"progress", index * 1000}, {"seen", Date{1714555800.125}}});
    return t;
  }

  // An archive assembled by hand, to say exactly what a damaged one holds.
  static Bytes handmade(Dictionary top, Array objects, Array classes) {
    // Slot 0 is taken by "$null", so the caller's first record is uid 1 and the nth is uid n.
    // Class indices are not shifted: "$class" 0 means the first name in classes.
    objects.insert(objects.begin(), Value("$null"));
    Dictionary root{{"$archiver", KeyedArchiver::kArchiverName},
                    {"$version", KeyedArchiver::kVersion},
                    {"$top", std::move(top)},
                    {"$classes", std::move(classes)},
                    {"$objects", std::move(objects)}};
    // The result is dereferenced unchecked, so the damage must lie in what the tables say, not in
    // values that the binary form cannot hold.
    return *PropertyList::write(Value(std::move(root)), PropertyListFormat::Binary);
  }
};

TEST_F(KeyedArchiverTest, EveryValueKindRoundTrips) {
  // The awkward entries matter most: nulls must keep their places in the array, empty containers
  // and strings must not vanish, and the user's own "$class" key must not be taken for the class
  // index of the record that holds it.
  Value root(Dictionary{
      {"bool", true},
      {"false", false},
      {"int", std::int64_t{-1234567890123}},
      {"double", 1.0},
      {"string", "Grüße"},
      {"empty", ""},
      {"bytes", Bytes{0, 1, 2, 0xFE}},
      {"date", Date{-12345.678}},  // before 1970, with a fraction
      {"null in array", Array{Value(), 1, Value()}},
      {"nested", Array{Dictionary{{"$class", "a key that looks reserved"}, {"deep", Array{Array{2.5}}}}}},
      {"empty array", Array{}},
      {"empty dictionary", Dictionary{}},
  });
  Ref<Error> error;
  auto data = KeyedArchiver::archivedData(root, true, &error);
  ASSERT_TRUE(data) << error->description();
  // The allowed set is empty because plain values, arrays and dictionaries need no permission; the
  // set limits custom classes.
  auto back = KeyedUnarchiver::unarchivedObjectOfClasses({}, *data, &error);
  ASSERT_TRUE(back) << error->description();
  EXPECT_EQ(*back, root) << back->description();
  // These ask for the kind itself, so 1.0 coming back as an integer, or true as a number, is
  // caught whatever operator== makes of the pair.
  EXPECT_TRUE((*back)["double"].isDouble());
  EXPECT_TRUE((*back)["bool"].isBool());
}

TEST_F(KeyedArchiverTest, NestedObjectsRoundTripAndASharedObjectIsWrittenOnce) {
  auto first = track("first", 1);
  auto second = track("second", 2);
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->title = "Evening";
  playlist->items = Value(Array{first, second});
  playlist->current = first;  // the same object, referenced twice

  Ref<Error> error;
  auto data = KeyedArchiver::archivedData(playlist, true, &error);
  ASSERT_TRUE(data) << error->description();

  auto raw = PropertyList::read(*data);
  ASSERT_TRUE(raw);
  const Array& classes = *(*raw)["$classes"].asArray();
  // A record names its class by its index in "$classes", so the position found here is the number
  // that marks a track's record.
  auto trackClass = std::find(classes.begin(), classes.end(), Value("TestTrack"));
  ASSERT_NE(trackClass, classes.end());
  int trackRecords = 0;
  for (const Value& entry : *(*raw)["$objects"].asArray()) {
    // Adds 1 for a match and 0 otherwise. Slots that are not dictionaries, such as "$null", are
    // asked too and must simply compare unequal. Three references to two tracks must give 2; a
    // second copy for current would make it 3.
    trackRecords += entry["$class"] == Value(trackClass - classes.begin());
  }
  EXPECT_EQ(trackRecords, 2);

  auto back = KeyedUnarchiver::unarchivedObjectOfClass<TestPlaylist>("TestPlaylist", *data, &error);
  ASSERT_TRUE(back) << (error ? error->description() : "no error");
  EXPECT_EQ(back->title, "Evening");
  const Array& items = *back->items.asArray();
  ASSERT_EQ(items.size(), 2u);
  auto firstBack = items[0].asObject<TestTrack>();
  auto secondBack = items[1].asObject<TestTrack>();
  ASSERT_TRUE(firstBack && secondBack);
  // Compares pointers, not contents: two equal copies of the track would fail here.
  EXPECT_EQ(back->current, firstBack);  // still one object
  EXPECT_NE(firstBack, secondBack);
  EXPECT_EQ(secondBack->name, "second");
  EXPECT_EQ(secondBack->index, 2);
  EXPECT_DOUBLE_EQ(secondBack->ratio, 0.5);
  EXPECT_FALSE(secondBack->flag);
  EXPECT_TRUE(firstBack->flag);
  EXPECT_EQ(secondBack->data, (Bytes{0, 2, 0xFF}));
  // The name plays no part in info, so a throwaway track with index 2 supplies the expected
  // dictionary.
  EXPECT_EQ(secondBack->info, track("x", 2)->info);
}

TEST_F(KeyedArchiverTest, ArchivesReadBackThroughLibplistInBothForms) {
  // libplist reads what we write, and what it writes from that (another layout of the binary form, and
  // the XML form) reads back to the same objects.
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->title = "Grüße";
  // Property lists have no null, so the empty Value must be stored as something else and still
  // come back null. The "$x" key resembles the archive's own keys but has to stay ordinary data.
  playlist->items = Value(Array{track("a", 1), track("b", 2), Value(), Dictionary{{"$x", "y"}}});
  playlist->current = track("c", 3);
  const Bytes data = *KeyedArchiver::archivedData(playlist);
  plist_t tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(data.data()), static_cast<std::uint32_t>(data.size()), &tree);
  ASSERT_TRUE(tree);
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(tree, &raw, &length);
  // The buffer is copied before free, because libplist leaves its ownership with the caller.
  const Bytes xml(raw, raw + length);
  std::free(raw);
  raw = nullptr;  // libplist writes only into an empty pointer
  plist_to_bin(tree, &raw, &length);
  ASSERT_TRUE(raw);
  const Bytes binary(raw, raw + length);
  std::free(raw);
  plist_free(tree);

  for (const Bytes* form : {&xml, &binary}) {
    Ref<Error> error;
    auto back = KeyedUnarchiver::unarchivedObjectOfClass<TestPlaylist>("TestPlaylist", *form, &error);
    ASSERT_TRUE(back) << (error ? error->description() : "no error");
    EXPECT_EQ(back->title, "Grüße");
    const Array& items = *back->items.asArray();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].asObject<TestTrack>()->name, "b");
    EXPECT_EQ(items[1].asObject<TestTrack>()->info, track("x", 2)->info);
    EXPECT_TRUE(items[2].isNull());
    EXPECT_EQ(items[3], Value(Dictionary{{"$x", "y"}}));
    EXPECT_EQ(back->current->name, "c");
    // Archived again, the objects give the very bytes we wrote first.
    EXPECT_EQ(*KeyedArchiver::archivedData(back), data);
  }
}

// Encodes straight into the archiver without a root object, then reads the keys one at a time. The
// values decoded first prove that the archive is good, so the empty answers further down come from
// the keys asked for.
TEST_F(KeyedArchiverTest, TypedDecodersAnswerEmptyForAbsentOrMistypedKeys) {
  KeyedArchiver archiver;
  archiver.encodeInt64(7, "number");
  archiver.encodeString("text", "string");
  archiver.encodeBool(true, "$flag");
  archiver.encodeValue(Value(Array{1}), "array");
  auto data = archiver.encodedData();
  ASSERT_TRUE(data);
  auto coder = KeyedUnarchiver::forReadingFromData(*data);
  ASSERT_TRUE(coder);

  EXPECT_EQ(coder->decodeInt64("number"), 7);
  EXPECT_TRUE(coder->decodeBool("$flag"));
  EXPECT_EQ(coder->decodeString("string"), "text");
  EXPECT_TRUE(coder->containsValueForKey("array"));
  EXPECT_FALSE(coder->containsValueForKey("absent"));

  EXPECT_EQ(coder->decodeInt64("absent"), 0);
  EXPECT_FALSE(coder->decodeBool("absent"));
  EXPECT_EQ(coder->decodeDouble("absent"), 0.0);
  EXPECT_FALSE(coder->decodeString("absent"));
  EXPECT_TRUE(coder->decodeObjectOfClasses({}, "absent").isNull());

  // Nothing is converted between kinds: text does not parse to a number, and 7 does not count as
  // true.
  EXPECT_EQ(coder->decodeInt64("string"), 0);
  EXPECT_FALSE(coder->decodeBool("number"));
  EXPECT_FALSE(coder->decodeString("number"));
  EXPECT_FALSE(coder->decodeBytes("string"));
  EXPECT_EQ(coder->decodeInt64("array"), 0);
  // Absent and mistyped keys leave the coder without an error, unlike a refused class, so a
  // decoder can treat fields as optional.
  EXPECT_FALSE(coder->error());
}

TEST_F(KeyedArchiverTest, AForeignClassIsRefusedAndNeverMade) {
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->items = Value(Array{track("ok", 1), std::make_shared<Gadget>()});
  auto data = KeyedArchiver::archivedData(playlist);
  ASSERT_TRUE(data);

  Ref<Error> error;
  // The root passes the caller's set; the refusal comes from inside TestPlaylist::initWithCoder,
  // whose items admit only TestTrack, and it fails the whole call.
  EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestPlaylist"}, *data, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCoderReadCorruptError);
  EXPECT_NE(reasonOf(error).find("Gadget"), std::string::npos);
  // The class has to be checked before initWithCoder runs, since a constructor's side effects
  // could not be taken back afterwards.
  EXPECT_EQ(gadgetsMade, 0);

  // Nor is the root made when its own class is not allowed.
  auto gadgetArchive = KeyedArchiver::archivedData(std::make_shared<Gadget>());
  EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestTrack"}, *gadgetArchive, &error));
  EXPECT_EQ(gadgetsMade, 0);
  // The counterpart of the refusals: the same archive decodes once Gadget is allowed, so it was
  // the set that stopped it, and the counter does move.
  EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClass<Gadget>("Gadget", *gadgetArchive));
  EXPECT_EQ(gadgetsMade, 1);
}

TEST_F(KeyedArchiverTest, ASharedObjectIsCheckedAgainstEveryAllowedSet) {
  // The gadget is first decoded where it is allowed, then met again where it is not.
  auto gadget = std::make_shared<Gadget>();
  KeyedArchiver archiver;
  // Both top-level keys go into one archiver, so the gadget here and the one inside the playlist
  // are the same object in one archive.
  archiver.encodeObject(gadget, "allowed here");
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->items = Value(Array{gadget});
  archiver.encodeObject(playlist, "playlist");
  auto coder = KeyedUnarchiver::forReadingFromData(*archiver.encodedData());
  ASSERT_TRUE(coder);
  // Makes the gadget, so its record has already been decoded when the playlist leads to it again.
  EXPECT_TRUE(coder->decodeObjectOfClass<Gadget>("Gadget", "allowed here"));
  // A decoder that handed back the object it already had, without looking at the current set,
  // would let the gadget through here: items admits only TestTrack.
  EXPECT_FALSE(coder->decodeObjectOfClasses({"TestPlaylist"}, "playlist").asObject());
  // The decode call itself answers just an empty value, so the coder's error is what tells a
  // refusal from an absent key.
  EXPECT_TRUE(coder->error());
}

TEST_F(KeyedArchiverTest, EncodingFailsForUncodableInsecureAndCyclicGraphs) {
  Ref<Error> error;
  // The object sits inside an array, so the failure has to travel up from a nested value to the
  // whole call.
  EXPECT_FALSE(KeyedArchiver::archivedData(Value(Array{std::make_shared<NotCodable>()}), true, &error));
  EXPECT_EQ(error->code(), kCoderInvalidValueError);

  EXPECT_FALSE(KeyedArchiver::archivedData(std::make_shared<InsecureThing>(), true, &error));
  // Passing false gets an archive written at all, so the decode below tests the reader's own
  // refusal.
  auto insecure = KeyedArchiver::archivedData(std::make_shared<InsecureThing>(), false, &error);
  ASSERT_TRUE(insecure);
  EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses({"InsecureThing"}, *insecure, &error));

  auto a = std::make_shared<TestPlaylist>();
  auto b = std::make_shared<TestPlaylist>();
  a->child = b;
  b->child = a;
  // The failed decode above may have left its error here; clearing it makes the next check speak
  // for the cycle alone.
  error = nullptr;
  EXPECT_FALSE(KeyedArchiver::archivedData(a, true, &error));
  ASSERT_TRUE(error);
  EXPECT_NE(reasonOf(error).find("cycle"), std::string::npos);
  // The two playlists own each other through shared pointers, so neither would ever be freed
  // unless the ring is opened.
  b->child = nullptr;

  // The loop wraps the empty array kMaxDepth + 5 times, giving kMaxDepth + 6 nested arrays. The
  // margin keeps the test independent of whether the limit counts the outermost or innermost
  // level.
  Value deep = Value(Array{});
  for (int i = 0; i < KeyedArchiver::kMaxDepth + 5; ++i) {
    deep = Value(Array{deep});
  }
  EXPECT_FALSE(KeyedArchiver::archivedData(deep, true, &error));
}

// Encoding works from the object, decoding from the name. Stranger inherits a working
// encodeWithCoder, so the archive gets written, but no initWithCoder is registered under its name,
// and allowing that name does not help.
TEST_F(KeyedArchiverTest, AnUnregisteredClassIsRefused) {
  class Stranger : public TestTrack {
   public:
    std::string className() const override { return "Stranger"; }
  };
  auto data = KeyedArchiver::archivedData(std::make_shared<Stranger>(), false);
  ASSERT_TRUE(data);
  Ref<Error> error;
  EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses({"Stranger"}, *data, &error));
  EXPECT_NE(reasonOf(error).find("not registered"), std::string::npos);
}

TEST_F(KeyedArchiverTest, DamagedArchivesAnswerAnError) {
  // The first record after "$null", which serves as the root in most of the cases.
  const Value root = PropertyList::uid(1);
  Value deepTop;
  Array chain;
  // Record i refers to i + 1, and the empty array added after the loop fills slot 1001. All
  // references resolve and none leads back, so depth is the only thing wrong with this archive.
  for (int i = 1; i <= 1000; ++i) {
    chain.push_back(Value(Dictionary{{"$class", 0}, {"items", Array{PropertyList::uid(i + 1)}}}));
  }
  chain.push_back(Value(Dictionary{{"$class", 0}, {"items", Array{}}}));
  // Each array holds the next one twice: a few hundred bytes that would expand to 2^60 values.
  Array doubling;
  for (int i = 1; i <= 60; ++i) {
    doubling.push_back(Value(
        Dictionary{{"$class", 0}, {"items", Array{PropertyList::uid(i + 1), PropertyList::uid(i + 1)}}}));
  }
  // Fills slot 61, the target of the 60th record, so no reference dangles and there is no cycle.
  // The nesting is modest too, which leaves the size of the expansion as the reason to refuse.
  doubling.push_back(Value(Dictionary{{"$class", 0}, {"items", Array{1, 2, 3}}}));

  struct Case {
    const char* name;
    Bytes data;
  };
  // Each case breaks one rule. Uid 9 lies outside a table that holds only "$null", "$class" 5 lies
  // outside a list of one name, and two keys face a single value. The object that holds itself
  // uses child, which admits TestPlaylist, so the loop passes the class check and must be caught
  // as a loop.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}},
      {"a plain property list",
       *PropertyList::write(Value(Dictionary{{"a", 1}}), PropertyListFormat::Binary)},
      {"another archiver", *PropertyList::write(Value(Dictionary{{"$archiver", "other"}, {"$version", 1}}),
                                                PropertyListFormat::Binary)},
      {"reference past the table", handmade({{"root", PropertyList::uid(9)}}, {}, {})},
      {"class index past the table", handmade({{"root", root}}, {Dictionary{{"$class", 5}}}, {"pal.Array"})},
      {"class that is not a number",
       handmade({{"root", root}}, {Dictionary{{"$class", "x"}}}, {"pal.Array"})},
      {"record that is not a dictionary", handmade({{"root", root}}, {Value(12)}, {"pal.Array"})},
      {"array without items", handmade({{"root", root}}, {Dictionary{{"$class", 0}}}, {"pal.Array"})},
      {"dictionary with unpaired keys",
       handmade({{"root", root}},
                {Dictionary{{"$class", 0}, {"keys", Array{"a", "b"}}, {"values", Array{1}}}},
                {"pal.Dictionary"})},
      {"dictionary written in place", handmade({{"root", Dictionary{{"a", 1}, {"b", 2}}}}, {}, {})},
      {"array that holds itself",
       handmade({{"root", root}}, {Dictionary{{"$class", 0}, {"items", Array{root}}}}, {"pal.Array"})},
      {"object that holds itself",
       handmade({{"root", root}}, {Dictionary{{"$class", 0}, {"child", root}}}, {"TestPlaylist"})},
      {"chain 1000 deep", handmade({{"root", root}}, chain, {"pal.Array"})},
      {"arrays shared at every level", handmade({{"root", root}}, doubling, {"pal.Array"})},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so an error from one case cannot satisfy the checks of the next.
    Ref<Error> error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestPlaylist"}, c.data, &error)) << c.name;
    ASSERT_TRUE(error) << c.name;
    // Callers see one domain and code whether the bytes fail as a property list or only as an
    // archive.
    EXPECT_EQ(error->domain(), kCocoaErrorDomain) << c.name;
    EXPECT_EQ(error->code(), kCoderReadCorruptError) << c.name;
  }
}

TEST_F(KeyedArchiverTest, TruncatedAndBitFlippedArchivesNeverCrash) {
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->items = Value(Array{track("a", 1), track("b", 2)});
  playlist->current = track("c", 3);
  Bytes data = *KeyedArchiver::archivedData(playlist);
  const KeyedUnarchiver::ClassSet allowed{"TestPlaylist", "TestTrack"};

  // Tries every proper prefix, the empty one included. A binary property list ends with a trailer
  // that locates its contents, so even one missing byte has to be an error.
  for (std::size_t length = 0; length < data.size(); ++length) {
    Ref<Error> error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClasses(allowed, std::span(data.data(), length), &error));
    EXPECT_TRUE(error) << length;
  }
  // The seed is fixed and the standard defines the generator's sequence, so a failing round number
  // can be reproduced.
  std::mt19937 random(20240501);
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = data;
    // XOR with a single set bit flips exactly that bit: a shift of 3 gives 8, which turns 0x41
    // into 0x49. Each round therefore differs from the good archive by one bit.
    damaged[random() % damaged.size()] ^= std::uint8_t(1u << (random() % 8));
    Ref<Error> error;
    auto value = KeyedUnarchiver::unarchivedObjectOfClasses(allowed, damaged, &error);
    // A flip may land in plain content, such as a letter of a track's name, and leave a readable
    // archive. Success is therefore allowed; what must hold is that there is either a value or an
    // error, never both or neither.
    EXPECT_EQ(value.has_value(), error == nullptr) << "round " << round;
  }
}

TEST_F(KeyedArchiverTest, ArchiveFilesAreWrittenAtomicallyAndReadBack) {
  testsupport::TempDir dir;
  auto path = dir / "index.plist";
  // Gives the path earlier contents, so the archive has to replace a file and not merely create
  // one.
  testsupport::writeFile(path, "previous");
  auto playlist = std::make_shared<TestPlaylist>();
  playlist->title = "Saved";
  Ref<Error> error;
  ASSERT_TRUE(KeyedArchiver::archiveRootObjectToFile(playlist, path, true, &error));
  auto back = KeyedUnarchiver::unarchivedObjectOfClassesFromFile({"TestPlaylist"}, path, &error);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->asObject<TestPlaylist>()->title, "Saved");
  // Just the archive is left in the directory, so no temporary file stays behind after the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  // A failed archive leaves the file as it was.
  EXPECT_FALSE(KeyedArchiver::archiveRootObjectToFile(std::make_shared<NotCodable>(), path, true, &error));
  EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClassesFromFile({"TestPlaylist"}, path, &error));
}

TEST_F(KeyedArchiverTest, ReservedNamesCannotBeRegistered) {
  // Archives use this name for plain arrays, as the handmade ones show, so a class under it would
  // be ambiguous. TestTrack registers well under its own name, which leaves the name as the cause
  // of the throw.
  EXPECT_THROW(Coding::registerClass<TestTrack>("pal.Array"), InvalidArgumentException);
  EXPECT_FALSE(Coding::registeredClass("pal.Array"));
}

}  // namespace
}  // namespace pal
