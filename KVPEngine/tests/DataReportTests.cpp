// Analytics reports: the exact fields of each report class as the collect server decrypts them, the
// cipher, the reply check, and the protocol's rules for names, commas and unset fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <future>

#include "KVPBaseKit/Device/MZRDevice.h"
#include "KVPEngine/DataReport/DataReportBase/MZRDataReportCenter.h"
#include "KVPEngine/DataReport/DataReportBase/MZRReportSerializable.h"
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPEngine/DataReport/KVPDataReportClickActionCmd.h"
#include "KVPEngine/DataReport/KVPDataReportPlayerCmd.h"
#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"
#include "KVPEngine/tests/DataReportTestSupport.h"
#include "tests/support/ConnectionProbe.h"

namespace {

using reporttest::CollectServer;
using reporttest::ReportSettings;

// Sends and waits (bounded) for the completion, which runs off the main thread.
pal::Ref<pal::Error> sendAndWait(const pal::Ref<MZRDataReportCmd>& cmd) {
  // The promise carries the error from the completion's thread to the test; a null error means
  // that the report was accepted.
  std::promise<pal::Ref<pal::Error>> done;
  MZRDataReportCenter::defaultCenter()->sendDataReportCmd(
      cmd, [&](const pal::Ref<pal::Error>& error) { done.set_value(error); });
  auto future = done.get_future();
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return future.get();
}

// A map iterates in ascending key order, so the result is already sorted and can be compared with
// a sorted list.
std::vector<std::string> keys(const std::map<std::string, std::string>& fields) {
  std::vector<std::string> names;
  for (const auto& [name, value] : fields) {
    names.push_back(name);
  }
  return names;
}

// Takes its argument by value, so the case's own list keeps its declaration order.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DataReportTest, EachReportCarriesExactlyTheFieldsItsClassDeclares) {
  // One server serves all three cases, so the report of case i is request i.
  CollectServer server;
  ReportSettings settings(server.host());
  struct Case {
    pal::Ref<MZRDataReportCmd> cmd;
    std::vector<std::string> fields;  // the class's declared properties, in declaration order
    std::string haduId;
    std::string pwd;
  };
  // Taken before the commands are built, so it is a lower bound for startuptime whether that is
  // set on construction or on sending.
  const std::time_t before = std::time(nullptr);
  const std::vector<Case> cases = {
      {std::make_shared<KVPDataReportPlayerCmd>(),
       {"HaduId", "Pwd", "filename", "play_guid", "play_event", "errcode", "sExt", "duration", "playtime",
        "guid", "channelinfo", "startuptime", "mac_Address", "active_src", "buildversion", "os_version",
        "os_productname", "version", "devices"},
       "7703",
       "1111111111"},
      {std::make_shared<KVPDataReportClickActionCmd>(),
       {"HaduId",       "Pwd",         "first",          "second",
        "third",        "fourth",      "operation",      "exposureComparison",
        "ui_name",      "ui_fullname", "platform",       "guid",
        "channelinfo",  "startuptime", "mac_Address",    "active_src",
        "buildversion", "os_version",  "os_productname", "version",
        "devices"},
       "7656",
       "2222222222"},
      {std::make_shared<KVPDataReportActiveCmd>(),
       {"HaduId", "Pwd", "type", "filename", "active_src", "guid", "channelinfo", "startuptime",
        "mac_Address", "buildversion", "os_version", "os_productname", "version", "devices"},
       "7704",
       "3333333333"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.haduId);
    // Stops the test on failure, since the indexing below relies on request i having arrived.
    ASSERT_FALSE(sendAndWait(c.cmd));
    ASSERT_TRUE(server.waitForRequests(i + 1));
    const auto request = server.requests()[i];
    EXPECT_EQ(request.path, "/fzkcollect");
    EXPECT_EQ(request.method, "POST");
    auto fields = server.reportFields(i);
    // Comparing the whole key list catches both missing and extra fields. It has to come before
    // the lookups below, because indexing the map adds any name it lacks.
    EXPECT_EQ(keys(fields), sorted(c.fields));
    EXPECT_EQ(fields["HaduId"], c.haduId);
    EXPECT_EQ(fields["Pwd"], c.pwd);
    // The channel id and version come from the Info.plist that ReportSettings writes, and the id
    // arrives as text.
    EXPECT_EQ(fields["channelinfo"], "42");
    EXPECT_EQ(fields["version"], "2.3.4.56");
    EXPECT_EQ(fields["devices"], MZRDevice::machine());
    // A device id or MAC address that cannot be determined is still sent, as an empty field.
    EXPECT_EQ(fields["guid"], MZRDevice::deviceID().value_or(""));
    EXPECT_EQ(fields["mac_Address"], MZRDevice::macAddress().value_or(""));
    // Fields with no value are present but empty; the key check above already showed that they are
    // not left out.
    EXPECT_EQ(fields["active_src"], "");
    EXPECT_EQ(fields["buildversion"], "");
    EXPECT_EQ(fields["os_productname"], "");
    const long startup = std::stol(fields["startuptime"]);
    // Startuptime is in whole seconds since the epoch and must lie between the time taken before
    // the commands were made and now.
    EXPECT_GE(startup, before);
    EXPECT_LE(startup, std::time(nullptr));
    // The body is the head code and then exactly as many cipher bytes as the form has.
    EXPECT_EQ(request.body.size(), 4 + reporttest::decryptBody(request.body)->size());
  }
}

