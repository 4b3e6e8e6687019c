// The HTTP service layer against a server on 127.0.0.1: per-request header fields, time-outs, cookies and
// serialization hooks; where completions run; the body encodings; multipart uploads; downloads; and the
// failures the layer reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/Network/CGIService/MZRHttpSessionManagerURLSession.h"
#include "KVPEngine/Network/CGIService/MZRHttpTransferLoop.h"
#include "KVPEngine/Network/CGIService/MZRHttpUploadDataFormatter.h"
#include "KVPEngine/Network/CGIService/MZRJSONSerialization.h"
#include "KVPEngine/Network/CGIService/MZRKivoLiveService.h"
#include "KVPEngine/Network/CGIService/MZRServiceHttpRequest.h"
#include "KVPEngine/tests/NetworkTestServer.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/ConnectionProbe.h"
#include "tests/support/TempDir.h"

namespace {

using networktest::runMainLoopUntil;
using networktest::TestServer;

// What one completion delivered and where its handle ran. The fields keep their defaults until the
// handle runs, so a null error means success only once delivered is true.
struct Outcome {
  bool delivered = false;
  pal::Value responseObject;
  pal::Ref<pal::Error> error;
  bool onMainThread = false;
  std::string queueLabel;
};

// A completion block that passes the outcome through unchanged and records where its handle ran.
MZRServiceHttpRequest::CompletionBlock recordInto(Outcome& outcome) {
  // Completion has two stages: this block receives the raw result and returns a response that
  // carries the object, the handle and the error, and the handle is then run with them. Both
  // stages hold outcome by reference, so it must outlive the request's completion.
  return [&outcome](const pal::Ref<MZRServiceHttpRequest>&, const pal::Value& responseObject,
                    const pal::Ref<pal::Error>& error) {
    return MZRServiceHttpResponse::initWithResponseObject(
        responseObject,
        [&outcome](const pal::Value& object, const pal::Ref<pal::Error>& handleError) {
          outcome.responseObject = object;
          outcome.error = handleError;
          outcome.onMainThread = pal::RunLoop::isMainThread();
          // There may be no current queue, in which case the label stays empty.
          auto queue = pal::DispatchQueue::current();
          outcome.queueLabel = queue ? queue->label() : "";
          // Set last, because the waiting loop polls this flag and reads the other fields as soon
          // as it is true.
          outcome.delivered = true;
        },
        error);
  };
}

// Sends on the ordinary path and waits (bounded) for the completion on the main queue.
Outcome sendAndWait(const pal::Ref<MZRServiceHttpRequest>& request,
                    MZRServiceHttpRequest::SerializationBlock hook = nullptr) {
  Outcome outcome;
  // The flag polled below is a plain bool, which works because the handle runs on the main queue
  // that this same wait is driving. A request whose completion is moved off the main thread needs
  // a promise instead.
  request->sendRequestWithSerializationBlock(std::move(hook), nullptr, recordInto(outcome));
  EXPECT_TRUE(runMainLoopUntil([&] { return outcome.delivered; })) << request->urlString();
  return outcome;
}

// A value that does not hold bytes gives an empty string, the same as an empty body, so compare
// with non-empty text to prove that a body arrived.
std::string bodyText(const pal::Value& value) {
  const pal::Bytes* bytes = value.asBytes();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The framework builds a new fixture for each test, so routes and recorded requests start afresh.
// The client's default session manager is shared across requests, which is what the tests for
// leftover settings rely on.
class NetworkHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/echo", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("hello", "text/plain");
    });
    // Sends the request body back unchanged, so a POST can be checked from either the recorded
    // request or the response.
    server_.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "text/plain");
    });
  }
  TestServer server_;
};

