// The engine log sink: level mapping, line text, reference counting, and lines that the engine itself
// writes arriving at the player core's logger.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPEngineLogSink.h"
#include "outside/vxengine/MZPlayerSDK.h"

namespace {

// Feeds lines to the engine log sink, directly and through the engine's global service, and checks
// what comes out at the default logger. The fixture hangs a capturing delegate on that shared
// logger, and each message it receives becomes one Line. Tests read the lines through a locked
// copy. The sink is reference counted by hand: create() hands the fixture one reference, each test
// has to bring the count back to one, and TearDown releases the last.
struct Line {
  std::string message;
  unsigned level;
  std::string function;
};

class CapturingDelegate : public ZNPLoggerDelegate {
 public:
  void didReceiveLogMessage(ZNPLogger&,
                            const std::string& message,
                            unsigned level,
                            const BKRLayoutLogContext& context) override {
    std::lock_guard lock(mutex);
    lines.push_back({message, level, context.function()});
  }
  std::vector<Line> snapshot() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<Line> lines;
};

class ZNPEngineLogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ZNPLogger::defaultLogger().setDelegate(delegate); }
  void TearDown() override {
    // The default logger outlives the fixture, so the delegate is detached before the next test
    // installs its own.
    ZNPLogger::defaultLogger().setDelegate(nullptr);
    sink->Release();
  }
  std::shared_ptr<CapturingDelegate> delegate = std::make_shared<CapturingDelegate>();
  ZNPEngineLogSink* sink = ZNPEngineLogSink::create();
};

TEST_F(ZNPEngineLogSinkTest, LevelsAndTextOfEachLine) {
  struct Case {
    std::int32_t engineLevel;
    const char32_t* file;
    const char32_t* function;
    unsigned loggerLevel;
    const char* text;
  };
  // Engine levels 2 and 4 become logger levels 3 and 1, and the other values here become 7. Only
  // the part after the last slash is kept, so "/src/video/render" gives "render". A null file
  // leaves nothing before ":42", and a null function leaves two spaces in a row.
  const Case cases[] = {
      {2, U"/src/video/render", U"Present", 3, "[level = 2]render:42 Present late frame"},
      {4, U"/src/a.cpp", U"Open", 1, "[level = 4]a.cpp:42 Open late frame"},
      {1, U"plain.cpp", U"f", 7, "[level = 1]plain.cpp:42 f late frame"},
      {8, U"/x/y.cpp", nullptr, 7, "[level = 8]y.cpp:42  late frame"},
      {0, nullptr, nullptr, 7, "[level = 0]:42  late frame"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(sink->IsDoLog(c.engineLevel));
    sink->DoLog(c.engineLevel, c.file, 42, c.function, U"late frame");
  }
  const auto lines = delegate->snapshot();
  // The loop indexes cases by line number, so a differing count has to end the test here.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].message, cases[i].text);
    EXPECT_EQ(lines[i].level, cases[i].loggerLevel) << cases[i].text;
    // The logger's context names the sink's own method; the engine's function name appears only in
    // the text.
    EXPECT_EQ(lines[i].function, "DoLog");
  }
}

TEST_F(ZNPEngineLogSinkTest, WideTextOutsideTheBasicPlaneSurvives) {
  // Each char32_t holds a whole code point, so U+1F600 must become the four bytes F0 9F 98 80 and
  // U+00E9 the two bytes C3 A9.
  sink->DoLog(1, U"/f/\U0001F600.cpp", 1, U"g", U"\u00e9t\u00e9 \U0001F3B5");
  ASSERT_EQ(delegate->snapshot().size(), 1u);
  EXPECT_EQ(delegate->snapshot()[0].message,
            "[level = 1]\xF0\x9F\x98\x80.cpp:1 g \xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xB5");
}

TEST_F(ZNPEngineLogSinkTest, InterfacesAndReferenceCounting) {
  void* out = nullptr;
  EXPECT_EQ(sink->QueryInterface(MZPlayer::IID_ILogSink, nullptr), MZC::MZ_E_POINTER);
  EXPECT_EQ(sink->QueryInterface(MZPlayer::IID_IVortaPlayer, &out), MZC::MZ_E_NOINTERFACE);
  ASSERT_EQ(sink->QueryInterface(MZC::MAC::IID_IUnknown, &out), MZC::MZ_OK);
  EXPECT_EQ(out, static_cast<MZPlayer::ILogSink*>(sink));
  ASSERT_EQ(sink->QueryInterface(MZPlayer::IID_ILogSink, &out), MZC::MZ_OK);
  // Creation gave one reference and each of the two successful queries added one, so this makes
  // four; the failed queries added none. The three releases leave the one for TearDown.
  EXPECT_EQ(sink->AddRef(), 4u);
  EXPECT_EQ(sink->Release(), 3u);
  EXPECT_EQ(sink->Release(), 2u);
  EXPECT_EQ(sink->Release(), 1u);
}

TEST_F(ZNPEngineLogSinkTest, TheEnginesOwnLinesArriveThroughTheSink) {
  MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, MZPlayer::SDK_USING_MODE_PLAYER);
  auto* service = MZPlayer_GetGlobalService();
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(service->SetLogSink(sink), MZC::MZ_OK);
  ASSERT_EQ(service->OnLogout(), MZC::MZ_OK);
  ASSERT_EQ(service->SetLogSink(nullptr), MZC::MZ_OK);  // the engine gives its reference back
  const auto lines = delegate->snapshot();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 7u);
  // Searching with rfind from position 0 is a prefix test, which leaves the source line number
  // after the colon open.
  EXPECT_EQ(lines[0].message.rfind("[level = 1]GlobalService.cpp:", 0), 0u) << lines[0].message;
  EXPECT_NE(lines[0].message.find(" OnLogout no user is logged in"), std::string::npos) << lines[0].message;
  // A result of 2 proves that only the creation reference was left once the engine had let go of
  // the sink.
  EXPECT_EQ(sink->AddRef(), 2u);
  EXPECT_EQ(sink->Release(), 1u);
}

}  // namespace