TEST(DataReportTest, SettersFillTheFormAndCommasBecomeFullStops) {
  CollectServer server;
  ReportSettings settings(server.host());
  auto cmd = std::make_shared<KVPDataReportPlayerCmd>();
  // Both commas become full stops, giving a.b.c.mp4, and the full stop already there is kept. The
  // errcode further down shows that colons and minus signs pass unchanged.
  cmd->data()->setFilename("a,b,c.mp4");
  cmd->data()->setPlay_event(3);
  cmd->data()->setDuration(-5);
  cmd->data()->setErrcode("1017:140000:-1004");
  ASSERT_FALSE(sendAndWait(cmd));
  auto fields = server.reportFields(0);
  EXPECT_EQ(fields["filename"], "a.b.c.mp4");
  EXPECT_EQ(fields["play_event"], "3");
  EXPECT_EQ(fields["duration"], "-5");
  // Unset values depend on the type: an integer is sent as "0", a text such as sExt as an empty
  // string.
  EXPECT_EQ(fields["playtime"], "0");
  EXPECT_EQ(fields["errcode"], "1017:140000:-1004");
  EXPECT_EQ(fields["sExt"], "");
}

TEST(DataReportTest, IdenticalReportsGiveIdenticalBodies) {
  CollectServer server;
  ReportSettings settings(server.host());
  for (int i = 0; i < 2; ++i) {
    auto cmd = std::make_shared<KVPDataReportActiveCmd>();
    // Fixing the start time keeps the two forms equal even when the clock moves to the next second
    // between them. Equal bodies then follow only if the cipher starts from the same state for
    // each message.
    cmd->data()->setStartuptime(1700000000);
    cmd->data()->setType(1);
    ASSERT_FALSE(sendAndWait(cmd));
  }
  ASSERT_TRUE(server.waitForRequests(2));
  EXPECT_EQ(server.requests()[0].body, server.requests()[1].body);
}

