// The player never hangs and never overstates: playlist files, opens that never become prepared, and
// media whose data ends before the duration their header declares.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "outside/vxengine/engine/EngineSettings.h"
#include "outside/vxengine/tests/EngineTestSupport.h"

namespace vxtest {
namespace {

using namespace MZPlayer;

// A TCP port on 127.0.0.1 that only listens: a connection to it shows that something went to the
// network.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  bool connected() const {
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0)
      return false;
    ::close(client);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

std::vector<std::int64_t> positionsOf(const std::vector<RecordedEvent>& events) {
  std::vector<std::int64_t> out;
  for (const auto& e : events) {
    if (e.id == VORTA_PLAYER_EVENT_Progress)
      out.push_back(e.position);
  }
  return out;
}

const RecordedEvent* find(const std::vector<RecordedEvent>& events, std::int32_t id) {
  auto it = std::find_if(events.begin(), events.end(), [id](const auto& e) { return e.id == id; });
  return it == events.end() ? nullptr : &*it;
}

class PlayerRobustnessTest : public PlayerTestBase {
 protected:
  void TearDown() override {
    vxengine::EngineSettings::setOpenTimeout(vxengine::EngineSettings::kDefaultOpenTimeout);
    PlayerTestBase::TearDown();
  }

  // Plays a file to its end at four times the speed; answers the events.
  std::vector<RecordedEvent> playToTheEnd(const std::string& path) {
    openPrepared(path);
    auto settings = service<IPlayerSettings>(IID_IPlayerSettings);
    EXPECT_EQ(settings->SetSpeedRate(4.0f), MZC::MZ_OK);
    startPlaying();
    EXPECT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_STOPPED));
    return events.events();
  }
};

TEST_F(PlayerRobustnessTest, PlaylistFilesFailAsUnrecognisedWithoutTouchingTheNetwork) {
  Listener listener;
  for (const char* name : {"list.m3u", "disguised-list.mp4"}) {
    SCOPED_TRACE(name);
    events.clear();
    const std::string path = media.playlist(name, listener.port());
    ASSERT_EQ(player->Open(TestMedia::openURL(path).c_str(), nullptr), MZC::MZ_OK);
    ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Error));
    ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_IDLE));
    const auto all = events.events();
    const RecordedEvent* error = find(all, VORTA_PLAYER_EVENT_Error);
    EXPECT_EQ(error->module, VORTA_MODULE_DEMUX);
    EXPECT_EQ(error->major, VORTA_ERROR_UNSUPPORTED_FORMAT);
    EXPECT_EQ(error->detail, AVERROR_INVALIDDATA);
    EXPECT_EQ(player->GetStatus(), VORTA_PLAYER_STATUS_IDLE);
    EXPECT_LT(player->Play(), 0);
  }
  // The player still opens a real media afterwards, and nothing ever connected.
  events.clear();
  openPrepared(media.mp4());
  EXPECT_FALSE(listener.connected());
}

TEST_F(PlayerRobustnessTest, AnOpenThatIsNotPreparedInTimeEndsWithAnError) {
  // Far less than any real open takes: the deadline passes before the file is even read.
  vxengine::EngineSettings::setOpenTimeout(std::chrono::milliseconds(1));
  ASSERT_EQ(player->Open(TestMedia::openURL(media.mp4()).c_str(), nullptr), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForEvent(VORTA_PLAYER_EVENT_Error));
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_IDLE));
  const auto all = events.events();
  const RecordedEvent* error = find(all, VORTA_PLAYER_EVENT_Error);
  EXPECT_EQ(error->module, VORTA_MODULE_OPEN);
  EXPECT_EQ(error->major, VORTA_ERROR_PLAYBACK_FAILED);
  EXPECT_EQ(error->detail, AVERROR(ETIMEDOUT));
  auto statuses = events.statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), VORTA_PLAYER_STATUS_PREPARED), 0);

  // With time enough the same file opens; the stopped open sends nothing late.
  vxengine::EngineSettings::setOpenTimeout(vxengine::EngineSettings::kDefaultOpenTimeout);
  events.clear();
  openPrepared(media.mp4());
  ASSERT_EQ(player->Stop(), MZC::MZ_OK);
  ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_STOPPED));
  EXPECT_EQ(find(events.events(), VORTA_PLAYER_EVENT_Error), nullptr);
}

