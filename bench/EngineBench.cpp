// The playback engine beside the ffmpeg tools doing the same job: open to prepared (ffmpeg decoding the
// first frame), one media-info query (ffprobe) and one thumbnail (ffmpeg -ss ... -frames:v 1). Each
// benchmark times the engine and the tool alike and reports both and their ratio (engine / tool).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerSDK.h"
#include "outside/vxengine/VXCommon.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/URL.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a tool with an argument vector (no shell), output discarded; throws when it fails.
void run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " failed");
}

double secondsOf(const std::function<void()>& job) {
  const auto start = Clock::now();
  job();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bench input: an H.264 + AAC MP4 of 2 s at 320x240, made once per run.
const std::string& clip() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("bench-engine-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "clip.mp4").string();
    run({"ffmpeg",
         "-nostdin",
         "-y",
         "-f",
         "lavfi",
         "-i",
         "testsrc=size=320x240:rate=25:duration=2",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:duration=2",
         "-c:v",
         "libx264",
         "-preset",
         "ultrafast",
         "-pix_fmt",
         "yuv420p",
         "-c:a",
         "aac",
         "-shortest",
         file});
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(clip()).parent_path()); });
    return file;
  }();
  return path;
}

MZPlayer::IGlobalService* engine() {
  MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, MZPlayer::SDK_USING_MODE_PLAYER);
  return MZPlayer_GetGlobalService();
}

void report(benchmark::State& state, double engineSeconds, double toolSeconds, std::int64_t runs) {
  state.counters["engine_ms"] = engineSeconds * 1000 / runs;
  state.counters["tool_ms"] = toolSeconds * 1000 / runs;
  state.counters["engine_per_tool"] = engineSeconds / toolSeconds;
}

// Waits for one status of a player.
class StatusWaiter : public MZPlayer::ICoreEventHandler {
 public:
  MZC::HRESULT QueryInterface(const MZC::GUID&, void**) override { return MZC::MZ_E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  void HandleEvent(MZPlayer::ICoreEvent* event) override {
    if (event->GetEventId() != MZPlayer::VORTA_PLAYER_EVENT_StatusChanged)
      return;
    MZPlayer::StatusChangedValue value{};
    if (event->GetValue(&value, sizeof value) < 0)
      return;
    std::lock_guard lock(mutex_);
    status_ = value.currentStatus;
    changed_.notify_all();
  }
  void waitFor(std::int32_t status) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(30), [&] { return status_ == status; })) {
      throw std::runtime_error("the engine did not reach status " + std::to_string(status));
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int32_t status_ = -1;
};

void BM_OpenToPrepared(benchmark::State& state) {
  const std::string path = clip();
  const std::u32string url = pal::utf32FromUtf8(
      "kivolive://sso/localfile=" + pal::percentEscape(path, pal::unreservedCharacters()) + "&pathencoded=1");
  MZC::ComPtr<MZPlayer::IVortaPlayer> player;
  engine()->CreatePlayer(0, player.put());
  player->Initialize(nullptr, 0, 0);
  StatusWaiter waiter;
  player->SetEventHandler(&waiter);
  double engineSeconds = 0, toolSeconds = 0;
  for (auto _ : state) {
    const double s = secondsOf([&] {
      player->Open(url.c_str(), nullptr);
      waiter.waitFor(MZPlayer::VORTA_PLAYER_STATUS_PREPARED);
    });
    state.SetIterationTime(s);
    engineSeconds += s;
    state.PauseTiming();
    player->Stop();
    waiter.waitFor(MZPlayer::VORTA_PLAYER_STATUS_STOPPED);
    toolSeconds += secondsOf([&] {
      run({"ffmpeg", "-nostdin", "-i", path, "-frames:v", "1", "-f", "null", "-"});
    });
    state.ResumeTiming();
  }
  report(state, engineSeconds, toolSeconds, state.iterations());
}
BENCHMARK(BM_OpenToPrepared)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One media-info query (and, with a position, one thumbnail), waited for on an event.
class Query : public MZPlayer::IAsyncCallback {
 public:
  MZC::HRESULT QueryInterface(const MZC::GUID&, void**) override { return MZC::MZ_E_NOINTERFACE; }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  MZC::HRESULT Invoke(MZPlayer::IAsyncResult* result) override {
    MZC::ComPtr<MZPlayer::IMediaInfo> info;
    status = engine()->EndCreateMediaInfo(result, info.put());
    if (info)
      thumbnail = info->CheckCapture() == MZC::MZ_OK;
    done->SetEvent();
    return MZC::MZ_OK;
  }
  void runOn(const std::string& path, MZPlayer::IMediaInfoAttributes* attributes) {
    done->ResetEvent();
    const std::u32string wide = pal::utf32FromUtf8(path);
    engine()->BeginCreateMediaInfo(wide.c_str(), attributes, this, nullptr);
    WaitForSingleEvent(done, MZ_WAIT_INFINITE);
    if (status < 0)
      throw std::runtime_error("media-info query failed");
  }
  MZC::HRESULT status = 0;
  bool thumbnail = false;
  std::shared_ptr<MZC::CConditionEvent> done = std::make_shared<MZC::CConditionEvent>();
};

void BM_MediaInfo(benchmark::State& state) {
  const std::string path = clip();
  MZC::ComPtr<MZPlayer::IMediaInfoAttributes> attributes;
  engine()->CreateMediaInfoAttributes(attributes.put());
  attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_GET_INFO_FAST, true);
  Query query;
  double engineSeconds = 0, toolSeconds = 0;
  for (auto _ : state) {
    const double s = secondsOf([&] { query.runOn(path, attributes.get()); });
    state.SetIterationTime(s);
    engineSeconds += s;
    state.PauseTiming();
    toolSeconds += secondsOf([&] { run({"ffprobe", "-v", "error", "-show_format", "-show_streams", path}); });
    state.ResumeTiming();
  }
  report(state, engineSeconds, toolSeconds, state.iterations());
}
BENCHMARK(BM_MediaInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Thumbnail(benchmark::State& state) {
  const std::string path = clip();
  const std::string out = (std::filesystem::path(path).parent_path() / "thumb.rgba").string();
  MZC::ComPtr<MZPlayer::IMediaInfoAttributes> attributes;
  engine()->CreateMediaInfoAttributes(attributes.put());
  attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, true);
  attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS, 1000);
  attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH, 160);
  attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT, 120);
  Query query;
  double engineSeconds = 0, toolSeconds = 0;
  for (auto _ : state) {
    const double s = secondsOf([&] { query.runOn(path, attributes.get()); });
    state.SetIterationTime(s);
    engineSeconds += s;
    if (!query.thumbnail)
      throw std::runtime_error("no thumbnail");
    state.PauseTiming();
    toolSeconds += secondsOf([&] {
      run({"ffmpeg", "-nostdin", "-y", "-ss", "1", "-i", path, "-frames:v", "1", "-s", "160x120", "-f",
           "rawvideo", "-pix_fmt", "rgba", out});
    });
    state.ResumeTiming();
  }
  report(state, engineSeconds, toolSeconds, state.iterations());
}
BENCHMARK(BM_Thumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