TEST_F(NetworkHttpTest, HeaderFieldsApplyToTheirOwnRequestOnly) {
  auto withHead =
      MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, MZRHttpSessionManager::kMethodGET);
  // One field is new and the other replaces a value the session already supplies, since the two
  // have to be undone differently: X-Trace must disappear afterwards and User-Agent must return to
  // its former value.
  withHead->setHead(std::map<std::string, std::string>{{"X-Trace", "a1"}, {"User-Agent", "custom-agent"}});
  Outcome first = sendAndWait(withHead);
  ASSERT_FALSE(first.error);
  EXPECT_EQ(server_.lastRequest().header("X-Trace"), "a1");
  EXPECT_EQ(server_.lastRequest().header("User-Agent"), "custom-agent");

  // Sets no fields of its own, so anything left over from the first request would show up here.
  Outcome second = sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0));
  ASSERT_FALSE(second.error);
  EXPECT_FALSE(server_.lastRequest().hasHeader("X-Trace"));
  // A field the request replaced is back to the session's own value for the next request.
  EXPECT_THAT(server_.lastRequest().header("User-Agent"), ::testing::HasSubstr("(Linux)"));
  EXPECT_EQ(bodyText(second.responseObject), "hello");
}

TEST_F(NetworkHttpTest, EachRequestUsesItsOwnTimeOut) {
  auto impatient = MZRServiceHttpRequest::initWithURL(server_.url("/stall?ms=4000"), 1, 0);
  // The server stalls for 4000 ms and the limit is 1 second, so the time-out comes well before the
  // answer.
  impatient->setTimeOut(1);
  Outcome timedOut = sendAndWait(impatient);
  ASSERT_TRUE(timedOut.error);
  EXPECT_EQ(timedOut.error->domain(), MZRURLErrorDomain);
  EXPECT_EQ(timedOut.error->code(), MZRURLErrorTimedOut);

  // The cast is unchecked and relies on the default manager being the URL session kind.
  auto session =
      std::static_pointer_cast<MZRHttpSessionManagerURLSession>(MZRHttpSessionManager::defaultManager());
  // The request's limit of 1 second must not have stuck to the shared serializer, which still
  // holds 15.
  EXPECT_EQ(session->sessionManager(0)->requestSerializer()->timeoutInterval(), 15.0);

  // The same kind of request with a longer time-out outlasts a stall longer than the first one's.
  auto patient = MZRServiceHttpRequest::initWithURL(server_.url("/stall?ms=1500"), 1, 0);
  // A stall of 1.5 seconds fits within 6 but not within the earlier limit of 1, so a limit carried
  // over from the first request would make this one fail.
  patient->setTimeOut(6);
  Outcome answered = sendAndWait(patient);
  EXPECT_FALSE(answered.error);
  EXPECT_EQ(bodyText(answered.responseObject), "late");
}

TEST_F(NetworkHttpTest, SerializationHookRewritesOnlyItsOwnRequest) {
  auto hooked =
      MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, MZRHttpSessionManager::kMethodPOST);
  hooked->setParameter(pal::Dictionary{{"name", "a b&c"}});
  std::string bodySeenByHook;
  // The hook runs after the parameters have been encoded into the body and before the request is
  // sent. It gets the request by reference, so what it assigns is what goes out.
  Outcome first = sendAndWait(hooked, [&](MZRURLRequest& request) {
    bodySeenByHook.assign(request.HTTPBody.begin(), request.HTTPBody.end());
    std::string replaced = "HOOKED";
    request.HTTPBody.assign(replaced.begin(), replaced.end());
  });
  ASSERT_FALSE(first.error);
  // In a form body the space becomes %20 rather than a plus sign, and the ampersand inside the
  // value becomes %26 so that it does not start a new pair.
  EXPECT_EQ(bodySeenByHook, "name=a%20b%26c");
  EXPECT_EQ(server_.lastRequest().body, "HOOKED");

  auto plain =
      MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, MZRHttpSessionManager::kMethodPOST);
  plain->setParameter(pal::Dictionary{{"name", "x"}});
  // Sent without a hook, so the encoded parameters must arrive as they are; a hook remembered from
  // the first request would send HOOKED again.
  Outcome second = sendAndWait(plain);
  ASSERT_FALSE(second.error);
  EXPECT_EQ(server_.lastRequest().body, "name=x");
  // No parameter type was set, so this also shows that form encoding is the default.
  EXPECT_EQ(server_.lastRequest().header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(NetworkHttpTest, CompletionRunsOnTheMainQueueByDefault) {
  Outcome outcome = sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0));
  EXPECT_TRUE(outcome.onMainThread);
}