// Success needs the reply to be exactly "01". The detail code is the number the reply starts with,
// or 0 when there is none: "01\n" has detail 1 and still fails, "02" gives 2 and "abc" gives 0.
TEST(DataReportTest, RepliesOtherThan01AreFailures) {
  struct Case {
    std::string reply;
    std::int64_t detail;
    bool hasResponse;
  };
  for (const Case& c : {Case{"1", 1, true}, Case{"01\n", 1, true}, Case{"abc", 0, true}, Case{"02", 2, true},
                        Case{"", 0, true}, Case{std::string("\xff\xfe", 2), 0, false}}) {
    SCOPED_TRACE(c.reply);
    CollectServer server(c.reply);
    ReportSettings settings(server.host());
    auto error = sendAndWait(std::make_shared<KVPDataReportClickActionCmd>());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), MZRCgiServiceErrorDomain);
    EXPECT_EQ(error->code(), MZRCgiServiceError::kServiceRefused);
    EXPECT_EQ(MZRCgiServiceError::module(*error), MZRCgiServiceError::kDataReportModule);
    EXPECT_EQ(MZRCgiServiceError::detailCode(*error), c.detail);
    // The two bytes 0xff 0xfe are not valid UTF-8, so that case has no response text in the user
    // info; an empty reply does have one.
    EXPECT_EQ(error->userInfo().contains("response"), c.hasResponse);
    if (c.hasResponse) {
      // The reply is stored unchanged, including the trailing newline of "01\n".
      EXPECT_EQ(error->userInfo().at("response"), pal::Value(c.reply));
    }
  }
  // The counterpart to the loop: the same command succeeds with "01", so the failures above come
  // from the reply and not from the setup.
  CollectServer accepting("01");
  // The settings made in the loop ended with each iteration and took their bundle with them, so
  // new ones are needed.
  ReportSettings settings(accepting.host());
  EXPECT_FALSE(sendAndWait(std::make_shared<KVPDataReportClickActionCmd>()));
}

// A missing host, a missing key and a host that carries a path or query all count as having no
// address. The command then has an empty URL, and the failure arrives through the normal
// completion.
TEST(DataReportTest, WithoutAConfiguredEndpointNothingIsSent) {
  CollectServer server;
  for (auto [host, key] : {std::pair<std::string, std::string>{"", reporttest::kTestKey},
                           {server.host(), ""},
                           {"evil.example/path?", reporttest::kTestKey}}) {
    SCOPED_TRACE(host + "|" + key);
    ReportSettings settings(host, key);
    auto cmd = std::make_shared<KVPDataReportClickActionCmd>();
    EXPECT_EQ(cmd->requestUrlString(), "");
    auto error = sendAndWait(cmd);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), MZRCgiServiceError::kNoAddress);
    EXPECT_EQ(MZRCgiServiceError::module(*error), 1020);
  }
  // The second case names this server as its host, so the empty list shows that a missing key
  // alone stops the request before it leaves.
  EXPECT_TRUE(server.requests().empty());
}

TEST(DataReportTest, TheCollectAddressIsHttpsUnlessTheHostIsThisMachinesLoopback) {
  for (auto [host, url] : std::vector<std::pair<std::string, std::string>>{
           {"collect.example.com", "https://collect.example.com/fzkcollect"},
           {"collect.example.com:8080", "https://collect.example.com:8080/fzkcollect"},
           {"10.1.2.3", "https://10.1.2.3/fzkcollect"},
           {"[2001:db8::1]:80", "https://[2001:db8::1]:80/fzkcollect"},
           {"127.0.0.1.example.com", "https://127.0.0.1.example.com/fzkcollect"},
           {"localhost.example.com:80", "https://localhost.example.com:80/fzkcollect"},
           {"127.0.0.1:4242", "http://127.0.0.1:4242/fzkcollect"},
           {"localhost:4242", "http://localhost:4242/fzkcollect"},
           {"[::1]:4242", "http://[::1]:4242/fzkcollect"}}) {
    ReportSettings settings(host);
    EXPECT_EQ(std::make_shared<KVPDataReportPlayerCmd>()->requestUrlString(), url) << host;
    // The class-level address and the one a new command starts with must agree.
    EXPECT_EQ(MZRHaduDataReportCmd::collectURLString(), url) << host;
  }
}

TEST(DataReportTest, AReportToPlainHttpOffThisMachineIsRefusedWithoutAConnection) {
  testsupport::ConnectionProbe probe;
  // Shows first that the address can be reached, so that zero connections later means a refusal
  // and not a dead address.
  ASSERT_TRUE(probe.offAddressReachesProbe());
  // A usable host and key are set so that the command does not fail earlier for lack of an
  // address.
  ReportSettings settings("127.0.0.1:1");
  networktest::LogCapture capture;
  auto cmd = std::make_shared<KVPDataReportActiveCmd>();
  // Replaces the URL built from the settings, so the check under test is the one made when
  // sending, not the choice of scheme made from the host.
  cmd->setRequestUrlString(probe.offAddress("/fzkcollect"));
  auto error = sendAndWait(cmd);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), MZRURLErrorAppTransportSecurityRequiresSecureConnection);
  EXPECT_EQ(probe.takeConnections(), 0);
  EXPECT_THAT(capture.text(), ::testing::HasSubstr("plain http to 0.0.0.0 is refused"));
}

