// Records, ids, open URLs, GUID text, event names and the wait functions of the engine.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "outside/vxengine/MZPlayerSDK.h"
#include "outside/vxengine/VXCommon.h"
#include "outside/vxengine/engine/EngineOpenURL.h"
#include "pal/foundation/StringUtils.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

// The record crosses the interface by its byte layout.
static_assert(sizeof(Media_Info) == 10568);
// Four video records of 528 bytes take 2112 bytes, and the 4-byte count after them puts the audio
// records at 2116.
static_assert(offsetof(Media_Info, videoInfos) == 0);
static_assert(offsetof(Media_Info, videoCount) == 4 * 528);
static_assert(offsetof(Media_Info, audioInfos) == 2116);
// The sixteen audio records end at 2116 + 8448 = 10564; the 4-byte count there closes the record
// at 10568.
static_assert(offsetof(Media_Info, audioCount) == 2116 + 16 * 528);
// 128 * 4 = 512 bytes come before the bitrate, which leaves 16 for it and what follows. In the
// audio record, bits starts at 524 and so takes the last four bytes.
static_assert(sizeof(VIDEO_INFO) == 528 && offsetof(VIDEO_INFO, bitrate) == 128 * 4);
static_assert(sizeof(AUDIO_INFO) == 528 && offsetof(AUDIO_INFO, bits) == 524);
static_assert(sizeof(StatusChangedValue) == 8 && sizeof(ProgressValue) == 8);
// The 8 bytes from offset 32 to the end of the record belong to the buffered position; the image
// in CaptureValue sits the same way.
static_assert(sizeof(DownloadInfoValue) == 40 && offsetof(DownloadInfoValue, bufferedPosition) == 32);
static_assert(sizeof(CaptureValue) == 40 && offsetof(CaptureValue, image) == 32);
static_assert(offsetof(CAPTURE_HEADER, bitCount) == 26);

// A text that fails to parse marks the test as failed and prints the text, but the test goes on,
// so one run shows every mismatch.
MZC::GUID parse(const char32_t* text) {
  MZC::GUID g{};
  EXPECT_EQ(UUIDFromString(text, &g), MZC::MZ_OK) << pal::utf8FromUtf32(text);
  return g;
}

// Ties each id constant to its written form, so a mistyped byte on either side shows up. The texts
// also cover what the parser must accept: with and without braces, and hex digits in either case,
// as in "400b".
TEST(EngineBasicsTest, OptionAndInterfaceIdsMatchTheirTexts) {
  EXPECT_EQ(parse(U"685D7867-DD4D-4A7F-8E75-5731565330B9"), MEDIAINFO_OPTION_GET_INFO_FAST);
  EXPECT_EQ(parse(U"0395D1F7-12FC-44A0-A405-2673A83E5FBF"), MEDIAINFO_OPTION_BOOL_CAPTURE_FAST);
  EXPECT_EQ(parse(U"092CD0AE-62A1-4678-99BF-C76E7F16FA5A"), MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS);
  EXPECT_EQ(parse(U"2F54F4E8-D6AC-4F47-BE5B-EC7A05E886C1"), MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH);
  EXPECT_EQ(parse(U"7C2FD331-DACD-4E52-B8D4-326DC3684FA7"), MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT);
  EXPECT_EQ(parse(U"{1DF0BA24-0B66-400b-821C-B80140214A66}"), IID_IAsyncCallback);
  EXPECT_EQ(parse(U"{00000000-0000-0000-C000-000000000046}"), MZC::MAC::IID_IUnknown);
}

// Each text breaks one rule: nothing at all, empty braces, a digit too few, a missing hyphen with
// the length made up by an X, a G among the hex digits, an unclosed brace, and a plus in place of
// a hyphen. Null pointers get their own code, whether for the text or for the result.
TEST(EngineBasicsTest, MalformedGuidTextIsRefused) {
  MZC::GUID g{};
  for (const char32_t* bad :
       {U"", U"{}", U"685D7867-DD4D-4A7F-8E75-5731565330B", U"685D7867DD4D-4A7F-8E75-5731565330B9X",
        U"685D7867-DD4D-4A7F-8E75-5731565330BG", U"{685D7867-DD4D-4A7F-8E75-5731565330B9",
        U"685D7867+DD4D-4A7F-8E75-5731565330B9"}) {
    EXPECT_EQ(UUIDFromString(bad, &g), MZC::MZ_E_INVALIDARG) << pal::utf8FromUtf32(bad);
  }
  EXPECT_EQ(UUIDFromString(nullptr, &g), MZC::MZ_E_POINTER);
  EXPECT_EQ(UUIDFromString(U"685D7867-DD4D-4A7F-8E75-5731565330B9", nullptr), MZC::MZ_E_POINTER);
}