TEST_F(NetworkHttpTest, CompletionRunsOnTheClientQueueWhenNotAskedForTheMainThread) {
  auto request = MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0);
  request->setCompletionOnMainThread(false);
  // The handle runs on another thread here, so its findings cross over in a promise rather than in
  // an Outcome.
  std::promise<std::pair<bool, std::string>> where;
  request->sendRequestWithCompletionHandle([&](const auto&, const pal::Value& object, const auto& error) {
    return MZRServiceHttpResponse::initWithResponseObject(
        object,
        [&](const pal::Value&, const pal::Ref<pal::Error>&) {
          auto queue = pal::DispatchQueue::current();
          where.set_value({pal::RunLoop::isMainThread(), queue ? queue->label() : ""});
        },
        error);
  });
  auto future = where.get_future();
  // This blocks the main thread without running its loop. A completion wrongly sent to the main
  // queue could therefore not run and would show up as a time-out.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto [onMain, label] = future.get();
  EXPECT_FALSE(onMain);
  EXPECT_EQ(label, kMZRHttpCompletionQueueLabel);
}

TEST_F(NetworkHttpTest, ParametersAreEncodedAsTheRequestAsks) {
  server_.server().Post("/typed", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
  });
  // Mixes a number, a string and a nested array, so an encoding that turned numbers into text or
  // flattened the list would not compare equal after parsing.
  const pal::Dictionary parameters{{"n", 5}, {"s", "text"}, {"list", pal::Array{1, "two"}}};

  auto json = MZRServiceHttpRequest::initWithURL(server_.url("/typed"), 1, 1);
  json->setParameter(parameters);
  json->setParameterType(MZRHttpSessionManager::kContentTypeJSON);
  ASSERT_FALSE(sendAndWait(json).error);
  EXPECT_EQ(server_.lastRequest().header("Content-Type"), "application/json");
  // The body is parsed back and compared as a value, so key order and spacing in the text do not
  // matter.
  auto parsedJSON = MZRJSONSerialization::JSONObjectWithText(server_.lastRequest().body, nullptr);
  ASSERT_TRUE(parsedJSON);
  EXPECT_EQ(*parsedJSON, pal::Value(parameters));

  auto plist = MZRServiceHttpRequest::initWithURL(server_.url("/typed"), 1, 1);
  plist->setParameter(parameters);
  // The same dictionary goes through the property list encoding and must come back equal to the
  // original as well.
  plist->setParameterType(MZRHttpSessionManager::kContentTypePropertyList);
  ASSERT_FALSE(sendAndWait(plist).error);
  EXPECT_EQ(server_.lastRequest().header("Content-Type"), "application/x-plist");
  const std::string body = server_.lastRequest().body;
  auto parsedPlist = pal::PropertyList::read(pal::Bytes(body.begin(), body.end()));
  ASSERT_TRUE(parsedPlist);
  EXPECT_EQ(*parsedPlist, pal::Value(parameters));

  // A GET carries its parameters in the query, whatever the content type.
  auto get = MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0);
  get->setParameter(pal::Dictionary{{"q", "a&b"}});
  get->setParameterType(MZRHttpSessionManager::kContentTypeJSON);
  ASSERT_FALSE(sendAndWait(get).error);
  // The server decodes the query, so getting the whole value back proves the ampersand was
  // escaped. Left as it is, it would have split into q=a and a separate b.
  EXPECT_EQ(server_.lastRequest().params.find("q")->second, "a&b");
}