TEST(DataReportTest, NeitherKeyNorBodyIsLogged) {
  // Any reply other than "01" makes the report fail, so the test covers the log written on the
  // error path.
  CollectServer server("refused");
  ReportSettings settings(server.host());
  networktest::LogCapture capture;
  auto cmd = std::make_shared<KVPDataReportPlayerCmd>();
  cmd->data()->setFilename("secret-movie-name.mkv");
  ASSERT_TRUE(sendAndWait(cmd));
  const std::string log = capture.text();
  // Proves that the failure was logged and captured; without it the negative checks below would
  // also pass on an empty log. The trailing 0 is the detail code, as "refused" holds no number.
  EXPECT_THAT(log, ::testing::HasSubstr("HttpRequest[1020] ErrorCode:130006.0"));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr(reporttest::kTestKey)));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("secret-movie-name")));
  // The player report's password, as set by ReportSettings.
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("1111111111")));
}

TEST(DataReportCipherTest, MatchesThePublishedVectorsAndRestartsForEveryMessage) {
  MZRRC4 cipher("Key");
  auto first = cipher.encrypt("Plaintext");
  ASSERT_TRUE(first);
  // The length is given explicitly so that the comparison covers raw bytes and does not depend on
  // a terminator.
  EXPECT_EQ(std::string(first->begin(), first->end()),
            std::string("\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3", 9));
  // RC4 changes its state as it produces bytes, so equal output from the same object shows that
  // the state is set up again for each call.
  auto again = cipher.encrypt("Plaintext");
  EXPECT_EQ(first, again);
  MZRRC4 wiki("Wiki");
  auto second = wiki.encrypt("pedia");
  EXPECT_EQ(std::string(second->begin(), second->end()), std::string("\x10\x21\xBF\x04\x20", 5));
  // An empty text and an empty key both give no result instead of an empty cipher text.
  EXPECT_FALSE(cipher.encrypt(""));
  EXPECT_FALSE(MZRRC4("").encrypt("text"));

  // Needed for the RC4 key, which the centre takes from the settings. Nothing is sent here, so the
  // address is not contacted.
  ReportSettings settings("127.0.0.1:1");
  const std::string form = "HaduId=7656&first=a";
  auto body = MZRDataReportCenter::defaultCenter()->encryptBodyData(pal::Bytes(form.begin(), form.end()));
  EXPECT_EQ(reporttest::decryptBody(std::string(body.begin(), body.end())), form);
  // An empty form gives just the four-character head code, although the cipher itself has no
  // result for empty input.
  auto empty = MZRDataReportCenter::defaultCenter()->encryptBodyData({});
  EXPECT_EQ(std::string(empty.begin(), empty.end()), "0106");
}

// A data class of the test's own, to pin the serialisation rules on names, lists and superclasses.
class TestItemData : public MZRReportDataObj {
 public:
  static const MZRReportClassInfo& classInfo() {
    // A function-local static is built on first use and keeps its address, so other class infos
    // can point to it as their superclass.
    static const MZRReportClassInfo info{
        "TestItemData", &baseReportClass(), {{"label", MZRReportProperty::Type::Text}}};
    return info;
  }
  const MZRReportClassInfo& reportClass() const override { return classInfo(); }
};

// Supplies one text and one integer property that the derived class inherits, to tell own
// properties from inherited ones in the checks below.
class TestBaseData : public MZRReportDataObj {
 public:
  static const MZRReportClassInfo& classInfo() {
    using Type = MZRReportProperty::Type;
    static const MZRReportClassInfo info{
        "TestBaseData", &baseReportClass(), {{"shared", Type::Text}, {"count", Type::Integer}}};
    return info;
  }
  const MZRReportClassInfo& reportClass() const override { return classInfo(); }
};

