// The player's control services: values checked and read back from the playback core, tracks,
// subtitles, captures, the video view, and calls that must fail cleanly.

#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <set>

#include "outside/vxengine/tests/EngineTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/VideoOutput.h"
#include "pal/ui/VideoView.h"
#include "tests/support/TempDir.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

// Drives a real player through the service interfaces it hands out, comparing what each setter was
// given with what the matching getter answers and checking the code returned for bad input. Calls
// answer at once with a code, while results that take time arrive as events in a recorder, which a
// test waits on before it reads them. The subtitle fixture builds on this one and adds a second
// recorder for the subtitle service. The view fixtures give the player a video view instead, and
// the OpenGL one has to choose the output path before the player is set up.
class PlayerServicesTest : public PlayerTestBase {};

TEST_F(PlayerServicesTest, VolumeIsCheckedAndReadBack) {
  openPrepared(media.mp4());
  std::int32_t volume = -1;
  // Both ends of the accepted range, 0 and 1000, are tried. The variable starts at -1, so a getter
  // that answers MZ_OK without writing fails on the first pass.
  for (std::int32_t v : {0, 50, 100, 1000}) {
    ASSERT_EQ(player->SetVolume(v), MZC::MZ_OK);
    ASSERT_EQ(player->GetVolume(&volume), MZC::MZ_OK);
    EXPECT_EQ(volume, v);
  }
  EXPECT_EQ(player->SetVolume(-1), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->SetVolume(1001), MZC::MZ_E_INVALIDARG);
  // The refused -1 and 1001 must leave the last accepted value in place, not clamp or reset it.
  ASSERT_EQ(player->GetVolume(&volume), MZC::MZ_OK);
  EXPECT_EQ(volume, 1000);
}

