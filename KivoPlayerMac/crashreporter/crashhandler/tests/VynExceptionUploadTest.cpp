// The crash record and the command-630 body, byte for byte against tables built from the field tags, and
// the record's archive with its nested parts.

#include <gtest/gtest.h>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExceptionUploadPackage.h"

namespace {

using crashtest::canonicalHex;
using crashtest::hexOf;

// Gives the whole request body as setDataToBuffer writes it, including the list around the
// records. Use fieldsOf for the bare fields of one structure.
std::string bodyOf(VynExceptionUploadPackage& package) {
  analyticskel::BufferWriter writer;
  package.setDataToBuffer(writer);
  return hexOf(writer);
}

// Works for any wire structure with writeTo. It writes the fields alone, without the marks that
// enclose a nested structure, which is why the default record test has to add bytes before and
// after kDefaultRecordFields.
template <class Struct>
std::string fieldsOf(const Struct& model) {
  analyticskel::BufferWriter writer;
  analyticskel::ZweOutputStream out(writer);
  model.writeTo(out);
  return hexOf(writer);
}

// One record with nothing set, as the fields of its structure (gateway "Unknown").
const char* kDefaultRecordFields =
    "06 00 1C 26 00 36 00 46 00 56 00 66 00"     // 0 type, 1 time, 2-6 texts
    "78 0C 86 00"                                // 7 stacks, 8 record id
    "9A 06 00 19 0C 0B"                          // 9 session: empty text, empty list
    "AC B6 00 C6 00"                             // 10 dcount, 11 user, 12 device
    "DA 06 00 16 00 26 00 36 00 46 00 58 0C 0B"  // 13 process record
    "E9 0C F9 0F 0C F9 10 0C"                    // 14, 15, 16 lists
    "F8 11 0C F8 12 0C"                          // 17 values, 18 user values
    "F6 13 07 55 6E 6B 6E 6F 77 6E"              // 19 gateway "Unknown"
    "F0 14 01";                                  // 20 always true

TEST(VynExceptionUploadTest, RecordWithNothingSetGivesEveryDefault) {
  // A fresh environment has had no server reply yet.
  ASSERT_EQ(VynModelBase::getDefualtAnaModel()->gatewayIP(), "Unknown");
  // The package is made only after the gateway check above. That ASSERT stops the test early if an
  // earlier one in the same process changed the shared model, since the expected bytes spell out
  // "Unknown".
  VynExceptionUploadPackage package;
  package.setList(std::vector<pal::Ref<VynExpObj>>{VynExpObj::make()});
  // The bytes in front open the list with its single element and the last byte closes that
  // element, so the table in between is exactly what fieldsOf would give for the record.
  EXPECT_EQ(bodyOf(package), canonicalHex(std::string("09 00 01 0A ") + kDefaultRecordFields + " 0B"));
  VynModelBase::getDefualtAnaModel()->waitForStoreWrites();
}

TEST(VynExceptionUploadTest, EmptyListWritesZeroElements) {
  VynExceptionUploadPackage package;
  // A list that was never set and a list set to empty must give the same body, so the receiver
  // sees zero elements rather than a missing field.
  EXPECT_EQ(bodyOf(package), canonicalHex("09 0C"));
  package.setList(std::vector<pal::Ref<VynExpObj>>{});
  EXPECT_EQ(bodyOf(package), canonicalHex("09 0C"));
}

// Entries whose value is not text are dropped, not converted: of "1", 2 and true only "a" with "1"
// reaches the wire map. The record itself still holds all three.
TEST(VynExceptionUploadTest, UserMapSendsOnlyTextEntries) {
  VynExpObj record;
  record.setUserMap(pal::Dictionary{{"a", pal::Value("1")}, {"n", pal::Value(2)}, {"b", pal::Value(true)}});
  vyn::ExceptionUpload model;
  record.createPOVModel(model);
  EXPECT_EQ(model.userMap, (std::map<std::string, std::string>{{"a", "1"}}));
}

TEST(VynExceptionUploadTest, ProcessRecordKeepsEndAddressAndPathLocalButImagesSendThem) {
  // One image object fills both roles below, so the difference in what is sent can only come from
  // the conversion and not from the input.
  auto image = std::make_shared<VynAppInfo>();
  image->setProcessName("p");
  image->setEndAddress("0x2000");
  image->setPath("/usr/bin/p");
  VynExpObj record;
  record.setAppInfo(image);
  record.setAppInfoList(std::vector<pal::Ref<VynAppInfo>>{image});
  vyn::ExceptionUpload model;
  record.createPOVModel(model);
  // For the process record the end address and the path are left out of the value map, although
  // both are set on the object. The same two values must appear in the list element checked below.
  EXPECT_TRUE(model.appInfo.valueMap.empty());
  EXPECT_EQ(model.appInfo.processName, "p");
  // Has to be an ASSERT, because the next check indexes element 0 and would read past an empty
  // list.
  ASSERT_EQ(model.appInfoList.size(), 1u);
  EXPECT_EQ(fieldsOf(model.appInfoList[0]),
            canonicalHex("06 01 70 16 00 26 00 36 00 46 00"
                         "58 00 02 06 03 41 33 39 16 06 30 78 32 30 30 30"        // "A39": "0x2000"
                         "06 03 41 34 30 16 0A 2F 75 73 72 2F 62 69 6E 2F 70"));  // "A40": "/usr/bin/p"
}

TEST(VynExceptionUploadTest, AttachmentsAndSession) {
  auto log = std::make_shared<VynExpAttachment>();
  log->setType(11);
  log->setFileName("crash.log");
  auto empty = std::make_shared<VynExpAttachment>();
  empty->setType(11);
  vyn::Attachment wire;
  // Converted before any data is set, so the first expected table covers an attachment with a name
  // but no bytes.
  log->createPOVModel(wire);
  EXPECT_EQ(fieldsOf(wire), canonicalHex("00 0B 16 09 63 72 61 73 68 2E 6C 6F 67 2D 00 0C"));
  vyn::Attachment withData;
  log->setData(pal::Bytes{1, 2});
  // Goes into a second wire structure, so nothing from the first conversion can carry over and
  // only the two data bytes account for the difference.
  log->createPOVModel(withData);
  EXPECT_EQ(fieldsOf(withData), canonicalHex("00 0B 16 09 63 72 61 73 68 2E 6C 6F 67 2D 00 00 02 01 02"));

  auto session = std::make_shared<VynAppSession>();
  session->setSessionId("s");
  // The empty event is deliberate input: it keeps its place as an element of zero length, so two
  // events go in and a count of two comes out.
  session->setEvents(std::vector<std::string>{"e1", ""});
  vyn::AppSession sessionWire;
  session->createPOVModel(sessionWire);
  EXPECT_EQ(fieldsOf(sessionWire), canonicalHex("06 01 73 19 00 02 06 02 65 31 06 00"));
}

// The digest stays local to the record. The count and the type, by contrast, must survive the
// conversion unchanged.
TEST(VynExceptionUploadTest, MergedRecordSendsItsCountAndTypeButNeverItsDigest) {
  VynExpObj record;
  record.setCrashType("200");
  record.setDcount(2);
  record.setHash("0123456789ABCDEF0123456789ABCDEF");
  record.setCashTime(1700000000123);
  vyn::ExceptionUpload model;
  record.createPOVModel(model);
  EXPECT_EQ(model.crashType, "200");
  EXPECT_EQ(model.dcount, 2);
  EXPECT_EQ(model.cashTime, 1700000000123);
  // Looks for "0123", the first four characters of the digest, as hex in the written fields. No
  // other value set here contains that text, so finding it would mean the digest leaked.
  EXPECT_EQ(fieldsOf(model).find(canonicalHex("30 31 32 33")), std::string::npos);
}

TEST(VynExceptionUploadTest, RecordArchiveRoundTripWithNestedParts) {
  auto record = std::make_shared<VynExpObj>();
  record->setCrashType("100");
  record->setCashTime(1700000000123);
  record->setThreadName("0");
  record->setHash("ABC");
  record->setAllStacks(std::map<std::string, std::string>{{"1|t", "stack"}});
  auto process = std::make_shared<VynAppInfo>();
  process->setProcessName("player");
  process->setPath("/p");
  record->setAppInfo(process);
  // The list holds the process object again plus one with nothing set. The size check of 2 further
  // down shows that an element without values is not lost in the archive.
  record->setAppInfoList(std::vector<pal::Ref<VynAppInfo>>{process, std::make_shared<VynAppInfo>()});
  auto attachment = std::make_shared<VynExpAttachment>();
  attachment->setType(11);
  attachment->setData(pal::Bytes{'l', 'o', 'g'});
  record->setAttachmentList(std::vector<pal::Ref<VynExpAttachment>>{attachment});
  // The number stays in the archived map, unlike in the upload, where only text entries are sent.
  // The comparison of the two user maps below therefore covers a value the wire form would drop.
  record->setUserMap(pal::Dictionary{{"k", pal::Value("v")}, {"n", pal::Value(3)}});
  auto session = std::make_shared<VynAppSession>();
  session->setSessionId("s");
  session->setEvents(std::vector<std::string>{"a", "b"});
  record->setSessionInfo(session);
  record->setGatewayIp("10.0.0.1");
  record->setDcount(1);

  const pal::Bytes data = record->encodeData();
  VynExpObj restored;
  // Everything after this reads restored values, so a refused archive ends the test here instead
  // of producing a row of misleading failures.
  ASSERT_TRUE(restored.setEncodeData(data));
  EXPECT_EQ(restored.crashType(), "100");
  EXPECT_EQ(restored.cashTime(), 1700000000123);
  // Needs its own check: the digest is not part of the upload fields, so the byte comparison at
  // the end could not notice its loss.
  EXPECT_EQ(restored.hash(), "ABC");
  EXPECT_EQ(restored.allStacks(), record->allStacks());
  // The nested object is a reference that may be null, so it is asserted before the path is read
  // through it. The same holds for the lists and the session below.
  ASSERT_TRUE(restored.appInfo());
  EXPECT_EQ(restored.appInfo()->path(), "/p");
  ASSERT_TRUE(restored.appInfoList());
  EXPECT_EQ(restored.appInfoList()->size(), 2u);
  ASSERT_TRUE(restored.attachmentList());
  EXPECT_EQ(restored.attachmentList()->at(0)->type(), 11);
  EXPECT_EQ(restored.attachmentList()->at(0)->data(), (pal::Bytes{'l', 'o', 'g'}));
  EXPECT_EQ(restored.userMap(), record->userMap());
  ASSERT_TRUE(restored.sessionInfo());
  EXPECT_EQ(restored.sessionInfo()->events(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(restored.gatewayIp(), "10.0.0.1");
  EXPECT_EQ(restored.dcount(), 1);
  // Restoring sets the length from the data handed in, not from a length stored inside the
  // archive.
  EXPECT_EQ(restored.encLen(), static_cast<std::int64_t>(data.size()));

  // The restored record converts to the same structure as the original.
  vyn::ExceptionUpload a;
  // Comparing the written fields of both structures catches differences in sent values that have
  // no check of their own above.
  vyn::ExceptionUpload b;
  record->createPOVModel(a);
  restored.createPOVModel(b);
  EXPECT_EQ(fieldsOf(a), fieldsOf(b));
}

}  // namespace