class TestDerivedData : public TestBaseData {
 public:
  static const MZRReportClassInfo& classInfo() {
    using Type = MZRReportProperty::Type;
    // The prefix mzr_report_property_ is cut from a name when the form is made, so the first
    // property is sent as "alias". The second is nothing but the prefix and would have an empty
    // name, so it is left out.
    static const MZRReportClassInfo info{"TestDerivedData",
                                         &TestBaseData::classInfo(),
                                         {{"mzr_report_property_alias", Type::Text},
                                          {"mzr_report_property_", Type::Text},
                                          {"items", Type::List},
                                          {"note", Type::Text}}};
    return info;
  }
  const MZRReportClassInfo& reportClass() const override { return classInfo(); }
};

TEST(DataReportSerializableTest, NamesListsSuperclassesAndUnsetFields) {
  auto item = std::make_shared<TestItemData>();
  // The comma sits in an object nested in a list, which shows that the replacement reaches it: the
  // result holds "x.y". The plain string "plain,text" in the same list keeps its comma.
  item->setValueForKey("x,y", "label");
  auto data = std::make_shared<TestDerivedData>();
  // Values are set under the full declared name; the shortened one appears only in the resulting
  // dictionary.
  data->setValueForKey("aliased", "mzr_report_property_alias");
  data->setValueForKey("dropped", "mzr_report_property_");
  data->setValueForKey(pal::Array{pal::Value(item), "plain,text"}, "items");
  data->setValueForKey("from base", "shared");
  // Setting reports failure for a value that does not fit the declared type and for a name the
  // class chain does not declare. The count therefore stays unset and comes out as 0.
  EXPECT_FALSE(data->setValueForKey("not a number", "count"));
  EXPECT_FALSE(data->setValueForKey("x", "undeclared"));

  // Covers the derived class and its superclass together. The unset note appears as an empty text,
  // and "dropped" appears nowhere.
  const pal::Dictionary expected{
      {"alias", "aliased"}, {"items", pal::Array{pal::Dictionary{{"label", "x.y"}}, "plain,text"}},
      {"note", ""},         {"shared", "from base"},
      {"count", 0},
  };
  EXPECT_EQ(pal::Value(data->propertyDictionary()), pal::Value(expected));

  // Copies only what the other object's own class declares, and only into its class or a subclass.
  auto base = std::make_shared<TestBaseData>();
  base->setValueForKey("copied", "shared");
  base->setValueForKey(7, "count");
  auto target = std::make_shared<TestDerivedData>();
  // The source is a TestBaseData and the target a subclass of it, so both shared and count are
  // taken over.
  target->copyPropertyFrom(*base);
  EXPECT_EQ(target->valueForKey("shared"), pal::Value("copied"));
  EXPECT_EQ(target->valueForKey("count"), pal::Value(7));
  auto unrelated = std::make_shared<TestItemData>();
  // TestItemData does not descend from the source's class, so the copy leaves it as it was.
  unrelated->copyPropertyFrom(*base);
  EXPECT_EQ(unrelated->valueForKey("shared"), pal::Value());

  // Sets only the receiver's own class's properties.
  auto fromData = std::make_shared<TestDerivedData>();
  // The note belongs to the derived class itself and is set; shared is declared by the superclass,
  // so it is passed over here although setValueForKey accepts it.
  fromData->setPropertyByData(pal::Dictionary{{"note", "n"}, {"shared", "ignored"}});
  EXPECT_EQ(fromData->valueForKey("note"), pal::Value("n"));
  // Reading an unset property gives an empty value; the default of "" or 0 is filled in only when
  // the dictionary is made.
  EXPECT_EQ(fromData->valueForKey("shared"), pal::Value());
  // Anything other than a dictionary is ignored and leaves earlier values in place.
  fromData->setPropertyByData(pal::Value("not a dictionary"));
  EXPECT_EQ(fromData->valueForKey("note"), pal::Value("n"));
}

}  // namespace