TEST(NetworkFormEncodingTest, PairsAreSortedNestedAndEscaped) {
  const pal::Dictionary parameters{{"b", "x&y=z+1"},
                                   {"a", "\xC3\xA9"},
                                   {"n", 5},
                                   {"list", pal::Array{1, 2}},
                                   {"d", pal::Dictionary{{"k", "v"}}},
                                   {"t", true},
                                   {"path", "/a?b"}};
  // Pairs are sorted by key, whatever order they were given in. The list repeats its key with
  // brackets for each element, the nested dictionary puts its key inside the brackets, and true
  // becomes 1. Brackets, ampersand, equals and plus are escaped, and the two bytes of the accented
  // letter become %C3%A9, while the slash and question mark in the path value stay as they are.
  EXPECT_EQ(MZRHttpRequestSerializer::queryStringFromParameters(parameters),
            "a=%C3%A9&b=x%26y%3Dz%2B1&d%5Bk%5D=v&list%5B%5D=1&list%5B%5D=2&n=5&path=/a?b&t=1");
  // A null value gives an empty string rather than an error.
  EXPECT_EQ(MZRHttpRequestSerializer::queryStringFromParameters(pal::Value()), "");
}

TEST_F(NetworkHttpTest, CookiesAreKeptOnlyWhenTheRequestAllowsThem) {
  server_.server().Get("/set-cookie", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=abc; Path=/");
    response.set_content("set", "text/plain");
  });
  // The first response stores the cookie in the session, and the next request must send it back
  // without being told to.
  ASSERT_FALSE(sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/set-cookie"), 1, 0)).error);

  ASSERT_FALSE(sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0)).error);
  EXPECT_THAT(server_.lastRequest().header("Cookie"), ::testing::HasSubstr("session=abc"));

  auto withoutCookies = MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, 0);
  // The cookie is still stored at this point, so its absence below comes from this setting alone.
  withoutCookies->setShouldHandleCookies(false);
  ASSERT_FALSE(sendAndWait(withoutCookies).error);
  EXPECT_FALSE(server_.lastRequest().hasHeader("Cookie"));
}

TEST_F(NetworkHttpTest, MethodsOtherThanGetAndPostCompleteAtOnceWithAnError) {
  // Covers a plain number, the upload constant and a negative value. Uploads go through the form
  // data call instead, so that constant is refused on this path too.
  for (std::int64_t method : {std::int64_t{2}, MZRHttpSessionManager::kMethodUpload, std::int64_t{-1}}) {
    SCOPED_TRACE(method);
    // The server's count is taken before sending and must not change, which shows that the method
    // is refused before anything goes out.
    const auto before = server_.requests().size();
    Outcome outcome = sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1, method));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), MZRURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), MZRURLErrorUnsupportedURL);
    EXPECT_EQ(server_.requests().size(), before);
  }
}

TEST_F(NetworkHttpTest, MappedPathTurnsTransportFailuresIntoServiceErrors) {
  server_.server().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("broken", "text/plain");
  });
  struct Case {
    std::string url;
    std::int64_t detail;
  };
  // A second server is started only to obtain a port and is then stopped, so that nothing listens
  // there. Its URL has to be taken before the stop.
  TestServer closed;
  const std::string closedURL = closed.url("/echo");
  closed.stop();
  // One failure comes with an HTTP answer, status 500, and the other has no connection at all.
  // Both must give the same service error code and differ only in the detail code.
  for (const Case& c : {Case{server_.url("/fail"), MZRURLErrorBadServerResponse},
                        Case{closedURL, MZRURLErrorCannotConnectToHost}}) {
    SCOPED_TRACE(c.url);
    auto request = MZRServiceHttpRequest::initWithURL(c.url, 1017, 0);
    Outcome outcome;
    // Shared ownership keeps the flag alive for the block posted to the main queue, whichever of
    // the block and this loop finishes last.
    auto done = std::make_shared<std::atomic<bool>>(false);
    MZRKivoLiveService::defaultService()->sendHttpRequest(
        request, nullptr, [&outcome, done](const pal::Value& object, const pal::Ref<pal::Error>& error) {
          outcome.responseObject = object;
          outcome.error = error;
          // The flag is set by way of the main queue after outcome has been filled in. That gives
          // the main loop something to run and orders the writes before the reads below, whichever
          // thread this completion runs on.
          pal::DispatchQueue::main()->async([done] { *done = true; });
        });
    ASSERT_TRUE(runMainLoopUntil([&] { return done->load(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), MZRCgiServiceErrorDomain);
    EXPECT_EQ(outcome.error->code(), MZRCgiServiceError::kTransportFailed);
    // The number given when the request was created comes back as the module of the error.
    EXPECT_EQ(MZRCgiServiceError::module(*outcome.error), 1017);
    EXPECT_EQ(MZRCgiServiceError::detailCode(*outcome.error), c.detail);
    // The original transport error is kept in the user info under "error", so the mapping loses no
    // detail.
    auto transport = pal::Value(outcome.error->userInfo())["error"].asObject<pal::Error>();
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->domain(), MZRURLErrorDomain);
  }
}

