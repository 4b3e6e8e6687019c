// Playback through the engine's player: statuses, time, completion, seeking, start positions, errors
// and calls made from inside the event handler.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "outside/vxengine/tests/EngineTestSupport.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

class PlayerPlaybackTest : public PlayerTestBase {};

// Keeps the recorded order. The filter is needed because the recorder fills position only for
// progress events: the others would add zeros that look like jumps back to the start.
std::vector<std::int64_t> positions(const std::vector<RecordedEvent>& events) {
  std::vector<std::int64_t> out;
  for (const auto& e : events) {
    if (e.id == VORTA_PLAYER_EVENT_Progress)
      out.push_back(e.position);
  }
  return out;
}

TEST_F(PlayerPlaybackTest, OpenGoesThroughTheStatusesToPlaying) {
  EXPECT_EQ(player->GetStatus(), VORTA_PLAYER_STATUS_IDLE);
  openPrepared(media.mp4());
  startPlaying();
  // Status values in order: 1 and 2 while opening, 3 for prepared, 4 for playing. The exact list
  // also fails on a repeated status.
  EXPECT_EQ(events.statuses(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  // Each status event names the status it leaves.
  std::int32_t previous = 0;
  // For statuses 1, 2, 3, 4 the events must name 0, 1, 2, 3 as the status left, so a gap or a swap
  // breaks the chain.
  for (const auto& e : events.events()) {
    if (e.id != VORTA_PLAYER_EVENT_StatusChanged)
      continue;
    EXPECT_EQ(e.status.previousStatus, previous);
    previous = e.status.currentStatus;
  }
  std::int64_t duration = 0;
  EXPECT_EQ(player->GetDuration(&duration), MZC::MZ_OK);
  EXPECT_NEAR(duration, 2000, 100);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(player->GetVideoSize(&w, &h), MZC::MZ_OK);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
}

TEST_F(PlayerPlaybackTest, TimeEventsAdvanceAtASteadyRateAndTheMediaCompletes) {
  openPrepared(media.mp4());
  startPlaying();
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Complete));
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_STOPPED));
  const auto times = positions(events.events());
  // Collected for the trace, so a failed check shows all the positions.
  std::string seen;
  for (auto t : times)
    seen += std::to_string(t) + " ";
  SCOPED_TRACE("positions: " + seen);
  // 2 s at one event per 250 ms, plus the events at prepared and at the end: not one per frame (50).
  EXPECT_GE(times.size(), 5u);
  // 2000 ms / 250 ms makes about 8 events. The limits of 5 and 20 leave room for a slow machine
  // but still catch one event per frame.
  EXPECT_LE(times.size(), 20u);
  // Never back, never past the end, and the last one is the end.
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_NEAR(times.back(), 2000, 100);
  EXPECT_EQ(times.back(), *std::max_element(times.begin(), times.end()));
  // Completion comes after the last time event, and the stopped status after completion.
  const auto all = events.events();
  auto complete =
      std::find_if(all.begin(), all.end(), [](auto& e) { return e.id == VORTA_PLAYER_EVENT_Complete; });
  // The event recorded directly before completion must be a progress event, so nothing may come
  // between the two.
  EXPECT_EQ(std::prev(complete)->id, VORTA_PLAYER_EVENT_Progress);
  EXPECT_EQ(events.statuses().back(), VORTA_PLAYER_STATUS_STOPPED);
}

TEST_F(PlayerPlaybackTest, PauseAndPlayAgain) {
  openPrepared(media.mp4());
  EXPECT_LT(player->Pause(), 0);  // not playing yet
  startPlaying();
  ASSERT_EQ(player->Pause(), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PAUSED));
  EXPECT_EQ(player->GetStatus(), VORTA_PLAYER_STATUS_PAUSED);
  // Without this, the wait below would find the playing status from before the pause and return at
  // once.
  events.clear();
  ASSERT_EQ(player->Play(), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PLAYING));
}

