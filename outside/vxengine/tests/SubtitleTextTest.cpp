// Subtitles as the viewer sees them: the codepage of short Chinese files, and the default embedded
// subtitle reported as the shown one.

#include <gtest/gtest.h>

#include <mpv/client.h>

#include "outside/vxengine/engine/PlayerCore.h"
#include "outside/vxengine/engine/SubtitleCodepage.h"
#include "outside/vxengine/engine/VortaPlayer.h"
#include "outside/vxengine/tests/EngineTestSupport.h"
#include "pal/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

namespace vxtest {
namespace {

using namespace MZPlayer;
using vxengine::SubtitleCodepage;

// "你好世" in each encoding.
const std::string kGbk = "\xC4\xE3\xBA\xC3\xCA\xC0";
const std::string kBig5 = "\xA7\x41\xA6\x6E\xA5\x40";
const std::string kUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96";

std::string srtWith(const std::string& text) {
  return "1\r\n00:00:00,000 --> 00:00:02,000\r\n" + text + "\r\n\r\n";
}

TEST(SubtitleCodepageTest, ShortFilesGetACodepageThatReadsThemWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string codepage;
  };
  const Case cases[] = {
      {"GBK", srtWith(kGbk), "GBK"},
      {"Big5", srtWith(kBig5), "BIG5"},
      {"UTF-8", srtWith(kUtf8), ""},
      {"ASCII", srtWith("Hello"), ""},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + srtWith(kUtf8), ""},
      {"UTF-16 with a mark", std::string("\xFF\xFE\x31\x00", 4), ""},
      // 0xFF begins no character of either set.
      {"neither", srtWith("\xFF\xFF\xFF"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubtitleCodepage::forBytes(c.bytes), c.codepage);
  }
}

class SubtitleTextTest : public PlayerTestBase {
 protected:
  void SetUp() override {
    PlayerTestBase::SetUp();
    subtitles = service<ISubtitle>(IID_ISubtitle);
    ASSERT_TRUE(subtitles);
    subtitleEvents.subtitle = true;
    ASSERT_EQ(subtitles->SetEventHandler(&subtitleEvents), MZC::MZ_OK);
  }
  void TearDown() override {
    subtitles.reset();
    PlayerTestBase::TearDown();
  }
  std::string shownText() {
    std::string text;
    auto* ours = dynamic_cast<vxengine::VortaPlayer*>(player.get());
    EXPECT_NE(ours, nullptr);
    ours->core()->withMpv([&](mpv_handle* mpv) {
      if (char* value = mpv_get_property_string(mpv, "sub-text")) {
        text = value;
        mpv_free(value);
      }
      return MZC::MZ_OK;
    });
    return text;
  }

  // A seek to where the player is: once its position is announced, the subtitles of that time are in.
  void showCurrentFrameAgain() {
    events.clear();
    ASSERT_EQ(player->Seek(100, 1), MZC::MZ_OK);
    ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Progress));
  }

  EventRecorder subtitleEvents;
  MZC::ComPtr<ISubtitle> subtitles;
};

TEST_F(SubtitleTextTest, AShortGbkOrBig5FileReadsAsChinese) {
  testsupport::TempDir dir("subtitle-codepages");
  openPrepared(media.mp4());
  std::int64_t token = 70;
  for (const std::string* bytes : {&kGbk, &kBig5}) {
    const std::string path =
        testsupport::writeFile(dir / ("short" + std::to_string(token) + ".srt"), srtWith(*bytes));
    ASSERT_EQ(subtitles->AddSubtitle(pal::utf32FromUtf8(path).c_str(), token), MZC::MZ_OK);
    ASSERT_EQ(subtitles->EnableSubtitle(token), MZC::MZ_OK);
    // Read after AddSubtitle answers: shown once reported enabled.
    ASSERT_TRUE(subtitleEvents.waitForEnabled(token));
    showCurrentFrameAgain();
    EXPECT_EQ(shownText(), kUtf8) << "token " << token;
    ++token;
  }
}

// Matroska and MP4 mark their first subtitle stream default: libmpv shows it from the open, and the
// engine says so before and after the host names it.
class DefaultSubtitleTest : public SubtitleTextTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string file() {
    return std::string(GetParam()) == "mp4" ? media.defaultSubtitleMp4() : media.defaultSubtitle();
  }
};

TEST_P(DefaultSubtitleTest, TheDefaultEmbeddedSubtitleIsReportedAsShown) {
  const std::u32string url = TestMedia::openURL(file());
  ASSERT_EQ(player->Open(url.c_str(), nullptr), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PREPARED));
  showCurrentFrameAgain();
  EXPECT_EQ(shownText(), "Hello");
  // Shown without being enabled, before any token names it: not "none".
  std::int64_t shown = 0;
  EXPECT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_FALSE);
  EXPECT_EQ(shown, -1);

  ASSERT_EQ(subtitles->GetSubtitleCount(), 1);
  const char32_t* description = nullptr;
  const char32_t* identifier = nullptr;
  ASSERT_EQ(subtitles->GetSubtitleInfo(0, &description, &identifier), MZC::MZ_OK);
  ASSERT_EQ(subtitles->AddSubtitle(identifier, 51), MZC::MZ_OK);
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  EXPECT_EQ(shown, 51);
  startPlaying();
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  EXPECT_EQ(shown, 51);

  ASSERT_EQ(subtitles->DisableSubtitle(), MZC::MZ_OK);
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  EXPECT_EQ(shown, -1);
}

INSTANTIATE_TEST_SUITE_P(Containers, DefaultSubtitleTest, ::testing::Values("mkv", "mp4"));

// A stream the media does not mark default stays hidden until enabled: nothing is shown.
TEST_F(SubtitleTextTest, AnUnmarkedEmbeddedSubtitleIsNotShown) {
  const std::string path = media.folder() + "/unmarked-subtitle.mkv";
  runFFmpeg({"-i", media.defaultSubtitle(), "-map", "0", "-c", "copy", "-disposition:s:0", "0", path});
  openPrepared(path);
  showCurrentFrameAgain();
  EXPECT_EQ(shownText(), "");
  std::int64_t shown = 0;
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  EXPECT_EQ(shown, -1);
}

}  // namespace
}  // namespace vxtest
