// The request pipeline against a service on 127.0.0.1: the posted packet and headers, the acceptance rules
// for answers, the gateway address and clock offset taken from them, and the delegate's calls.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/tests/FakeHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/tests/TestBodies.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynErrorPopulator.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynNetRequest.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TestSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"
#include "tests/support/TempDir.h"

namespace {

// The time each request from makeRequest takes as now. With it fixed, a clock offset can be
// compared exactly instead of within a tolerance.
constexpr std::int64_t kNow = 1'700'000'000'000;
const std::vector<std::uint8_t> kBodyBytes = {0x06, 0x02, 'h', 'i', 0x10, 0x07};

// Both outcomes append to packages, so packages[0] belongs to the first call whether it was a
// success or a failure.
class RecordingDelegate : public VynNetRequestDelegate {
 public:
  void finishWithResponse(const pal::Ref<VynResponsePackage>& response,
                          const pal::Ref<VynRequestPackage>& reqPkg) override {
    responses.push_back(response);
    packages.push_back(reqPkg);
  }
  void failWithResponse(const pal::Ref<pal::Error>& error,
                        const pal::Ref<VynRequestPackage>& reqPkg) override {
    errors.push_back(error);
    failed = true;
    packages.push_back(reqPkg);
  }
  // Stays true after the first call of either kind. A test that runs several exchanges therefore
  // needs a new delegate for each, or the wait in exchange() would be over before the next answer
  // came.
  bool done() const { return !responses.empty() || failed; }

  std::vector<pal::Ref<VynResponsePackage>> responses;
  std::vector<pal::Ref<pal::Error>> errors;
  std::vector<pal::Ref<VynRequestPackage>> packages;
  bool failed = false;
};

// Has an address for kCrashUrl only; every other kind yields nullopt. The fields are public so
// that a test can change them after SetUp has installed the link.
class FakeLink : public VynCrashModuleLink {
 public:
  std::optional<std::string> crashUrl;
  pal::Ref<VynLocalStrategy> strategy;
  bool localDB = false;
  std::optional<std::string> targetUrl(int kind) const override {
    return kind == kCrashUrl ? crashUrl : std::nullopt;
  }
  pal::Ref<VynLocalStrategy> localStrategy() const override { return strategy; }
  bool hasLocalDB() const override { return localDB; }
  void processStrategy(const pal::Ref<VynLocalStrategy>&) override {}
};

// Dereferences the error, so callers first check that one was recorded.
std::string description(const pal::Ref<pal::Error>& error) {
  return error->userInfo().at(pal::kErrorLocalizedDescriptionKey).stringValue();
}

// Members are destroyed in reverse order: the service stops and joins its thread while the
// settings, declared first, are still installed. Keep settings at the top when adding members.
struct TransportFixture : ::testing::Test {
  crashtest::SettingsScope settings{{}};
  testsupport::TempDir dir{"transport"};
  crashtest::TestService service;
  crashtest::FakeHeaderEnvironment environment;
  std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  pal::Ref<VynModelBase> model = VynModelBase::create(dir.path());

  // The link has to be installed before a request is made, because the fallback address is looked
  // up through it. The gateway starts as "Unknown" so that a test can tell an untouched value from
  // one taken from an answer.
  void SetUp() override {
    VynCrashModuleLink::setShared(link);
    model->setAppId(std::string("app-1"));
    model->setAppVersion("1.0(7)");
    model->setBundleId("com.example.player");
    model->setGatewayIP("Unknown");
  }
  // The shared link outlives a single test, so it is cleared here to keep this fixture's addresses
  // and strategy out of the next one.
  void TearDown() override { VynCrashModuleLink::setShared(nullptr); }

