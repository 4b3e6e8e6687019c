// End to end: a forked child installs the reporter through the facade and really crashes; this process then
// starts as the next launch over the same store, finds the stored crash and uploads it to a service on
// 127.0.0.1, which decodes the command-630 packet.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "CrashChild.h"
#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"

// A real null write: the undefined-behaviour checker would stop the child before the signal does.
extern "C" __attribute__((noinline, no_sanitize("undefined"))) void vynReporterTestNullWrite() {
  // A null the optimiser can see makes the call undefined, and an optimised build then drops the call
  // altogether: the pointer itself is volatile, so its value is unknown until run time.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

namespace {

// The fields of one vyn::ExceptionUpload the test looks at.
struct UploadFields : analyticskel::ZweStructBase {
  std::string crashType;
  std::string exceptionType;
  std::string causedBy;
  std::string callStack;
  std::map<std::string, std::string> valueMap;
  void writeTo(analyticskel::ZweOutputStream&) const override {}
  void readFrom(analyticskel::ZweInputStream& is) override {
    is.read(crashType, 0, true);
    is.read(exceptionType, 2, true);
    is.read(causedBy, 3, true);
    is.read(callStack, 6, true);
    is.read(valueMap, 17, true);
  }
};

// The body of command 630: a list (tag 0) of uploads.
std::vector<UploadFields> uploadsIn(const std::vector<std::uint8_t>& body) {
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(body[0], 0x09);  // tag 0, list
  analyticskel::ZweInputStream is(body.data() + 1, body.size() - 1);
  std::int32_t count = 0;
  is.read(count, 0, true);
  std::vector<UploadFields> uploads(static_cast<std::size_t>(count));
  for (auto& upload : uploads) {
    is.read(upload, 0, true);
  }
  return uploads;
}

}  // namespace

TEST(CrashReporterEndToEnd, CrashInChildIsStoredAndUploadedAtTheNextLaunch) {
  // Both launches keep their files in this test process's own temporary data folder.
  const auto end = crashtest::runInChild([] {
    CrashReporter& reporter = CrashReporter::sharedInstance();
    CHILD_CHECK(reporter.installWithAppkey(std::string("  com.example.player  ")));
    CHILD_CHECK(reporter.checkSignalHandler());
    vynReporterTestNullWrite();
  });
  ASSERT_TRUE(end.signaled) << "exit status " << end.exitStatus;
  EXPECT_EQ(end.signal, SIGSEGV);

  crashtest::TestService service;
  VynCrashModule::sharedInstance()->setLocalUrl(service.url());
  CrashReporter& reporter = CrashReporter::sharedInstance();
  ASSERT_TRUE(reporter.installWithAppkey(std::string("com.example.player")));
  EXPECT_TRUE(reporter.isLastCloseByCrash());

  const auto uploads = [&] {
    std::vector<crashtest::DecodedRequest> found;
    for (const auto& posted : service.requests()) {
      auto decoded = crashtest::decodeRequest(posted.bytes, VynSettings::requestCipherKey());
      if (decoded.cmd == 630) {
        found.push_back(std::move(decoded));
      }
    }
    return found;
  };
  const auto handler = VynCrashUploadHandler::sharedInstance();
  crashtest::runMainLoopUntil([&] { return !uploads().empty() && !handler->isUploading(); });

  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].productId, "com.example.player");
  const auto records = uploadsIn(sent[0].body);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].crashType, "100");
  EXPECT_EQ(records[0].exceptionType, "SIGSEGV");
  EXPECT_EQ(records[0].causedBy, "SEGV_MAPERR");
  EXPECT_NE(records[0].callStack.find("vynReporterTestNullWrite"), std::string::npos) << records[0].callStack;
  EXPECT_EQ(records[0].valueMap.at("A23"), VynModelBase::getDefualtAnaModel()->appVersion());
  // A reply with result 0 removes the sent record.
  EXPECT_FALSE(VynFilePersistHandler::sharedInstance()->hasCrash());
  reporter.uninstall();
}
