// The upgrade check against a local upgrade service: the escaped query, the nine fields of the reply, and
// replies that are refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/MZRKivoLiveUpgradeService.h"
#include "KVPEngine/tests/DataReportTestSupport.h"

namespace {

// What a check handed to its completion, copied out so that the assertions run after the wait. The
// delivered flag is what the wait polls, and it tells a completion with two empty references from
// no completion at all.
struct Checked {
  bool delivered = false;
  bool onMainThread = false;
  pal::Ref<MZRUpgradeServiceResponese> response;
  pal::Ref<pal::Error> error;
};

class UpgradeServiceTest : public ::testing::Test {
 protected:
  UpgradeServiceTest() {
    // The handler reads reply_ at the time of each request, so one server can give every check its
    // own body.
    server_.server().Get("/", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      response.set_content(reply_, "application/json");
    });
  }

  Checked check(const std::string& reply,
                const pal::Value& parameter = {},
                const std::string& channel = "test") {
    {
      // The lock ends with this block, before the request goes out. Held through the wait, it
      // would keep the handler, which takes the same mutex, from answering.
      std::lock_guard lock(mutex_);
      reply_ = reply;
    }
    reporttest::ReportSettings settings(
        "", reporttest::kTestKey,
        {{kMZRUpgradeServiceEndpointKey, server_.url("")},
         {"AppChannel",
          pal::Dictionary{{"AppChannelType", 1}, {"AppChannelID", 42}, {"AppChannelName", channel}}}});
    Checked checked;
    // The test drops its own reference to the service when this statement ends, before the wait
    // begins, so the check has to finish without the caller holding the service.
    std::make_shared<MZRKivoLiveUpgradeService>()->checkUpgradeNewestWithParameter(
        parameter,
        [&](const pal::Ref<MZRUpgradeServiceResponese>& response, const pal::Ref<pal::Error>& error) {
          checked = {true, pal::RunLoop::isMainThread(), response, error};
        });
    // A wait that runs out is recorded as a failure, and the caller then gets a result with
    // delivered still false and both references empty.
    EXPECT_TRUE(networktest::runMainLoopUntil([&] { return checked.delivered; }));
    return checked;
  }
  std::mutex mutex_;
  std::string reply_;
  networktest::TestServer server_;
};

TEST_F(UpgradeServiceTest, ReplyFieldsAreParsed) {
  // The JSON object comes wrapped in a callback call. The type and the force flag are sent as
  // texts, "2" and "true", and are expected as the number 2 and as true, while the length is sent
  // as a number.
  Checked checked = check(
      R"(callback({"updater_type":"2","app_version":"3.1.0","changes":["a","b"],"package_url":"https://x/p.zip",)"
      R"("package_length":1234,"dsaSignature":"sig","forceUpdate":"true","preview":[1],"changeNote":{"en":"n"}});)");
  ASSERT_FALSE(checked.error);
  // Stops the test here when there is no response, since the lines below dereference it.
  ASSERT_TRUE(checked.response);
  EXPECT_TRUE(checked.onMainThread);
  const auto& r = *checked.response;
  EXPECT_EQ(r.updaterType(), 2);
  EXPECT_EQ(r.appVersion(), pal::Value("3.1.0"));
  EXPECT_EQ(r.changes(), pal::Value(pal::Array{"a", "b"}));
  EXPECT_EQ(r.packageUrl(), pal::Value("https://x/p.zip"));
  EXPECT_EQ(r.packageLength(), 1234);
  EXPECT_EQ(r.dsaSignature(), pal::Value("sig"));
  EXPECT_TRUE(r.forceUpdate());
  EXPECT_EQ(r.preview(), pal::Value(pal::Array{1}));
  EXPECT_EQ(r.changeNote(), pal::Value(pal::Dictionary{{"en", "n"}}));
}

TEST_F(UpgradeServiceTest, QueryCarriesTheVersionAndAnEscapedMarket) {
  // With activeUpgrade set the query gives the version as 0.0.0; the second check passes no
  // parameter and expects 2.3.4.56.
  check("{}", pal::Dictionary{{"activeUpgrade", true}}, "a&b=c d");
  auto first = server_.lastRequest();
  EXPECT_EQ(first.params.find("app_version_name")->second, "0.0.0");
  EXPECT_EQ(first.params.find("market_id")->second, "a&b=c d");
  EXPECT_EQ(first.params.find("os")->second, "3");
  // Unescaped, "a&b=c d" would split at the ampersand and arrive as market "a" with an extra
  // parameter "b".
  EXPECT_EQ(first.params.count("b"), 0u);

  check("{}");
  EXPECT_EQ(server_.lastRequest().params.find("app_version_name")->second, "2.3.4.56");
}

TEST_F(UpgradeServiceTest, MalformedRepliesAreRefused) {
  struct Case {
    std::string reply;
    std::int64_t code;  // 0: no error, every field empty
  };
  // Text without braces is not an error: it succeeds with a response whose fields are empty. Only
  // an empty body and braces around invalid JSON are refused.
  for (const Case& c : {Case{"", MZRCgiServiceError::kEmptyReply},
                        Case{"{not json}", MZRCgiServiceError::kInvalidJSON}, Case{"no braces at all", 0}}) {
    SCOPED_TRACE(c.reply);
    Checked checked = check(c.reply);
    if (c.code == 0) {
      ASSERT_FALSE(checked.error);
      ASSERT_TRUE(checked.response);
      EXPECT_EQ(checked.response->appVersion(), pal::Value());
      EXPECT_EQ(checked.response->packageLength(), 0);
      EXPECT_FALSE(checked.response->forceUpdate());
    } else {
      ASSERT_TRUE(checked.error);
      EXPECT_FALSE(checked.response);
      EXPECT_EQ(checked.error->code(), c.code);
      EXPECT_EQ(MZRCgiServiceError::module(*checked.error), MZRCgiServiceError::kUpgradeModule);
    }
  }
}

TEST(UpgradeResponseTest, AttributesThatAreNotADictionaryLeaveEveryFieldEmpty) {
  // An array in place of a dictionary still gives a response object, whose numbers are 0, values
  // null and flags false.
  auto response = MZRUpgradeServiceResponese::initWithAttributes(pal::Array{1, 2});
  EXPECT_EQ(response->updaterType(), 0);
  EXPECT_EQ(response->changes(), pal::Value());
  EXPECT_FALSE(response->forceUpdate());
}

}  // namespace