TEST_F(PlayerRobustnessTest, ATruncatedFileReportsWhereItEndedAndAnErrorInPlaceOfCompletion) {
  // Both lose the second half of 4 s of picture and sound; their headers still say 4 s. In the
  // Matroska file a subtitle cue from before the cut runs on to 16 s: the picture and sound still ended
  // early.
  for (const std::string& path : {media.truncated(), media.truncatedLongSubtitle()}) {
    SCOPED_TRACE(path);
    events.clear();
    const auto all = playToTheEnd(path);
    std::int64_t duration = 0;
    ASSERT_EQ(player->GetDuration(&duration), MZC::MZ_OK);
    EXPECT_NEAR(duration, 4000, 100);  // what the header says
    EXPECT_EQ(find(all, VORTA_PLAYER_EVENT_Complete), nullptr);
    const RecordedEvent* error = find(all, VORTA_PLAYER_EVENT_Error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->module, VORTA_MODULE_DEMUX);
    EXPECT_EQ(error->major, VORTA_ERROR_PLAYBACK_FAILED);
    EXPECT_EQ(error->detail, AVERROR_EOF);
    // The last time is where the data ended (about half of it), not the duration.
    const auto times = positionsOf(all);
    ASSERT_FALSE(times.empty());
    EXPECT_GT(times.back(), 1000);
    EXPECT_LT(times.back(), 3000);
    EXPECT_EQ(events.statuses().back(), VORTA_PLAYER_STATUS_STOPPED);
  }
}

TEST_F(PlayerRobustnessTest, WholeFilesWhoseStreamsStopBeforeTheContainerEndComplete) {
  for (const std::string& path : {media.slowFrames(), media.shortAudioTrack()}) {
    SCOPED_TRACE(path);
    events.clear();
    const auto all = playToTheEnd(path);
    std::int64_t duration = 0;
    ASSERT_EQ(player->GetDuration(&duration), MZC::MZ_OK);
    EXPECT_EQ(find(all, VORTA_PLAYER_EVENT_Error), nullptr);
    ASSERT_NE(find(all, VORTA_PLAYER_EVENT_Complete), nullptr);
    const auto times = positionsOf(all);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), duration);
  }
}

TEST_F(PlayerRobustnessTest, ASubtitleThatOutlastsThePictureNeitherLengthensNorFailsTheMedia) {
  for (const char* kind : {"mkv", "mp4"}) {
    SCOPED_TRACE(kind);
    events.clear();
    const auto all = playToTheEnd(media.longSubtitle(kind));
    std::int64_t duration = 0;
    ASSERT_EQ(player->GetDuration(&duration), MZC::MZ_OK);
    EXPECT_NEAR(duration, 4000, 100);  // the picture and sound, not the 16 s of the last cue
    EXPECT_EQ(find(all, VORTA_PLAYER_EVENT_Error), nullptr);
    EXPECT_NE(find(all, VORTA_PLAYER_EVENT_Complete), nullptr);
    EXPECT_EQ(positionsOf(all).back(), duration);

    // A start position past the picture but within the cue is past the end: it opens at the top.
    events.clear();
    openPrepared(media.longSubtitle(kind), 10);
    const auto opened = positionsOf(events.events());
    ASSERT_FALSE(opened.empty());
    EXPECT_LT(opened.front(), 100);
  }
}

TEST_F(PlayerRobustnessTest, DamageThatTheDecoderGetsOverStillCompletes) {
  const auto all = playToTheEnd(media.zeroedMiddle());
  EXPECT_EQ(find(all, VORTA_PLAYER_EVENT_Error), nullptr);
  ASSERT_NE(find(all, VORTA_PLAYER_EVENT_Complete), nullptr);
  EXPECT_NEAR(positionsOf(all).back(), 4000, 100);
}

}  // namespace
}  // namespace vxtest