TEST_F(PlayerPlaybackTest, SeekMovesThePosition) {
  openPrepared(media.mp4());
  // Drops the position reported at prepared, so only what the seek brings is looked at.
  events.clear();
  // The seek is made before Play, so the position does not run on and the last one can be held to
  // 1200 within 60 ms.
  ASSERT_EQ(player->Seek(1200, 1), MZC::MZ_OK);
  ASSERT_TRUE(events.waitFor([](const auto& ev) {
    for (const auto& e : ev) {
      if (e.id == VORTA_PLAYER_EVENT_Progress && e.position >= 1100)
        return true;
    }
    return false;
  }));
  EXPECT_NEAR(positions(events.events()).back(), 1200, 60);
}

TEST_F(PlayerPlaybackTest, StartPositionFromTheURL) {
  // The start position is given in seconds, the progress events in milliseconds: 1 becomes 1000.
  openPrepared(media.mp4(), 1);
  const auto times = positions(events.events());
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(times.front(), 1000, 60);
}

// A media remembered at its end (or past it) opens at the top and plays through to its end again.
TEST_F(PlayerPlaybackTest, AStartPositionAtTheEndStartsFromTheTop) {
  // 2 s is the clip's end and 60 s lies far past it. Both rounds use the same player, so the
  // second also opens a new media after one has completed.
  for (long start : {2L, 60L}) {
    SCOPED_TRACE("startpos " + std::to_string(start));
    // Otherwise the second round would wait on the prepared and complete events of the first.
    events.clear();
    openPrepared(media.mp4(), start);
    const auto opened = positions(events.events());
    ASSERT_FALSE(opened.empty());
    EXPECT_LT(opened.front(), 100);
    startPlaying();
    ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Complete));
    const auto times = positions(events.events());
    EXPECT_NEAR(times.back(), 2000, 100);
    EXPECT_GE(times.size(), 5u);  // it played, not jumped to the end
  }
}

TEST_F(PlayerPlaybackTest, AudioOnlyFilePlays) {
  openPrepared(media.audioOnly());
  std::int32_t w = 0, h = 0;
  // With no picture there is no size to report, so the call must answer a negative code.
  EXPECT_LT(player->GetVideoSize(&w, &h), 0);
  startPlaying();
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Complete));
}

struct BadInput {
  const char* name;
  // A pointer to the method instead of a path, so the file is asked for when the test runs and not
  // while the suite is being registered.
  std::string (TestMedia::*path)();
  std::int32_t module;
  std::int32_t major;
};

class PlayerErrorTest : public PlayerTestBase, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PlayerErrorTest, BadInputGivesAnErrorEventAndReturnsToIdle) {
  const BadInput& input = GetParam();
  // Through std::invoke: GCC 12's UBSan instrumentation of `(member.*pointer)()` on a reference member
  // checks an unset register and reports a false misalignment.
  const std::string path = std::invoke(input.path, media);
  // Open accepts a well-formed URL even if the file is bad; the failure arrives later as an event.
  ASSERT_EQ(player->Open(TestMedia::openURL(path).c_str(), nullptr), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Error));
  // The initial idle status is not recorded as an event, so this match proves that the player came
  // back to idle.
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_IDLE));
  RecordedEvent error;
  // If several errors were recorded, the last one is checked.
  for (const auto& e : events.events()) {
    if (e.id == VORTA_PLAYER_EVENT_Error)
      error = e;
  }
  EXPECT_EQ(error.module, input.module);
  EXPECT_EQ(error.major, input.major);
  EXPECT_NE(error.detail, 0);
  EXPECT_EQ(player->GetStatus(), VORTA_PLAYER_STATUS_IDLE);
}