TEST_F(NetworkHttpTest, FailureLineIsWrittenEvenWithoutRequestLogging) {
  server_.server().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("missing\nINJECTED", "text/plain");
  });
  // The capture has to exist before the request is sent, or the lines would be missed.
  networktest::LogCapture capture;
  auto quiet = MZRServiceHttpRequest::initWithURL(server_.url("/fail"), 1020, 0);
  // Turns off the request and response lines but not the failure line, which is checked separately
  // below.
  quiet->setShouldLog(false);
  ASSERT_TRUE(sendAndWait(quiet).error);
  const std::string log = capture.text();
  // The 404 is logged as the transport error code -1011, printed with a decimal, and the bracketed
  // number is the one the request was created with.
  EXPECT_THAT(log, ::testing::HasSubstr("HttpRequest[1020] ErrorCode:-1011.0"));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("HttpRequest[1020] Request")));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("HttpRequest[1020] Response")));

  networktest::LogCapture loud;
  // Request logging is left at its default here, so both lines are expected.
  ASSERT_FALSE(sendAndWait(MZRServiceHttpRequest::initWithURL(server_.url("/echo"), 1021, 0)).error);
  EXPECT_THAT(loud.text(), ::testing::HasSubstr("HttpRequest[1021] Request"));
  EXPECT_THAT(loud.text(), ::testing::HasSubstr("HttpRequest[1021] Response"));
}

TEST_F(NetworkHttpTest, MultipartUploadArrivesWhole) {
  server_.server().Post("/upload", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("stored", "text/plain");
  });
  testsupport::TempDir folder("upload");
  const auto filePath = folder.path() / "notes.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the upload reads it.
  std::ofstream(filePath) << "file on disk\n";
  pal::Bytes binary(70000);
  for (std::size_t i = 0; i < binary.size(); ++i) {
    // Only the low byte is kept, so i = 37 gives 259 and is stored as 3. Since 7 and 256 have no
    // common factor, every byte value occurs, including zero, carriage return and line feed, which
    // a body handled as text could damage.
    binary[i] = static_cast<std::uint8_t>(i * 7);
  }
  auto stream = std::make_shared<std::istringstream>(std::string("streamed bytes"));

  auto request = MZRServiceHttpRequest::initWithURL(server_.url("/upload"), 1);
  request->setParameter(pal::Dictionary{{"user", "me"}});
  Outcome outcome;
  bool fileAdded = false;
  // The block fills in the form and the request then sends it together with the parameters.
  // Because the block and the recorder hold locals by reference, the wait below must succeed
  // before they are used.
  request->sendRequestWithFormDataBlock(
      [&](MZRHttpUploadeDataSource& form) {
        pal::Ref<pal::Error> error;
        // Only a path and a field name are passed. The file name and content type checked below
        // are worked out from the path: notes.txt and text/plain.
        fileAdded = form.appendPartWithFileURL(filePath.string(), "file", &error);
        form.appendPartWithFileData(binary, "blob", "blob.bin", "application/octet-stream");
        form.appendPartWithFormData(pal::Bytes{'4', '2'}, "answer");
        // A stream does not tell its size, so the length is passed in: "streamed bytes" is 14
        // characters.
        form.appendPartWithInputStream(stream, "stream", "s.txt", 14, "text/plain");
      },
      nullptr, recordInto(outcome));
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome.delivered; }));
  ASSERT_FALSE(outcome.error);
  EXPECT_TRUE(fileAdded);
  EXPECT_EQ(bodyText(outcome.responseObject), "stored");

  const auto files = server_.lastRequest().files;
  auto part = [&](const std::string& name) {
    auto found = files.find(name);
    // A missing part gives an empty one, so the comparisons below fail with a readable message
    // instead of reading past the end of the map.
    return found != files.end() ? found->second : httplib::MultipartFormData{};
  };
  // An ordinary parameter travels as a part of its own beside the files.
  EXPECT_EQ(part("user").content, "me");
  EXPECT_EQ(part("file").content, "file on disk\n");
  EXPECT_EQ(part("file").filename, "notes.txt");
  EXPECT_EQ(part("file").content_type, "text/plain");
  EXPECT_EQ(part("blob").content, std::string(binary.begin(), binary.end()));
  EXPECT_EQ(part("blob").filename, "blob.bin");
  EXPECT_EQ(part("answer").content, "42");
  EXPECT_EQ(part("stream").content, "streamed bytes");
  EXPECT_EQ(part("stream").filename, "s.txt");
}

