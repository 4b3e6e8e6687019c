// The playback engine beside FFmpeg and libmpv doing the same work in the same process and run: open to
// prepared (libmpv loading the file to its first frame), one media-info query (FFmpeg's open and stream
// probe) and one thumbnail (FFmpeg's open, seek, decode and scale of one frame). Each benchmark times
// both alike, in alternation, and reports both and their ratio (engine / reference).
//
// A media-info query is asynchronous: the caller hands it to the engine's worker thread and waits for its
// callback, two thread switches that the direct FFmpeg call does not pay. The query benchmarks therefore
// also time FFmpeg's same work handed to a bare worker thread and waited for on the same kind of event
// (the "handed-off" reference): engine_per_reference is the ratio to the direct call, engine_per_handed_off
// the ratio to the same work with the same hand-off, which is what the engine itself adds. The paired
// ratios are the medians of each round's ratios. All threads run on one CPU (see stayOnOneCpu).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <mpv/client.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "outside/vxengine/ComObject.h"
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

// The bench's scratch folder with its input, an H.264 + AAC MP4 of 10 s at 1280x720; removed with
// everything in it when main returns.
class BenchMedia {
 public:
  BenchMedia()
      : dir_(std::filesystem::temp_directory_path() / ("bench-engine-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    clip_ = (dir_ / "clip.mp4").string();
    try {
      makeClip();
    } catch (...) {
      removeFolder();
      throw;
    }
  }
  ~BenchMedia() { removeFolder(); }
  BenchMedia(const BenchMedia&) = delete;
  BenchMedia& operator=(const BenchMedia&) = delete;

  const std::string& clip() const { return clip_; }

 private:
  void makeClip() {
    run({"ffmpeg",
         "-nostdin",
         "-y",
         "-f",
         "lavfi",
         "-i",
         "testsrc=size=1280x720:rate=25:duration=10",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:duration=10",
         "-c:v",
         "libx264",
         "-preset",
         "ultrafast",
         "-g",
         "50",
         "-pix_fmt",
         "yuv420p",
         "-c:a",
         "aac",
         "-shortest",
         clip_});
  }
  void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
  std::string clip_;
};

BenchMedia* media = nullptr;  // owned by main

MZPlayer::IGlobalService* engine() {
  MZPlayer_InitializeSDK(U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}", 200, MZPlayer::SDK_USING_MODE_PLAYER);
  return MZPlayer_GetGlobalService();
}

// Per-run times of the engine and of the reference doing the same work, taken in turn, with the
// process's page faults and context switches during each.
struct Timings {
  std::vector<double> engine;
  std::vector<double> reference;
  std::vector<double> handedOff;  // the reference's work on a bare worker thread; empty where not timed
  std::vector<double> engineFaults, referenceFaults;
  std::vector<double> engineSwitches, referenceSwitches;
};

struct Usage {
  long faults = 0;
  long switches = 0;
  static Usage now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw + usage.ru_nivcsw};
  }
};

// Times job, and counts the page faults and context switches of the process while it runs.
double measure(const std::function<void()>& job,
               std::vector<double>& times,
               std::vector<double>& faults,
               std::vector<double>& switches) {
  const Usage before = Usage::now();
  const double s = secondsOf(job);
  const Usage after = Usage::now();
  times.push_back(s);
  faults.push_back(static_cast<double>(after.faults - before.faults));
  switches.push_back(static_cast<double>(after.switches - before.switches));
  return s;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const double at = p * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double median(const std::vector<double>& values) {
  return percentile(values, 0.5);
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values)
    sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The median of the ratios of each round's times: the two sides of a round run back to back, so a slow
// spell of the machine (another guest, a CPU clocked down) stretches both and cancels out.
double pairedRatio(const std::vector<double>& engine, const std::vector<double>& reference) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(engine.size(), reference.size()); ++i) {
    if (reference[i] > 0)
      ratios.push_back(engine[i] / reference[i]);
  }
  return median(ratios);
}

// The mean ratio, and the ratio of the medians: a short run of a few milliseconds is easily stretched by a
// thread that wakes late, so the medians are the steadier figure on a busy machine. The 90th percentiles
// show the tail; page faults and context switches per run say where a difference comes from.
void report(benchmark::State& state, const Timings& timings) {
  state.counters["engine_ms"] = mean(timings.engine) * 1000;
  state.counters["reference_ms"] = mean(timings.reference) * 1000;
  state.counters["engine_per_reference"] = mean(timings.engine) / mean(timings.reference);
  state.counters["median_engine_per_reference"] = median(timings.engine) / median(timings.reference);
  state.counters["p90_engine_per_reference"] =
      percentile(timings.engine, 0.9) / percentile(timings.reference, 0.9);
  state.counters["paired_engine_per_reference"] = pairedRatio(timings.engine, timings.reference);
  if (!timings.handedOff.empty()) {
    state.counters["handed_off_ms"] = mean(timings.handedOff) * 1000;
    state.counters["engine_per_handed_off"] = mean(timings.engine) / mean(timings.handedOff);
    state.counters["median_engine_per_handed_off"] = median(timings.engine) / median(timings.handedOff);
    state.counters["paired_engine_per_handed_off"] = pairedRatio(timings.engine, timings.handedOff);
  }
  if (!timings.engineFaults.empty()) {
    state.counters["engine_faults"] = mean(timings.engineFaults);
    state.counters["reference_faults"] = mean(timings.referenceFaults);
    state.counters["engine_switches"] = mean(timings.engineSwitches);
    state.counters["reference_switches"] = mean(timings.referenceSwitches);
  }
}