  // Uses the delegate the fixture holds at the moment of the call, so a test that replaces the
  // delegate must do it before calling this. A nullopt url is allowed and exercises the fallback.
  pal::Ref<VynNetRequest> makeRequest(std::optional<std::string> url) {
    auto header =
        VynRequestPackage::initWithData(environment, 640, std::make_shared<crashtest::BytesBody>(kBodyBytes));
    auto request = VynNetRequest::initWithUrl(url, header, delegate, model);
    request->setCurrentTimeSource([] { return kNow; });
    return request;
  }
  // Suits only requests that end in a delegate call: the loop waits for done(), which a silent end
  // would leave false.
  void exchange(const pal::Ref<VynNetRequest>& request) {
    request->startAsync();
    crashtest::runMainLoopUntil([this] { return delegate->done(); });
  }
  // The handler runs later, on the service's thread, so the bytes are moved into it instead of
  // being captured by reference.
  void answerWith(std::string bytes, int status = 200) {
    service.setHandler(
        [bytes = std::move(bytes), status](const crashtest::PostedRequest&, httplib::Response& res) {
          res.status = status;
          res.set_content(bytes, "application/octet-stream");
        });
  }
};

TEST_F(TransportFixture, PostsThePacketWithTheHeadersAndDeliversTheDecodedAnswer) {
  // The server clock is set 90'000 ahead of kNow, so the model must end up with serverTimeDelta =
  // (kNow + 90'000) - kNow = 90'000.
  answerWith(crashtest::answerBytes(0, 640, {}, std::string("10.0.0.9"), kNow + 90'000));
  auto request = makeRequest(service.url());
  exchange(request);

  ASSERT_EQ(delegate->responses.size(), 1u);
  EXPECT_EQ(delegate->responses[0]->cmd(), 640);
  EXPECT_EQ(delegate->responses[0]->result(), 0);
  EXPECT_EQ(delegate->responses[0]->networkType(), 0u);
  EXPECT_EQ(delegate->packages[0]->cmd(), 640);
  EXPECT_EQ(model->gatewayIP(), "10.0.0.9");
  EXPECT_EQ(model->serverTimeDelta(), 90'000);
  EXPECT_EQ(request->delegate(), delegate);  // kept after a success
  EXPECT_FALSE(request->uploadingCrash());

  const auto posted = service.requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].path, "/analytics/vynsync");
  EXPECT_EQ(posted[0].header("pid"), "app-1");
  EXPECT_EQ(posted[0].header("pver"), "1.0(7)");
  EXPECT_EQ(posted[0].header("bid"), "com.example.player");
  EXPECT_FALSE(posted[0].hasHeader("tls"));
  // The request keeps the exact bytes it sent, so a retry can post the same packet without
  // encoding it again.
  EXPECT_EQ(posted[0].bytes, *request->retryPostData());
  const auto decoded = crashtest::decodeRequest(posted[0].bytes, VynSettings::requestCipherKey());
  EXPECT_EQ(decoded.servant, "VynServer");
  EXPECT_EQ(decoded.function, "sync");
  EXPECT_EQ(decoded.cmd, 640);
  // Differs from the "app-1" of the pid header: the packet's fields are filled from the fake
  // environment given to initWithData, while the HTTP headers carry the model's values.
  EXPECT_EQ(decoded.productId, "a");
  EXPECT_EQ(decoded.body, kBodyBytes);
}

TEST_F(TransportFixture, AnswersWithoutTimeOrGatewayLeaveTheModelAlone) {
  // The answer carries server time 0. Were that taken as a clock reading, the delta would become 0
  // - kNow; the 5 surviving shows that zero means no time was given.
  model->setServerTimeDelta(5);
  answerWith(crashtest::answerBytes(1, 640));
  exchange(makeRequest(service.url()));
  ASSERT_EQ(delegate->responses.size(), 1u);
  EXPECT_EQ(delegate->responses[0]->result(), 1);  // judged by the delegate, not here
  EXPECT_EQ(model->serverTimeDelta(), 5);
  EXPECT_EQ(model->gatewayIP(), "Unknown");
}

TEST_F(TransportFixture, RejectedAnswersFailWithCode292AndDropTheDelegate) {
  // A packet that would be accepted as it stands, so in the first two cases only the status or the
  // absent length can be the cause of the rejection.
  const std::string good = crashtest::answerBytes(0, 640);
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    std::int64_t code;
    std::string text;
  };
  // The status and both lengths appear in the text when the status or the declared length is at
  // fault; a body that is too short reports its length alone. Three bytes are refused with 292,
  // while four pass that check and fail in decoding with code 7. An empty text means the
  // description is not compared.
  const Case cases[] = {
      {"status 500",
       [&](httplib::Response& r) {
         r.status = 500;
         r.set_content(good, "x/y");
       },
       292,
       "\nResponse data invalid ! \nstatus code : 500 \nexpectedContentLength : " +
           std::to_string(good.size()) + " \nresponseData length : " + std::to_string(good.size())},
      {"no length (chunked)",
       [&](httplib::Response& r) {
         r.set_chunked_content_provider("x/y", [good](std::size_t, httplib::DataSink& sink) {
           sink.write(good.data(), good.size());
           sink.done();
           return true;
         });
       },
       292,
       "\nResponse data invalid ! \nstatus code : 200 \nexpectedContentLength : -1 \nresponseData length : " +
           std::to_string(good.size())},
      {"three bytes", [](httplib::Response& r) { r.set_content("abc", "x/y"); }, 292,
       "\nResponse data invalid ! \nresponseData length : 3"},
      {"four bytes go on to decoding", [](httplib::Response& r) { r.set_content("abcd", "x/y"); }, 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate = std::make_shared<RecordingDelegate>();
    // Capturing c by reference works because the table outlives the loop and each exchange
    // finishes before the next handler is set.
    service.setHandler([&c](const crashtest::PostedRequest&, httplib::Response& r) { c.answer(r); });
    auto request = makeRequest(service.url());
    exchange(request);
    ASSERT_EQ(delegate->errors.size(), 1u);
    ASSERT_TRUE(delegate->errors[0]);
    EXPECT_EQ(delegate->errors[0]->domain(), kVynErrorDomain);
    EXPECT_EQ(delegate->errors[0]->code(), c.code);
    if (!c.text.empty()) {
      EXPECT_EQ(description(delegate->errors[0]), c.text);
    }
    // A failure releases the delegate, whereas a success keeps it.
    EXPECT_EQ(request->delegate(), nullptr);
  }
}

TEST_F(TransportFixture, AddressesNotBeginningWithHttpGoToTheCrashReportAddress) {
  link->crashUrl = service.url("/crash");
  for (std::optional<std::string> url :
       {std::optional<std::string>("HTTP://127.0.0.1:1/x"), std::optional<std::string>("ftp://x"),
        std::optional<std::string>()}) {
    delegate = std::make_shared<RecordingDelegate>();
    auto request = makeRequest(url);
    EXPECT_EQ(request->serverUrl(), link->crashUrl);
    exchange(request);
    EXPECT_EQ(delegate->responses.size(), 1u);
  }
  const auto posted = service.requests();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[2].path, "/crash");
}

TEST_F(TransportFixture, WithoutAnAddressTheFailureIsReportedAtOnce) {
  // The link's crashUrl is left unset here, so the fallback has no address to offer either.
  auto request = makeRequest(std::nullopt);
  request->startAsync();  // no main-loop turn: the delegate hears it on this thread
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(delegate->errors[0]->code(), kVynErrorRequestNotStarted);
  EXPECT_EQ(description(delegate->errors[0]), "error request url is nil");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(TransportFixture, ARequestThatCannotBeEncodedFailsAtOnce) {
  // The address is a good one, so the failure can come only from the body, which throws while it
  // is encoded. As in the test above, the delegate is told inside startAsync, before any turn of
  // the main loop.
  auto header =
      VynRequestPackage::initWithData(environment, 640, std::make_shared<crashtest::ThrowingBody>(true));
  auto request = VynNetRequest::initWithUrl(service.url(), header, delegate, model);
  request->startAsync();
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_EQ(description(delegate->errors[0]), "error create data is nil");
}

TEST_F(TransportFixture, TheStrategysKeyEnciphersTheBodyWhenTheStoreIsInUse) {
  link->strategy = std::make_shared<VynLocalStrategy>();
  link->strategy->setEncKey(std::string("K8bytes!"));
  // The test sets both the strategy's key and the store flag before the request is made; the body
  // must then decipher with that key.
  link->localDB = true;
  // No handler is set, so the service's default answer ends the exchange. What the delegate is
  // told does not matter here, only the bytes that were posted.
  exchange(makeRequest(service.url()));
  const auto posted = service.requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(crashtest::decodeRequest(posted[0].bytes, "K8bytes!").body, kBodyBytes);
}

TEST_F(TransportFixture, AReleasedRequestEndsSilently) {
  auto request = makeRequest(service.url());
  request->startAsync();
  // Held separately so that the transfer can still be watched once the request that started it is
  // gone.
  const auto http = request->httpRequest();
  ASSERT_TRUE(http);
  EXPECT_TRUE(http->isLoading());
  request.reset();
  crashtest::runMainLoopUntil([&] { return !http->isLoading(); });
  EXPECT_FALSE(delegate->done());
  // Releasing the request does not cancel the transfer: the post still reaches the service, and
  // only the delegate calls are dropped.
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(TransportFixture, ATransportErrorReachesTheDelegate) {
  // Nothing listens on port 1 of this machine: the connection is refused.
  exchange(makeRequest(std::string("http://127.0.0.1:1/x")));
  ASSERT_EQ(delegate->errors.size(), 1u);
  // A failed connection keeps the transport's own domain, while a rejected answer is reported
  // under kVynErrorDomain.
  EXPECT_EQ(delegate->errors[0]->domain(), kVynHttpTransportErrorDomain);
}

}  // namespace