TEST(NetworkUploadFormatterTest, WithoutABodyNothingIsAdded) {
  auto body = std::make_shared<MZRMultipartFormData>();
  auto formatter = MZRHttpUploadDataFormatter::formattterWithFormData(body);
  pal::Ref<pal::Error> error;
  // A file that cannot be read gives false and fills in the error, and it must not leave a
  // half-made part behind.
  EXPECT_FALSE(formatter->appendPartWithFileURL("/nonexistent/file", "f", &error));
  ASSERT_TRUE(error);
  formatter->appendPartWithFormData(pal::Bytes{'x'}, "x");
  // Only the "x" part is counted, which confirms that the failed file added nothing.
  EXPECT_EQ(body->parts().size(), 1u);

  // The formatter does not keep the body alive: once the last owner lets go, formData() is empty
  // and later appends have nowhere to go.
  body.reset();
  EXPECT_FALSE(formatter->formData());
  // The error argument may be null, in which case the return value alone reports the failure.
  EXPECT_FALSE(formatter->appendPartWithFileURL("/etc/hostname", "f", nullptr));
  formatter->appendPartWithFormData(pal::Bytes{'y'}, "y");  // does nothing, and does not crash
}

TEST_F(NetworkHttpTest, DownloadWritesTheBodyToTheDestination) {
  testsupport::TempDir folder("download");
  const auto destination = folder.path() / "got.txt";
  std::promise<std::pair<std::optional<std::filesystem::path>, pal::Ref<pal::Error>>> result;
  // The first callback picks where the file is to go, and the second reports where it ended up or
  // what went wrong.
  auto task = MZRHttpSessionManager::defaultManager()->downloadRequestWith(
      server_.url("/echo"), std::nullopt, pal::Value(), nullptr,
      [&](const std::filesystem::path&) { return destination; },
      [&](const std::optional<std::filesystem::path>& file, const pal::Ref<pal::Error>& error) {
        result.set_value({file, error});
      });
  ASSERT_TRUE(task);
  auto future = result.get_future();
  // The main loop is not running during this wait, so the test also depends on the download
  // completing without the main queue.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto [file, error] = future.get();
  ASSERT_FALSE(error);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, destination);
  std::ifstream in(destination);
  // Stream buffer iterators read the raw characters, so whitespace is compared as well.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