// The first start of the engine in a process; answers what went wrong, or nothing.
std::string firstStartFaults() {
  // Faults are gathered as text because this runs in a child process, where a failed EXPECT would
  // not reach the parent's results. The order matters: the refused start comes first, and the
  // missing service after it shows that the refusal left nothing started.
  std::string faults;
  if (MZPlayer_InitializeSDK(U"not a guid", 200, SDK_USING_MODE_PLAYER) != MZC::MZ_E_INVALIDARG)
    faults += "a malformed GUID was not refused; ";
  if (MZPlayer_GetGlobalService() != nullptr)
    faults += "a service before the start; ";
  if (MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, SDK_USING_MODE_PLAYER) !=
      MZC::MZ_OK)
    faults += "the first start did not answer MZ_OK; ";
  if (MZPlayer_GetGlobalService() == nullptr)
    faults += "no service after the start; ";
  return faults;
}

TEST(EngineBasicsTest, StartingTheEngine) {
  // The engine starts once per process, so the first start is checked in a fresh process, whatever this
  // one ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the threadsafe style the child runs the test binary anew up to this statement, so nothing
  // above it in this test may start the engine. The child must exit with 0 and print "started"; on
  // a fault its text is printed instead. _Exit leaves at once, without running exit handlers or
  // static destructors.
  EXPECT_EXIT(
      {
        const std::string faults = firstStartFaults();
        std::fputs(faults.empty() ? "started\n" : faults.c_str(), stderr);
        std::_Exit(faults.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "started");

  // The result is not checked, as an earlier test in this process may have started the engine
  // already. After this line it is running either way, so the next start must answer MZ_FALSE.
  MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, SDK_USING_MODE_PLAYER);
  ASSERT_NE(MZPlayer_GetGlobalService(), nullptr);
  EXPECT_EQ(MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, SDK_USING_MODE_PLAYER),
            MZC::MZ_FALSE);
  auto* service = MZPlayer_GetGlobalService();
  EXPECT_EQ(service->SetAppVersion(3, 1, 7, 0), MZC::MZ_OK);
  // A negative version part is refused, while a null device GUID below is accepted.
  EXPECT_EQ(service->SetAppVersion(-1, 0, 0, 0), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(service->SetDeviceGUID(nullptr), MZC::MZ_OK);
  EXPECT_EQ(service->OnLogout(), MZC::MZ_OK);
}

TEST(EngineBasicsTest, EventNames) {
  EXPECT_EQ(pal::utf8FromUtf32(ToStringW(VORTA_PLAYER_EVENT_StatusChanged)),
            "VORTA_PLAYER_EVENT_StatusChanged");
  EXPECT_EQ(pal::utf8FromUtf32(ToStringW(VORTA_PLAYER_EVENT_InitializingCompleted)),
            "VORTA_PLAYER_EVENT_InitializingCompleted");
  // 14 stands for an id without a name; such ids must still give a printable text.
  EXPECT_EQ(pal::utf8FromUtf32(ToStringW(static_cast<VORTA_PLAYER_EVENT_ID>(14))),
            "VORTA_PLAYER_EVENT_Unknown");
}

TEST(EngineBasicsTest, OpenURLs) {
  struct Case {
    // For a refused URL only the valid field counts; path and start are not compared.
    const char* url;
    bool valid;
    const char* path;
    std::int64_t start;
  };
  // The accepted cases fix that keys may come in any order, that unknown ones are skipped, and
  // that the start is 0 when not given. %26 and %3D must turn into & and = only after the URL is
  // split, or "/a&b=c.mp4" would fall apart into two keys. The refused ones are a negative start,
  // a start with trailing text, a cut-off escape, a relative path, an empty path, an encoded null
  // byte, no path at all, another host and another scheme.
  const Case cases[] = {
      {"kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1&startpos=5", true, "/Movies/a b.mp4", 5},
      {"kivolive://sso/localfile=%2Fm%2F%E6%97%A5.mkv&pathencoded=1", true, "/m/\xE6\x97\xA5.mkv", 0},
      {"kivolive://sso/localfile=%2Fa%26b%3Dc.mp4&pathencoded=1", true, "/a&b=c.mp4", 0},
      {"kivolive://sso/pathencoded=1&localfile=%2Fx.mp4&extra=7", true, "/x.mp4", 0},
      {"kivolive://sso/localfile=/plain.mp4", true, "/plain.mp4", 0},
      {"kivolive://sso/localfile=%2Fx.mp4&pathencoded=1&startpos=0", true, "/x.mp4", 0},
      {"kivolive://sso/localfile=%2Fx.mp4&pathencoded=1&startpos=-1", false, "", 0},
      {"kivolive://sso/localfile=%2Fx.mp4&pathencoded=1&startpos=5s", false, "", 0},
      {"kivolive://sso/localfile=%2Fx%2.mp4&pathencoded=1", false, "", 0},
      {"kivolive://sso/localfile=x.mp4&pathencoded=1", false, "", 0},
      {"kivolive://sso/localfile=&pathencoded=1", false, "", 0},
      {"kivolive://sso/localfile=%2Fa%00b&pathencoded=1", false, "", 0},
      {"kivolive://sso/", false, "", 0},
      {"kivolive://other/localfile=%2Fx.mp4&pathencoded=1", false, "", 0},
      {"file:///x.mp4", false, "", 0},
  };
  for (const Case& c : cases) {
    auto parsed = vxengine::EngineOpenURL::parse(c.url);
    // The URL is printed on failure to name the case. A wrong verdict ends the test here, so the
    // reads below have a parsed result.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.url;
    if (!parsed)
      continue;
    EXPECT_EQ(parsed->path, c.path) << c.url;
    EXPECT_EQ(parsed->startSeconds, c.start) << c.url;
  }
}

TEST(EngineBasicsTest, WaitingForOneEvent) {
  auto event = std::make_shared<MZC::CConditionEvent>();
  EXPECT_EQ(WaitForSingleEvent(event, 0), MZ_WAIT_TIMEOUT);
  // A null event is answered like one that was not set in time, not with a crash.
  EXPECT_EQ(WaitForSingleEvent(nullptr, 0), MZ_WAIT_TIMEOUT);
  std::thread setter([event] { event->SetEvent(); });
  // The event may be set before or after this wait begins; both must end it with 0, the index of
  // the only event.
  EXPECT_EQ(WaitForSingleEvent(event, MZ_WAIT_INFINITE), 0u);
  setter.join();
  EXPECT_EQ(WaitForSingleEvent(event, 0), 0u);  // manual reset: stays set
  event->ResetEvent();
  EXPECT_FALSE(event->Pred());
  // An empty function object throws when called, which shows that the predicate is evaluated even
  // with a zero timeout.
  EXPECT_THROW(event->WaitFor(std::function<bool()>(), 0), std::bad_function_call);
}

TEST(EngineBasicsTest, WaitingForSeveralEventsAnswersTheSetOne) {
  std::shared_ptr<MZC::CConditionEvent> events[3];
  for (auto& e : events)
    e = std::make_shared<MZC::CConditionEvent>();
  EXPECT_EQ(WaitForMultipleEvent(events, 3, 0), MZ_WAIT_TIMEOUT);
  std::thread setter([&] { events[2]->SetEvent(); });
  // Only the last event is set, so the answer must be its index and not merely a sign that
  // something happened.
  EXPECT_EQ(WaitForMultipleEvent(events, 3, MZ_WAIT_INFINITE), 2u);
  setter.join();
  // Event 2 is still set from before, so two are set now and the answer has to choose between
  // them.
  events[0]->SetEvent();
  EXPECT_EQ(WaitForMultipleEvent(events, 3, 0), 0u);  // the lowest set index
  EXPECT_EQ(WaitForMultipleEvent(events, 0, 0), MZ_WAIT_TIMEOUT);
  EXPECT_EQ(WaitForMultipleEvent(nullptr, 3, 0), MZ_WAIT_TIMEOUT);
  // The array has three entries, so a count above the maximum must be refused before any entry
  // past them is read.
  EXPECT_EQ(WaitForMultipleEvent(events, MAXIMUM_WAIT_OBJECTS + 1, 0), MZ_WAIT_TIMEOUT);
}

}  // namespace
}  // namespace vxtest