// The module tells how far the open got: a missing file and a folder fail at opening, noise at
// demuxing, and a file with only subtitles at playback. The lambda at the end builds the test
// names from the case names, which must therefore be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs,
    PlayerErrorTest,
    ::testing::Values(BadInput{"missing", &TestMedia::missing, VORTA_MODULE_OPEN, VORTA_ERROR_FILE_NOT_FOUND},
                      BadInput{"folder", &TestMedia::folder, VORTA_MODULE_OPEN, VORTA_ERROR_FILE_UNREADABLE},
                      BadInput{"noise", &TestMedia::randomBytes, VORTA_MODULE_DEMUX,
                               VORTA_ERROR_UNSUPPORTED_FORMAT},
                      BadInput{"subtitlesOnly", &TestMedia::subtitleOnly, VORTA_MODULE_PLAYBACK,
                               VORTA_ERROR_NO_PLAYABLE_STREAM}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerPlaybackTest, MalformedURLsAreRefusedWithAnErrorEvent) {
  // A URL of the wrong form is refused by the call itself and also reported as an event, unlike a
  // bad file.
  EXPECT_EQ(player->Open(U"http://example.invalid/a.mp4", nullptr), MZC::MZ_E_INVALIDARG);
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Error));
  const auto all = events.events();
  auto error = std::find_if(all.begin(), all.end(), [](auto& e) { return e.id == VORTA_PLAYER_EVENT_Error; });
  EXPECT_EQ(error->module, VORTA_MODULE_OPEN);
  EXPECT_EQ(error->major, VORTA_ERROR_BAD_URL);
  EXPECT_EQ(player->Open(nullptr, nullptr), MZC::MZ_E_POINTER);
}

TEST_F(PlayerPlaybackTest, TheHandlerMayStopAndOpenTheNextMediaFromInsideTheCompleteEvent) {
  // Prepared outside the hook, so the event thread only has to stop and open.
  const std::u32string next = TestMedia::openURL(media.audioOnly());
  media.mp4();
  // Lets only the first completion open the next media. It is atomic because the hook counts on
  // the event thread.
  std::atomic<int> opened{0};
  // Installed before the first open, because the recorder reads hook without taking its lock.
  events.hook = [&](ICoreEvent& event) {
    if (event.GetEventId() == VORTA_PLAYER_EVENT_Complete && opened++ == 0) {
      EXPECT_EQ(player->Stop(), MZC::MZ_OK);
      EXPECT_EQ(player->Open(next.c_str(), nullptr), MZC::MZ_OK);
    }
  };
  openPrepared(media.mp4());
  // At four times the speed the 2 s clip ends after about half a second.
  float fast = 4.0f;
  auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
  ASSERT_EQ(settings->SetSpeedRate(fast), MZC::MZ_OK);
  startPlaying();
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Complete));
  // After completion: stopped, then opening the next media through to prepared.
  ASSERT_TRUE(events.waitFor([](const auto& ev) {
    // Counts instead of using waitForStatus, which the first media's prepared event would already
    // satisfy.
    int prepared = 0;
    for (const auto& e : ev) {
      if (e.id == VORTA_PLAYER_EVENT_StatusChanged && e.status.currentStatus == VORTA_PLAYER_STATUS_PREPARED)
        ++prepared;
    }
    return prepared == 2;
  }));
  const auto statuses = events.statuses();
  // 1 to 4 belong to the first media, 6 is the stop made in the hook, and the last 1 to 3 are the
  // second media, which nobody has told to play.
  EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 2, 3, 4, 6, 1, 2, 3}));
  std::int64_t duration = 0;
  EXPECT_EQ(player->GetDuration(&duration), MZC::MZ_OK);
  // One second is the length of the audio file; the first clip would give 2000.
  EXPECT_NEAR(duration, 1000, 100);
}

TEST_F(PlayerPlaybackTest, StopFromAnyStatus) {
  // Stopping with nothing opened yet is allowed and still reports the stopped status.
  ASSERT_EQ(player->Stop(), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_STOPPED));
  // Needed so that the second wait for stopped cannot match the first stop.
  events.clear();
  openPrepared(media.mp4());
  ASSERT_EQ(player->Stop(), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_STOPPED));
  // After a stop, Play and Seek must answer negative codes, even though the media had been
  // prepared.
  EXPECT_LT(player->Play(), 0);
  EXPECT_LT(player->Seek(500, 1), 0);
}

}  // namespace
}  // namespace vxtest