TEST(NetworkTransferLoopTest, AnHttpsRequestNeverFollowsARedirectToHttp) {
  struct Case {
    const char* url;
    const char* protocols;
  };
  // No connection is made; only the choice of protocols is checked. An https address, in upper or
  // lower case, allows https alone, while any other scheme, even ftp, gets both.
  for (const auto& c : std::vector<Case>{{"https://example.test/a", "https"},
                                         {"HTTPS://example.test/a", "https"},
                                         {"http://example.test/a", "http,https"},
                                         {"ftp://example.test/a", "http,https"}}) {
    EXPECT_STREQ(MZRHttpTransferLoop::redirectProtocolsFor(c.url), c.protocols) << c.url;
  }
}

// Runs one transfer through the shared loop and waits (bounded) for its outcome.
MZRHttpTransferResult runAndWait(MZRHttpTransfer transfer) {
  // Copied first because the transfer is moved away below, and the failure message still needs the
  // address.
  const std::string url = transfer.request.URL;
  std::promise<MZRHttpTransferResult> done;
  auto future = done.get_future();
  // The result is moved into the promise, so the body is not copied on its way to the waiting
  // thread.
  transfer.completion = [&done](MZRHttpTransferResult result) { done.set_value(std::move(result)); };
  MZRHttpTransferLoop::shared().start(std::move(transfer));
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << url;
  // get() blocks until a result is there, so the promise, which the completion holds by reference,
  // stays alive until the completion has used it.
  return future.get();
}

MZRHttpTransferResult transferAndWait(const std::string& url) {
  MZRHttpTransfer transfer;
  transfer.request.URL = url;
  // Shorter than the 10 seconds runAndWait allows, so a stalled transfer reports its own time-out
  // first.
  transfer.request.timeoutInterval = 5;
  return runAndWait(std::move(transfer));
}

TEST(NetworkTransportSecurityTest, PlainHttpOffThisMachineIsRefusedWithoutAConnectionAndLogged) {
  testsupport::ConnectionProbe probe;
  // Shows first that the address really does lead to the probe. Without this, a count of zero
  // connections could simply mean that the address was unreachable.
  ASSERT_TRUE(probe.offAddressReachesProbe());
  networktest::LogCapture capture;
  const MZRHttpTransferResult result = transferAndWait(probe.offAddress("/fzkcollect?guid=secret-id"));
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain(), MZRURLErrorDomain);
  EXPECT_EQ(result.error->code(), MZRURLErrorAppTransportSecurityRequiresSecureConnection);
  // The refusal has to come before any connection is opened, not after one has failed.
  EXPECT_EQ(probe.takeConnections(), 0);
  const std::string log = capture.text();
  EXPECT_THAT(log, ::testing::HasSubstr("HttpRequest plain http to 0.0.0.0 is refused"));
  // The log names the address and path so the refused call can be found, but the query, which may
  // carry identifiers, must stay out of it.
  EXPECT_THAT(log, ::testing::HasSubstr(probe.offAddress("/fzkcollect")));
  EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("secret-id")));
}

TEST_F(NetworkHttpTest, ARedirectToPlainHttpOffThisMachineIsRefusedAndLogged) {
  testsupport::ConnectionProbe probe;
  ASSERT_TRUE(probe.offAddressReachesProbe());
  server_.server().Get("/away", [&](const httplib::Request&, httplib::Response& response) {
    // The first hop is to the loopback server, which plain http may reach; only the target of the
    // redirect is off limits. The check must therefore be made again for each hop and not just for
    // the address given at the start.
    response.set_redirect(probe.offAddress("/elsewhere"));
  });
  networktest::LogCapture capture;
  const MZRHttpTransferResult result = transferAndWait(server_.url("/away"));
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code(), MZRURLErrorAppTransportSecurityRequiresSecureConnection);
  EXPECT_EQ(probe.takeConnections(), 0);
  // The wording differs from the refusal of a first address: here it is the connection that is
  // refused, in the middle of a transfer.
  EXPECT_THAT(capture.text(),
              ::testing::HasSubstr("HttpRequest plain http connection to 0.0.0.0 is refused"));
  // The loopback server itself was asked, over plain http.
  EXPECT_EQ(server_.lastRequest().path, "/away");
}