TEST_F(PlayerServicesTest, RateAndPictureValuesAreCheckedAndReadBack) {
  openPrepared(media.mp4());
  auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
  ASSERT_TRUE(settings);
  float rate = 0;
  ASSERT_EQ(settings->SetSpeedRate(1.5f), MZC::MZ_OK);
  ASSERT_EQ(settings->GetSpeedRate(&rate), MZC::MZ_OK);
  EXPECT_FLOAT_EQ(rate, 1.5f);
  EXPECT_EQ(settings->SetSpeedRate(0.0f), MZC::MZ_E_INVALIDARG);
  // NaN compares false with everything, so a range check written only as "rate <= 0 is bad" would
  // let it through to the playback core.
  EXPECT_EQ(settings->SetSpeedRate(std::nanf("")), MZC::MZ_E_INVALIDARG);

  ASSERT_EQ(settings->SetBrightness(40), MZC::MZ_OK);
  ASSERT_EQ(settings->SetContrast(-100), MZC::MZ_OK);
  ASSERT_EQ(settings->SetSaturation(100), MZC::MZ_OK);
  ASSERT_EQ(settings->SetHue(-7), MZC::MZ_OK);
  EXPECT_EQ(settings->SetBrightness(101), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(settings->SetHue(-101), MZC::MZ_E_INVALIDARG);
  std::int32_t b = 0, c = 0, s = 0, h = 0;
  // Four different numbers, so that two values swapped on the way in or out show up. The reading
  // comes after the refused calls and so also proves that 101 and -101 changed nothing.
  ASSERT_EQ(settings->GetPictureValues(&b, &c, &s, &h), MZC::MZ_OK);
  EXPECT_EQ(b, 40);
  EXPECT_EQ(c, -100);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(h, -7);
}

TEST_F(PlayerServicesTest, RotationFlipsAndTheTransform) {
  openPrepared(media.mp4());
  auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
  std::int32_t degrees = -1;
  ASSERT_EQ(settings->RotateClockwise(), MZC::MZ_OK);
  ASSERT_EQ(settings->GetRotation(&degrees), MZC::MZ_OK);
  EXPECT_EQ(degrees, 90);
  ASSERT_EQ(settings->RotateAntiClockwise(), MZC::MZ_OK);
  // Two turns back from 90 go through 0 and wrap to 270; the angle is never reported as -90.
  ASSERT_EQ(settings->RotateAntiClockwise(), MZC::MZ_OK);
  ASSERT_EQ(settings->GetRotation(&degrees), MZC::MZ_OK);
  EXPECT_EQ(degrees, 270);

  ASSERT_EQ(settings->FlipHorizontal(), MZC::MZ_OK);
  // The low two bits hold the rotation in quarter turns, here 270 / 90 = 3. The bit 4 is the
  // horizontal flip and the bit 8 the vertical one.
  EXPECT_EQ(settings->GetMatrix(), 3u | 4u);  // read back from the filter chain and the rotation
  ASSERT_EQ(settings->FlipVertical(), MZC::MZ_OK);
  // A flip is a toggle: the value goes from 3 | 4 = 7 to 15 with the vertical flip, then to 11
  // when the second horizontal flip clears its bit. The rotation stays as it was.
  ASSERT_EQ(settings->FlipHorizontal(), MZC::MZ_OK);
  EXPECT_EQ(settings->GetMatrix(), 3u | 8u);

  ASSERT_EQ(settings->SetMatrix(1u | 4u), MZC::MZ_OK);
  EXPECT_EQ(settings->GetMatrix(), 1u | 4u);
  // Two rotation bits and two flip bits make 15 the highest value, so 16 is the first one outside.
  EXPECT_EQ(settings->SetMatrix(16u), MZC::MZ_E_INVALIDARG);
  ASSERT_EQ(settings->ResetMatrix(), MZC::MZ_OK);
  EXPECT_EQ(settings->GetMatrix(), 0u);

  EXPECT_EQ(settings->IsPicturePerformanceEnhanced(), 0);
  ASSERT_EQ(settings->EnhancePicturePerformance(true, false), MZC::MZ_OK);
  EXPECT_EQ(settings->IsPicturePerformanceEnhanced(), 1);
  ASSERT_EQ(settings->EnhancePicturePerformance(false, false), MZC::MZ_OK);
  EXPECT_EQ(settings->IsPicturePerformanceEnhanced(), 0);
}

TEST_F(PlayerServicesTest, ResizeModes) {
  openPrepared(media.mp4());
  auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
  EXPECT_EQ(settings->GetVideoResizeMode(), 0);
  // The mode starts at 0, so counting down makes each call a real change; a setter that did
  // nothing would fail at 2.
  for (std::int32_t mode : {2, 1, 0}) {
    ASSERT_EQ(settings->SetVideoResizeMode(mode), MZC::MZ_OK);
    EXPECT_EQ(settings->GetVideoResizeMode(), mode);
  }
  EXPECT_EQ(settings->SetVideoResizeMode(3), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(settings->SetVideoResizeMode(-1), MZC::MZ_E_INVALIDARG);
}

TEST_F(PlayerServicesTest, AudioTracksAreListedAndSwitched) {
  openPrepared(media.mkv());
  auto audio = service<IPlayerChangeAudioSteam>(IID_IPlayerChangeAudioSteam);
  std::int32_t count = 0;
  ASSERT_EQ(audio->GetAudioStreamCount(&count), MZC::MZ_OK);
  ASSERT_EQ(count, 2);
  const char32_t* text = nullptr;
  ASSERT_EQ(audio->GetAudioStreamDescription(0, &text), MZC::MZ_OK);
  // Fields are key:value pairs joined by a bar. This track's text has no title field at all,
  // rather than an empty one, so a reader must go by the keys and not by position.
  EXPECT_EQ(pal::utf8FromUtf32(text), "language:eng|codec:aac|channels:1");
  ASSERT_EQ(audio->GetAudioStreamDescription(1, &text), MZC::MZ_OK);
  EXPECT_EQ(pal::utf8FromUtf32(text), "title:Commentary|language:fra|codec:aac|channels:1");
  EXPECT_EQ(audio->GetCurrentAudioStream(), 0);
  ASSERT_EQ(audio->SetAudioStream(1), MZC::MZ_OK);
  EXPECT_EQ(audio->GetCurrentAudioStream(), 1);
  // With two tracks only 0 and 1 are valid. The last check of this test shows that the refused
  // indexes did not move the selection away from 1.
  EXPECT_EQ(audio->SetAudioStream(2), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(audio->SetAudioStream(-1), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(audio->GetAudioStreamDescription(7, &text), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(audio->GetCurrentAudioStream(), 1);
}

// Subtitle events go to their own recorder, so a wait on them cannot be satisfied by an event of
// the player, and the player's recorder can be waited on separately.
class SubtitleServiceTest : public PlayerServicesTest {
 protected:
  void SetUp() override {
    PlayerServicesTest::SetUp();
    // Set before the handler is attached, so no event can reach the recorder without it.
    subtitleEvents.subtitle = true;
    subtitles = service<ISubtitle>(IID_ISubtitle);
    ASSERT_EQ(subtitles->SetEventHandler(&subtitleEvents), MZC::MZ_OK);
  }
  void TearDown() override {
    // The service reference goes before the base fixture takes the player down, so this fixture
    // holds nothing of the player while that happens.
    subtitles.reset();
    PlayerServicesTest::TearDown();
  }
  EventRecorder subtitleEvents;
  MZC::ComPtr<ISubtitle> subtitles;
};

TEST_F(SubtitleServiceTest, InternalSubtitlesAreListedAndEnabledByToken) {
  // Asked while the media is still opening, answered once it is prepared.
  const std::u32string url = TestMedia::openURL(media.mkv());
  ASSERT_EQ(player->Open(url.c_str(), nullptr), MZC::MZ_OK);
  ASSERT_EQ(subtitles->LoadInternalSubtitles(url.c_str()), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PREPARED));
  ASSERT_TRUE(subtitleEvents.waitForEvent(SUBTITLE_EVENT_InternalLoaded));
  ASSERT_EQ(subtitles->GetSubtitleCount(), 1);
  const char32_t* description = nullptr;
  const char32_t* identifier = nullptr;
  ASSERT_EQ(subtitles->GetSubtitleInfo(0, &description, &identifier), MZC::MZ_OK);
  EXPECT_EQ(pal::utf8FromUtf32(description), "title:English|language:eng|codec:subrip");
  // Copied, since the next call passes the same pointer variables again and the identifier is
  // still needed after it.
  const std::u32string id = identifier;
  EXPECT_EQ(pal::utf8FromUtf32(id).rfind("internal:", 0), 0u);
  EXPECT_EQ(subtitles->GetSubtitleInfo(1, &description, &identifier), MZC::MZ_E_INVALIDARG);

  // The token is a number the host picks. This call ties it to the stream, and from here on
  // enabling and reading the shown subtitle go by the token, not by the index or the identifier.
  ASSERT_EQ(subtitles->AddSubtitle(id.c_str(), 41), MZC::MZ_OK);
  ASSERT_EQ(subtitles->EnableSubtitle(41), MZC::MZ_OK);
  ASSERT_TRUE(subtitleEvents.waitForEnabled(41));
  std::int64_t shown = 0;
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  EXPECT_EQ(shown, 41);
  ASSERT_EQ(subtitles->DisableSubtitle(), MZC::MZ_OK);
  ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
  // With nothing shown the call still succeeds and -1 stands for "none", so a host must not use -1
  // as a token.
  EXPECT_EQ(shown, -1);

  // The first names a stream this media does not have. The second has a letter after the digit:
  // the number must be read to its end, or "1x" would pass as 1.
  EXPECT_EQ(subtitles->AddSubtitle(U"internal:99", 42), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(subtitles->AddSubtitle(U"internal:1x", 42), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(subtitles->EnableSubtitle(42), MZC::MZ_E_INVALIDARG);  // never bound
}

TEST_F(SubtitleServiceTest, ExternalSubtitleFilesAddEnableAndOffset) {
  openPrepared(media.mp4());
  const std::u32string srt = pal::utf32FromUtf8(media.srt());
  const std::u32string ass = pal::utf32FromUtf8(media.ass());
  ASSERT_EQ(subtitles->AddSubtitle(srt.c_str(), 7), MZC::MZ_OK);
  ASSERT_EQ(subtitles->AddSubtitle(ass.c_str(), 8), MZC::MZ_OK);
  // External files are not streams of the media.
  EXPECT_EQ(subtitles->GetSubtitleCount(), 0);

  // The second pass enables 8 while 7 is still on, with no DisableSubtitle between them: enabling
  // replaces the main subtitle.
  for (std::int64_t token : {7, 8}) {
    ASSERT_EQ(subtitles->EnableSubtitle(token), MZC::MZ_OK);
    ASSERT_TRUE(subtitleEvents.waitForEnabled(token));
    std::int64_t shown = 0;
    ASSERT_EQ(subtitles->GetMainSubtitle(&shown), MZC::MZ_OK);
    EXPECT_EQ(shown, token);
  }

  std::int32_t offset = 0;
  ASSERT_EQ(subtitles->SetMainOffset(-1500), MZC::MZ_OK);
  ASSERT_EQ(subtitles->GetMainOffset(&offset), MZC::MZ_OK);
  EXPECT_EQ(offset, -1500);
  // An offset replaces the one before and is not added to it: after -1500, setting 250 reads back
  // as 250, not -1250.
  ASSERT_EQ(subtitles->SetMainOffset(250), MZC::MZ_OK);
  ASSERT_EQ(subtitles->GetMainOffset(&offset), MZC::MZ_OK);
  EXPECT_EQ(offset, 250);
}

TEST_F(SubtitleServiceTest, BadSubtitleFilesAreRefusedWithASubtitleErrorEvent) {
  openPrepared(media.mp4());
  const std::u32string missing = pal::utf32FromUtf8(media.folder() + "/none.srt");
  EXPECT_EQ(subtitles->AddSubtitle(missing.c_str(), 1), MZC::MZ_E_FAIL);
  ASSERT_TRUE(subtitleEvents.waitForEvent(SUBTITLE_EVENT_NotFound));
  const std::u32string video = pal::utf32FromUtf8(media.mp4());
  // This file exists but is no subtitle, so both the code and the event differ from those of the
  // missing file above.
  EXPECT_EQ(subtitles->AddSubtitle(video.c_str(), 2), MZC::MZ_E_INVALIDARG);
  ASSERT_TRUE(subtitleEvents.waitForEvent(SUBTITLE_EVENT_UnsupportedFormat));
  const std::u32string idx = pal::utf32FromUtf8(
      testsupport::writeFile(media.folder() + "/lonely.idx", "# VobSub index file, v7\n").string());
  EXPECT_EQ(subtitles->AddSubtitle(idx.c_str(), 3), MZC::MZ_E_FAIL);  // no .sub beside it
  EXPECT_EQ(subtitles->AddSubtitle(nullptr, 4), MZC::MZ_E_POINTER);
  // Goes over everything recorded so far, not just the events waited for: each kind of refusal
  // carries the same module and major code, and only the event id tells them apart.
  for (const auto& e : subtitleEvents.events()) {
    EXPECT_EQ(e.module, VORTA_MODULE_SUBTITLE);
    EXPECT_EQ(e.major, VORTA_ERROR_SUBTITLE_LOAD);
  }
}

// A file of a hundred megabytes is no subtitle: it is refused before libmpv spends minutes reading it, with
// the subtitle error the host shows the user.
TEST_F(SubtitleServiceTest, AFileFarTooBigForASubtitleIsRefusedWithoutReadingIt) {
  openPrepared(media.mp4());
  const std::string path = media.folder() + "/huge.srt";
  // A valid cue comes first, so the start of the file reads as a proper subtitle and the size is
  // what is left to refuse it for.
  testsupport::writeFile(path, "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
  std::filesystem::resize_file(path, std::uintmax_t{100} << 20);  // sparse: nothing is written
  const std::u32string wide = pal::utf32FromUtf8(path);
  EXPECT_EQ(subtitles->AddSubtitle(wide.c_str(), 9), MZC::MZ_E_FAIL);
  ASSERT_TRUE(subtitleEvents.waitForEvent(SUBTITLE_EVENT_LoadFailed));
  for (const auto& e : subtitleEvents.events()) {
    EXPECT_EQ(e.major, VORTA_ERROR_SUBTITLE_LOAD);
  }
  // A refused AddSubtitle leaves its token unbound, so it cannot be enabled later.
  EXPECT_EQ(subtitles->EnableSubtitle(9), MZC::MZ_E_INVALIDARG);
}

// Tells a real picture from a blank one: eight different colours are enough. Alpha is left out, so
// pixels that differ only in opacity count as one colour. A pixel of 10, 20, 30 becomes 0x0A141E.
bool hasSeveralColours(const std::vector<std::uint8_t>& rgba) {
  std::set<std::uint32_t> colours;
  // The i + 3 bound skips an incomplete last pixel and makes an empty buffer answer false. The
  // loop stops at the eighth colour, so a varied frame is not read to its end.
  for (std::size_t i = 0; i + 3 < rgba.size() && colours.size() < 8; i += 4) {
    colours.insert(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  }
  return colours.size() >= 8;
}

TEST_F(PlayerServicesTest, CaptureGivesTheCurrentFrameAsRGBA) {
  openPrepared(media.mp4());
  // Capture answers a request number, above zero and rising with each call, or a negative code.
  // Both requests are made before either is answered, so the results have to be told apart by that
  // number.
  const std::int64_t native = player->Capture(1, 0, 0, 0);
  const std::int64_t scaled = player->Capture(1, 80, 0, 0);
  ASSERT_GT(native, 0);
  ASSERT_GT(scaled, native);
  // Waits for the answer to one request and copies it out of the recorder's list. If none comes,
  // the expectation fails and a default event is returned, which the checks below then compare.
  auto captureOf = [&](std::int64_t id) {
    RecordedEvent found;
    EXPECT_TRUE(events.waitFor([&](const auto& ev) {
      for (const auto& e : ev) {
        if (e.id == VORTA_PLAYER_EVENT_Capture && e.capture.requestId == std::uint64_t(id)) {
          found = e;
          return true;
        }
      }
      return false;
    }));
    return found;
  };
  const RecordedEvent full = captureOf(native);
  EXPECT_EQ(full.capture.result, 1);
  EXPECT_EQ(full.capture.width, 160);
  EXPECT_EQ(full.capture.height, 120);
  // Four bytes a pixel with no padding between rows: 160 * 120 * 4 = 76800. A wrong size ends the
  // test here, before the pixels are looked at.
  ASSERT_EQ(full.pixels.size(), 160u * 120u * 4u);
  EXPECT_TRUE(hasSeveralColours(full.pixels));
  for (std::size_t i = 3; i < full.pixels.size(); i += 4)
    ASSERT_EQ(full.pixels[i], 255);

  const RecordedEvent half = captureOf(scaled);
  EXPECT_EQ(half.capture.result, 1);
  EXPECT_EQ(half.capture.width, 80);
  // Only the width was asked for. The height of 0 leaves it to follow the picture's shape: 80 is
  // half of 160, so 120 becomes 60.
  EXPECT_EQ(half.capture.height, 60);
  EXPECT_EQ(half.pixels.size(), 80u * 60u * 4u);
}

TEST_F(PlayerServicesTest, BadCallsAnswerNegativeCodes) {
  EXPECT_EQ(player->Capture(1, 0, 0, 0), MZC::MZ_E_UNEXPECTED);  // nothing open
  std::int64_t duration = 0;
  EXPECT_LT(player->GetDuration(&duration), 0);
  EXPECT_EQ(player->GetDuration(nullptr), MZC::MZ_E_POINTER);
  MZC::ComPtr<IMediaInfo> info;
  EXPECT_EQ(player->CreateMediaInfo(info.put()), MZC::MZ_E_UNEXPECTED);
  openPrepared(media.mp4());
  EXPECT_EQ(player->Capture(1, -1, 0, 0), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->Capture(1, 0, -5, 0), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->Capture(2, 0, 0, 0), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->Seek(-1, 1), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->Seek(100, 5), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->Initialize(nullptr, 0, 0), MZC::MZ_E_UNEXPECTED);  // already initialised

  void* out = nullptr;
  // An unknown service identifier is a bad argument, while a known service asked for an interface
  // it does not offer answers MZ_E_NOINTERFACE. Neither may write to the output pointer.
  EXPECT_EQ(player->GetService(MZPlayer::IID_ISubtitle, IID_ISubtitle, &out), MZC::MZ_E_INVALIDARG);
  EXPECT_EQ(player->GetService(PLAYER_CTRL_SERVICE, IID_IMediaInfo, &out), MZC::MZ_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(player->GetService(PLAYER_CTRL_SERVICE, IID_ISubtitle, nullptr), MZC::MZ_E_POINTER);
  EXPECT_EQ(player->QueryInterface(IID_IVortaPlayer, nullptr), MZC::MZ_E_POINTER);
  EXPECT_EQ(player->QueryInterface(IID_ISubtitle, &out), MZC::MZ_E_NOINTERFACE);
  ASSERT_EQ(player->QueryInterface(MZC::MAC::IID_IUnknown, &out), MZC::MZ_OK);
  // The successful query took a reference, which has to be given back. Release answers the count
  // that is left, so 1 proves that none of the refused calls above kept one.
  EXPECT_EQ(static_cast<IVortaPlayer*>(out)->Release(), 1u);

  ASSERT_EQ(player->CreateMediaInfo(info.put()), MZC::MZ_OK);
  Media_Info record{};
  ASSERT_EQ(info->GetMediaInfo(&record), MZC::MZ_OK);
  EXPECT_EQ(record.videoCount, 1);
  EXPECT_EQ(info->CheckCapture(), MZC::MZ_E_FAIL);
}

// The services are fetched while the player still runs, since GetService itself is refused
// afterwards. Interfaces a host still holds must keep answering with a code once the core behind
// them is gone.
TEST_F(PlayerServicesTest, ServicesOfAnUninitialisedPlayerAnswerUnexpected) {
  openPrepared(media.mkv());
  auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
  auto audio = service<IPlayerChangeAudioSteam>(IID_IPlayerChangeAudioSteam);
  auto subtitles = service<ISubtitle>(IID_ISubtitle);
  auto format = service<IPlayerChangeFormat>(IID_IPlayerChangeFormat);
  ASSERT_EQ(player->Uninitialize(), MZC::MZ_OK);
  EXPECT_EQ(settings->SetBrightness(10), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(settings->RotateClockwise(), MZC::MZ_E_UNEXPECTED);
  std::int32_t count = 0;
  EXPECT_EQ(audio->GetAudioStreamCount(&count), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(audio->SetAudioStream(0), MZC::MZ_E_UNEXPECTED);
  // The count and the error share one return value, so a caller has to check for a negative number
  // before using it as a count.
  EXPECT_EQ(subtitles->GetSubtitleCount(), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(subtitles->EnableSubtitle(1), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(format->ChangeFormat(U"source", 0), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(player->Play(), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(player->Open(TestMedia::openURL(media.mp4()).c_str(), nullptr), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(player->SetVolume(10), MZC::MZ_E_UNEXPECTED);
  EXPECT_EQ(player->Uninitialize(), MZC::MZ_E_UNEXPECTED);
  void* out = nullptr;
  EXPECT_EQ(player->GetService(PLAYER_CTRL_SERVICE, IID_ISubtitle, &out), MZC::MZ_E_UNEXPECTED);
  // The engine gave back every reference it took on the handler.
  EXPECT_EQ(events.refs_.load(), 1);
}

TEST_F(PlayerServicesTest, ChangeFormatToTheOnlyFormat) {
  openPrepared(media.mp4());
  auto format = service<IPlayerChangeFormat>(IID_IPlayerChangeFormat);
  EXPECT_EQ(format->ChangeFormat(U"hd", 0), MZC::MZ_E_INVALIDARG);
  ASSERT_EQ(format->ChangeFormat(U"source", 0), MZC::MZ_OK);
  // Waiting for the end event first means the start event should already be in the copied list, so
  // it is looked up without a wait of its own.
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_ChangeFormatEnd));
  const auto all = events.events();
  auto start = std::find_if(all.begin(), all.end(),
                            [](auto& e) { return e.id == VORTA_PLAYER_EVENT_ChangeFormatStart; });
  EXPECT_NE(start, all.end());
}

class VideoViewPlayerTest : public PlayerTestBase {
 protected:
  pal::VideoView* view() override { return videoView.get(); }
  // Smaller than the 160 by 120 picture of the media but of the same 4:3 shape, so a frame of 64
  // by 48 shows that it was scaled for the view.
  pal::Ref<pal::VideoView> videoView = std::make_shared<pal::VideoView>(pal::Rect(0, 0, 64, 48));
};

TEST_F(VideoViewPlayerTest, FramesAreRenderedIntoTheViewAtItsSize) {
  openPrepared(media.mp4());
  startPlaying();
  // The frame count belongs to the view and is not one of the recorded events, so it is read once
  // more if the wait gives up.
  ASSERT_TRUE(events.waitFor([&](const auto&) { return videoView->frameCount() >= 3; }) ||
              videoView->frameCount() >= 3);
  auto frame = videoView->currentFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 64);
  EXPECT_EQ(frame->height, 48);
  EXPECT_TRUE(hasSeveralColours(frame->pixels));
}

// The OpenGL path: the view is given a GL drawer for its host to set up, and opens wait until it has been.
class GlVideoPlayerTest : public VideoViewPlayerTest {
 protected:
  void SetUp() override {
    // The choice is shared by the whole process and must stand before the base fixture sets up the
    // player.
    pal::VideoOutput::setChoice({pal::VideoOutputPath::Gl, "chosen by the test"});
    VideoViewPlayerTest::SetUp();
  }
  void TearDown() override {
    // The reverse of SetUp: the player goes first, and only then is the choice put back, so that
    // later tests do not inherit the OpenGL path.
    VideoViewPlayerTest::TearDown();
    pal::VideoOutput::setChoice({});
  }
};

TEST_F(GlVideoPlayerTest, AFailedGlSetupFallsBackToSoftwareFramesAndTheWaitingOpenPlays) {
  const auto drawer = videoView->glDrawer();
  ASSERT_TRUE(drawer);
  // The open is accepted although no GL context exists yet. PREPARED is therefore waited for only
  // after attachGl has given its answer.
  ASSERT_EQ(player->Open(TestMedia::openURL(media.mp4(), 0).c_str(), nullptr), MZC::MZ_OK);
  // A context that finds no GL function: libmpv's OpenGL renderer cannot come up in it.
  pal::VideoGlDrawer::Environment noFunctions;
  noFunctions.procAddress = [](void*, const char*) -> void* { return nullptr; };
  EXPECT_FALSE(drawer->attachGl(noFunctions, nullptr));
  ASSERT_TRUE(events.waitForStatus(MZPlayer::VORTA_PLAYER_STATUS_PREPARED));
  startPlaying();
  ASSERT_TRUE(events.waitFor([&](const auto&) { return videoView->frameCount() >= 3; }) ||
              videoView->frameCount() >= 3);
  auto frame = videoView->currentFrame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(hasSeveralColours(frame->pixels));
  // The view leaves GL on the main thread, so its host lets the area go.
  EXPECT_TRUE(pal::RunLoop::main().runUntil([&] { return !videoView->glDrawer(); }));
}

TEST_F(GlVideoPlayerTest, APlayerShutDownTakesItsDrawerBackFromTheView) {
  ASSERT_TRUE(videoView->glDrawer());
  // No media was opened, so the drawer exists from set-up alone. It must be gone when this call
  // returns: the check follows directly, without running the main loop as the test above does.
  ASSERT_EQ(player->Uninitialize(), MZC::MZ_OK);
  EXPECT_FALSE(videoView->glDrawer());
}

}  // namespace
}  // namespace vxtest