// Runs a benchmark's body; a failure ends the benchmark with its message instead of the process, so main
// returns and the scratch folder goes.
void guarded(benchmark::State& state, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// ---- Open to prepared, against libmpv itself ----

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

struct MpvDestroyer {
  void operator()(mpv_handle* mpv) const { mpv_terminate_destroy(mpv); }
};

// A bare libmpv player set up as the engine sets up its own, loading a file paused to its first frame.
class BareMpv {
 public:
  BareMpv() : mpv_(mpv_create()) {
    for (const auto& [name, value] : {std::pair{"config", "no"},
                                      {"terminal", "no"},
                                      {"ao", "null"},
                                      {"vo", "null"},
                                      {"idle", "yes"},
                                      {"pause", "yes"},
                                      {"hwdec", "no"}}) {
      mpv_set_option_string(mpv_.get(), name, value);
    }
    mpv_initialize(mpv_.get());
  }
  void loadToFirstFrame(const std::string& path) {
    const char* load[] = {"loadfile", path.c_str(), "replace", nullptr};
    mpv_command(mpv_.get(), load);
    waitFor(MPV_EVENT_PLAYBACK_RESTART);
  }
  void stop() {
    const char* stop[] = {"stop", nullptr};
    mpv_command(mpv_.get(), stop);
    waitFor(MPV_EVENT_IDLE);
  }

 private:
  void waitFor(mpv_event_id id) {
    while (true) {
      const mpv_event* event = mpv_wait_event(mpv_.get(), 30);
      if (event->event_id == id)
        return;
      if (event->event_id == MPV_EVENT_NONE)
        throw std::runtime_error("libmpv sent nothing for 30 s");
    }
  }
  std::unique_ptr<mpv_handle, MpvDestroyer> mpv_;
};

void BM_OpenToPrepared(benchmark::State& state) {
  guarded(state, [&] {
    const std::string& path = media->clip();
    const std::u32string url = pal::utf32FromUtf8(
        "kivolive://sso/localfile=" + pal::percentEscape(path, pal::unreservedCharacters()) +
        "&pathencoded=1");
    // The waiter outlives the player, which holds it until it is released.
    StatusWaiter waiter;
    MZC::ComPtr<MZPlayer::IVortaPlayer> player;
    engine()->CreatePlayer(0, player.put());
    player->Initialize(nullptr, 0, 0);
    player->SetEventHandler(&waiter);
    BareMpv bare;
    Timings timings;
    for (auto _ : state) {
      const double s = secondsOf([&] {
        player->Open(url.c_str(), nullptr);
        waiter.waitFor(MZPlayer::VORTA_PLAYER_STATUS_PREPARED);
      });
      state.SetIterationTime(s);
      timings.engine.push_back(s);
      player->Stop();
      waiter.waitFor(MZPlayer::VORTA_PLAYER_STATUS_STOPPED);
      timings.reference.push_back(secondsOf([&] { bare.loadToFirstFrame(path); }));
      bare.stop();
    }
    player.reset();
    report(state, timings);
  });
}
BENCHMARK(BM_OpenToPrepared)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- Media information and thumbnails, against FFmpeg itself ----

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

// FFmpeg's open and stream probe with the engine's fast probe limits.
FormatPtr ffmpegOpen(const std::string& path) {
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "probesize", "1000000", 0);
  av_dict_set(&options, "analyzeduration", "1000000", 0);
  const int rc = avformat_open_input(&raw, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0)
    throw std::runtime_error("FFmpeg cannot open the clip");
  FormatPtr format(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0)
    throw std::runtime_error("FFmpeg cannot read the streams");
  return format;
}

// FFmpeg's seek to the key frame at or before positionMs, decode of it and scale to width x height RGBA.
void ffmpegThumbnail(const std::string& path, std::int64_t positionMs, int width, int height) {
  FormatPtr format = ffmpegOpen(path);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0)
    throw std::runtime_error("no video");
  AVStream* stream = format->streams[index];
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  decoder->thread_count = 1;
  avcodec_open2(decoder.get(), codec, nullptr);
  av_seek_frame(format.get(), index, av_rescale_q(positionMs, AVRational{1, 1000}, stream->time_base),
                AVSEEK_FLAG_BACKWARD);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  bool have = false;
  while (!have && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
      have = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
    av_packet_unref(packet.get());
  }
  if (!have)
    throw std::runtime_error("FFmpeg decoded no frame");
  std::unique_ptr<SwsContext, void (*)(SwsContext*)> sws(
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width, height,
                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr),
      sws_freeContext);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {width * 4, 0, 0, 0};
  sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, strides);
  benchmark::DoNotOptimize(pixels.data());
}