TEST_F(NetworkHttpTest, RedirectsAreFollowedAndBodiesPastTheLimitFailTheRequest) {
  const std::string big(5000, 'x');
  server_.server().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(big, "text/plain");
  });
  // Without a length announced, the limit is found while the body arrives.
  server_.server().Get("/big-chunked", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      // Sends at most 1000 bytes per call. Offsets 0 to 4000 give five pieces, and the call at
      // offset 5000 ends the body. Returning true keeps the transfer going.
      if (offset < big.size()) {
        sink.write(big.data() + offset, std::min<size_t>(1000, big.size() - offset));
      } else {
        sink.done();
      }
      return true;
    });
  });
  server_.server().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server_.url("/big"));
  });
  auto fetch = [](const std::string& url, std::optional<std::uint64_t> limit) {
    MZRHttpTransfer transfer;
    transfer.request.URL = url;
    // An empty limit means the body may be of any size.
    transfer.request.maxResponseBytes = limit;
    return runAndWait(std::move(transfer));
  };
  struct Case {
    const char* path;
    std::optional<std::uint64_t> limit;
    bool fits;
  };
  // The limit is inclusive: the body of 5000 bytes fails at 4999 and passes at 5000. In the
  // chunked case the first 1000 bytes just fit and the rest goes over. Through the redirect, the
  // limit applies to the body finally fetched.
  for (const auto& c : std::vector<Case>{{"/big", 4999, false},
                                         {"/big-chunked", 1000, false},
                                         {"/moved", 1000, false},
                                         {"/big", 5000, true},
                                         {"/big-chunked", std::nullopt, true},
                                         {"/moved", std::nullopt, true}}) {
    MZRHttpTransferResult result = fetch(server_.url(c.path), c.limit);
    if (c.fits) {
      // The streamed message is evaluated only when the check fails, so the null error of a
      // successful transfer is not dereferenced.
      EXPECT_FALSE(result.error) << c.path << ": " << result.error->description();
      EXPECT_EQ(std::string(result.body.begin(), result.body.end()), big) << c.path;
    } else {
      ASSERT_TRUE(result.error) << c.path;
      EXPECT_EQ(result.error->domain(), MZRURLErrorDomain) << c.path;
      EXPECT_EQ(result.error->code(), MZRURLErrorDataLengthExceedsMaximum) << c.path;
      // The part that arrived before the limit was passed is dropped, so a caller cannot take a
      // cut-off body for a whole one.
      EXPECT_TRUE(result.body.empty()) << c.path;
    }
  }
}

TEST(NetworkSessionManagerTest, BaseManagerAnswersNothingAndUnknownTypesUseTheFormSession) {
  auto base = std::make_shared<MZRHttpSessionManager>();
  // The base class starts no request and returns no task; the real work is left to the session
  // manager derived from it.
  EXPECT_FALSE(base->requestMethod(0, "http://127.0.0.1:1/", std::nullopt, pal::Value(), 0, nullptr, nullptr,
                                   nullptr, nullptr));
  auto session =
      std::static_pointer_cast<MZRHttpSessionManagerURLSession>(MZRHttpSessionManager::defaultManager());
  EXPECT_TRUE(session->bHTTPShouldHandleCookies());
  // 7 is not a known content type and falls back to the session for type 0, the form encoding,
  // instead of giving null.
  EXPECT_EQ(session->sessionManager(7), session->sessionManager(0));
  EXPECT_EQ(session->sessionManager(1)->requestSerializer()->encoding(),
            MZRHttpRequestSerializer::Encoding::JSON);
  EXPECT_EQ(session->sessionManager(2)->requestSerializer()->encoding(),
            MZRHttpRequestSerializer::Encoding::PropertyList);
  // An unsupported method yields no task at this level. The service request turns the same
  // situation into an error passed to its completion.
  EXPECT_FALSE(session->requestMethod(3, "http://127.0.0.1:1/", std::nullopt, pal::Value(), 0, nullptr,
                                      nullptr, nullptr, nullptr));
}

}  // namespace