// One media-info query (and, with a position, one thumbnail), waited for on an event. Reference counted:
// the engine holds the callback until Invoke has returned, which may be after the waiter has woken.
class Query : public vxengine::ComObject<MZPlayer::IAsyncCallback> {
 public:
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

// The least an asynchronous query can cost beside its work: one thread that sleeps until a job is posted,
// runs it and signals an event the caller waits on, as the engine's worker and the bench's query do.
class HandOff {
 public:
  HandOff() : thread_([this] { loop(); }) {}
  ~HandOff() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Runs job on the worker and waits for it; rethrows what it threw.
  void run(const std::function<void()>& job) {
    done_->ResetEvent();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back([this, job] {
        try {
          job();
        } catch (...) {
          failure_ = std::current_exception();
        }
        done_->SetEvent();
      });
    }
    wake_.notify_one();
    WaitForSingleEvent(done_, MZ_WAIT_INFINITE);
    if (failure_)
      std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void loop() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
          return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::shared_ptr<MZC::CConditionEvent> done_ = std::make_shared<MZC::CConditionEvent>();
  std::thread thread_;  // last: started once everything it uses exists
};

// Times one iteration of a query benchmark: the engine, the reference called directly and the reference
// handed off, each going first in turn, so that none always finds the file's data freshly touched.
// Returns the engine's time.
double timeQueryRound(int round,
                      const std::function<void()>& engineQuery,
                      const std::function<void()>& referenceWork,
                      HandOff& handOff,
                      Timings& timings) {
  std::vector<double> unusedFaults, unusedSwitches;
  const std::function<void()> sides[3] = {
      [&] { measure(engineQuery, timings.engine, timings.engineFaults, timings.engineSwitches); },
      [&] { measure(referenceWork, timings.reference, timings.referenceFaults, timings.referenceSwitches); },
      [&] { measure([&] { handOff.run(referenceWork); }, timings.handedOff, unusedFaults, unusedSwitches); },
  };
  for (int i = 0; i < 3; ++i)
    sides[(round + i) % 3]();
  return timings.engine.back();
}

void BM_MediaInfo(benchmark::State& state) {
  guarded(state, [&] {
    const std::string& path = media->clip();
    MZC::ComPtr<MZPlayer::IMediaInfoAttributes> attributes;
    engine()->CreateMediaInfoAttributes(attributes.put());
    attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_GET_INFO_FAST, true);
    auto query = MZC::ComPtr<Query>::adopt(vxengine::makeCom<Query>());
    HandOff handOff;
    Timings timings;
    int round = 0;
    for (auto _ : state) {
      state.SetIterationTime(timeQueryRound(
          round++, [&] { query->runOn(path, attributes.get()); },
          [&] { benchmark::DoNotOptimize(ffmpegOpen(path)); }, handOff, timings));
    }
    report(state, timings);
  });
}
BENCHMARK(BM_MediaInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Thumbnail(benchmark::State& state) {
  guarded(state, [&] {
    const std::string& path = media->clip();
    MZC::ComPtr<MZPlayer::IMediaInfoAttributes> attributes;
    engine()->CreateMediaInfoAttributes(attributes.put());
    attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_GET_INFO_FAST, true);
    attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, true);
    attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS, 4000);
    attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH, 320);
    attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT, 180);
    auto query = MZC::ComPtr<Query>::adopt(vxengine::makeCom<Query>());
    HandOff handOff;
    Timings timings;
    int round = 0;
    for (auto _ : state) {
      state.SetIterationTime(timeQueryRound(
          round++,
          [&] {
            query->runOn(path, attributes.get());
            if (!query->thumbnail)
              throw std::runtime_error("no thumbnail");
          },
          [&] { ffmpegThumbnail(path, 4000, 320, 180); }, handOff, timings));
    }
    report(state, timings);
  });
}
BENCHMARK(BM_Thumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Keeps the process, and every thread it starts from now on, on the CPU it is running on. The CPUs of a
// virtual machine need not run alike (one of eight here took 1.7 times as long for the same query), and
// the side whose thread the scheduler happened to put on a slow one would decide the ratio.
void stayOnOneCpu() {
  const int cpu = sched_getcpu();
  if (cpu < 0)
    return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) == 0)
    std::fprintf(stderr, "bench_engine: all threads on CPU %d\n", cpu);
}

}  // namespace

int main(int argc, char** argv) {
  // The bench measures work, not sound: the engine's null audio output, as in the tests.
  setenv("PLAYER_AUDIO_OUTPUT", "null", 1);
  stayOnOneCpu();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  try {
    BenchMedia scratch;
    media = &scratch;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    media = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_engine: %s\n", e.what());
    return 1;
  }
  return 0;
}
