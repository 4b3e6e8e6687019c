#include "outside/vxengine/engine/PlayerCore.h"

#include <mpv/client.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>

#include "outside/vxengine/engine/AudioLibraryLogs.h"
#include "outside/vxengine/engine/CoreEvent.h"
#include "outside/vxengine/engine/EngineLog.h"
#include "outside/vxengine/engine/EngineOpenURL.h"
#include "outside/vxengine/engine/EngineSettings.h"
#include "outside/vxengine/engine/MediaInfoObject.h"
#include "outside/vxengine/engine/MediaProbe.h"
#include "outside/vxengine/engine/MpvGlVideoDrawer.h"
#include "outside/vxengine/engine/MpvTracks.h"
#include "outside/vxengine/engine/MpvVideoRenderer.h"
#include "outside/vxengine/engine/RetiredThreads.h"
#include "pal/dispatch/MainThread.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/VideoOutput.h"
#include "pal/ui/VideoView.h"

namespace vxengine {
namespace {

using namespace MZPlayer;
using Clock = std::chrono::steady_clock;

// Current-time events while playing, independent of the frame rate.
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// A media whose data ends more than this before the duration its container declares did not play to
// its end (a truncated or damaged file). The last frame of a complete file ends up to a frame or an
// audio block before the declared duration, far less than this.
constexpr std::int64_t kEarlyEndMs = 1000;

bool isLoaded(std::int32_t status) {
  return status >= VORTA_PLAYER_STATUS_OPENED && status <= VORTA_PLAYER_STATUS_PAUSED;
}

// How libmpv's end-of-file errors become the engine's error triple. The detail is FFmpeg's code for the
// same failure, as everywhere in the engine (see VORTA_MAJOR_ERROR).
struct ErrorMapping {
  int mpvError;
  std::int32_t module;
  std::int32_t major;
  std::int32_t detail;
};
constexpr ErrorMapping kEndErrors[] = {
    {MPV_ERROR_LOADING_FAILED, VORTA_MODULE_DEMUX, VORTA_ERROR_UNSUPPORTED_FORMAT, AVERROR_INVALIDDATA},
    {MPV_ERROR_UNKNOWN_FORMAT, VORTA_MODULE_DEMUX, VORTA_ERROR_UNSUPPORTED_FORMAT, AVERROR_INVALIDDATA},
    {MPV_ERROR_NOTHING_TO_PLAY, VORTA_MODULE_PLAYBACK, VORTA_ERROR_NO_PLAYABLE_STREAM,
     AVERROR_STREAM_NOT_FOUND},
    {MPV_ERROR_AO_INIT_FAILED, VORTA_MODULE_PLAYBACK, VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EXTERNAL},
    {MPV_ERROR_VO_INIT_FAILED, VORTA_MODULE_PLAYBACK, VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EXTERNAL},
    {MPV_ERROR_NOMEM, VORTA_MODULE_PLAYBACK, VORTA_ERROR_PLAYBACK_FAILED, AVERROR(ENOMEM)},
};

// A start position that leaves less than this of the media to play is at its end.
constexpr std::int64_t kEndMarginMs = 1000;

// The libmpv hook run once a file's headers are read and before its start position is sought.
constexpr const char* kPreloadedHook = "on_preloaded";

// Said once per process: a machine without sound stays without sound for every player.
std::atomic<bool> noAudioDeviceLogged{false};

// FFmpeg's filters for the four colour values (-100 to 100 each), as libmpv's own controls scale them:
// brightness adds up to the full range, contrast and saturation scale by 0 to 2, hue turns by up to half a
// circle. Empty when every value is 0, so that an untouched picture passes unfiltered.
std::string colourGraph(const PlayerCore::PictureColour& colour) {
  auto number = [](double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(std::begin(text), std::end(text), value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
  };
  std::string graph;
  if (colour.brightness || colour.contrast || colour.saturation) {
    graph = "eq=brightness=" + number(colour.brightness / 100.0) +
            ":contrast=" + number(1 + colour.contrast / 100.0) +
            ":saturation=" + number(1 + colour.saturation / 100.0);
  }
  if (colour.hue)
    graph += (graph.empty() ? "" : ",") + std::string("hue=h=") + number(colour.hue * 1.8);
  return graph;
}

}  // namespace

void MpvDestroyer::operator()(mpv_handle* mpv) const {
  mpv_terminate_destroy(mpv);
}

const PlayerCore::EventRow PlayerCore::kEventTable[] = {
    {MPV_EVENT_LOG_MESSAGE, &PlayerCore::onLogMessage},
    {MPV_EVENT_START_FILE, &PlayerCore::onStartFile},
    {MPV_EVENT_FILE_LOADED, &PlayerCore::onFileLoaded},
    {MPV_EVENT_VIDEO_RECONFIG, &PlayerCore::onVideoReconfig},
    {MPV_EVENT_PLAYBACK_RESTART, &PlayerCore::onPlaybackRestart},
    {MPV_EVENT_END_FILE, &PlayerCore::onEndFile},
    {MPV_EVENT_SHUTDOWN, &PlayerCore::onShutdown},
    {MPV_EVENT_PROPERTY_CHANGE, &PlayerCore::onPropertyChange},
    {MPV_EVENT_HOOK, &PlayerCore::onHook},
    {MPV_EVENT_COMMAND_REPLY, &PlayerCore::onCommandReply},
};

// Observed with the row's index as reply id.
const PlayerCore::PropertyRow PlayerCore::kPropertyTable[] = {
    {"time-pos", MPV_FORMAT_DOUBLE, &PlayerCore::onTimePos},
    {"duration", MPV_FORMAT_DOUBLE, &PlayerCore::onDuration},
    {"current-ao", MPV_FORMAT_STRING, &PlayerCore::onAudioOutput},
};

PlayerCore::PlayerCore() = default;

PlayerCore::~PlayerCore() {
  shutdown();
}

MZC::HRESULT PlayerCore::initialize(pal::VideoView* view) {
  std::unique_lock life(lifeMutex_);
  if (alive_ || everInitialized_)
    return MZC::MZ_E_UNEXPECTED;
  MpvHandle mpv(mpv_create());
  if (!mpv)
    return MZC::MZ_E_OUTOFMEMORY;
  AudioLibraryLogs::install();
  const std::string audioOutput = EngineSettings::audioOutput();
  automaticAudio_ = audioOutput.empty();
  const std::pair<const char*, const char*> options[] = {
      {"config", "no"},
      {"terminal", "no"},
      {"input-default-bindings", "no"},
      {"osc", "no"},
      {"load-scripts", "no"},
      // libmpv's built-in statistics page and console are key-driven overlays of its own window; with
      // its key bindings off nothing can show them, yet each would keep a Lua state and a thread.
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"ytdl", "no"},
      // A local file never makes the player go to the network: references inside a file (playlists,
      // HLS lists, mov references, ordered chapters, archives) are not followed, so a playlist file
      // fails as an unrecognised format, and FFmpeg's protocols are limited to files in any case.
      {"access-references", "no"},
      {"load-unsafe-playlists", "no"},
      {"stream-lavf-o", "protocol_whitelist=file"},
      // Sound through the desktop's audio; without a device the media plays on silently.
      {"audio-fallback-to-null", "yes"},
      {"vo", view ? "libmpv" : "null"},
      {"hwdec", "no"},
      // libmpv's own rotation (from the media's display matrix) brings its software renderer down; the
      // picture is turned by a filter instead (applyMediaRotation), so the renderer only sees upright
      // frames.
      {"video-rotate", "no"},
      {"idle", "yes"},
      {"keep-open", "no"},
      {"volume-max", "1000"},
      {"audio-display", "no"},
      // The stream is named after the file alone in the desktop's mixer.
      {"title", "${media-title}"},
      {"sub-auto", "no"},
      {"hr-seek", "yes"},
      {"pause", "yes"},
  };
  for (const auto& [name, value] : options)
    mpv_set_option_string(mpv.get(), name, value);
  // The desktop's mixer lists the stream under the running program's name.
  mpv_set_option_string(mpv.get(), "audio-client-name", program_invocation_short_name);
  if (!automaticAudio_ && mpv_set_option_string(mpv.get(), "ao", audioOutput.c_str()) < 0)
    VX_LOG(LOG_LEVEL_WARNING, "unknown audio output " + audioOutput + "; libmpv chooses");
  if (mpv_initialize(mpv.get()) < 0)
    return MZC::MZ_E_FAIL;
  mpv_request_log_messages(mpv.get(), "warn");
  for (std::size_t i = 0; i < std::size(kPropertyTable); ++i) {
    mpv_observe_property(mpv.get(), i, kPropertyTable[i].name,
                         static_cast<mpv_format>(kPropertyTable[i].format));
  }
  // libmpv waits at this point of every open (the file's headers read, its duration known, before the
  // start position is sought) until the event thread has looked at the start position.
  mpv_hook_add(mpv.get(), 0, kPreloadedHook, 0);
  if (view && !startVideo(mpv.get(), view))
    return MZC::MZ_E_FAIL;
  mpv_ = std::move(mpv);
  alive_ = true;
  everInitialized_ = true;
  // Built before the first event thread starts: see RetiredThreads.
  RetiredThreads::shared();
  eventThread_ = std::thread([self = shared_from_this(), finished = eventThreadFinished_]() mutable {
    self->eventLoop();
    self.reset();  // the player may be destroyed here, on its own thread
    finished->store(true);
  });
  return MZC::MZ_OK;
}

MZC::HRESULT PlayerCore::shutdown() {
  {
    std::unique_lock life(lifeMutex_);
    if (!alive_) {
      life.unlock();
      // A shutdown under way on another thread may still be drawing into the view that this caller
      // is about to free.
      stopRenderer();
      return MZC::MZ_E_UNEXPECTED;
    }
    alive_ = false;
    quit_ = true;
    // libmpv's own teardown waits for the files it still reads.
    abortSubtitleReads(true);
    mpv_wakeup(mpv_.get());
  }
  if (eventThread_.joinable()) {
    if (eventThread_.get_id() == std::this_thread::get_id()) {
      // The thread cannot join itself: the loop tears down when the handler returns, and the thread
      // is joined by RetiredThreads, at the latest at exit, so it never runs on into the process's
      // teardown. The renderer stops now, though: whoever shut the player down (its host letting go
      // of it from inside a handler) frees the view as soon as this returns.
      stopRenderer();
      RetiredThreads::shared().adopt(std::move(eventThread_), eventThreadFinished_);
      return MZC::MZ_OK;
    }
    eventThread_.join();
  }
  teardown();
  return MZC::MZ_OK;
}

void PlayerCore::teardown() {
  stopRenderer();
  mpv_.reset();
  std::lock_guard lock(mutex_);
  handler_.reset();
  subtitleHandler_.reset();
  tasks_.clear();
}

bool PlayerCore::startVideo(mpv_handle* mpv, pal::VideoView* view) {
  view_ = view;
  const pal::VideoOutputChoice output = pal::VideoOutput::choice();
  if (output.path == pal::VideoOutputPath::Software) {
    VX_LOG(LOG_LEVEL_INFO, "video output: software (" + output.reason + ")");
    return startSoftwareRenderer(mpv);
  }
  VX_LOG(LOG_LEVEL_INFO,
         "video output: OpenGL chosen (" + output.reason + "), waiting for the view's GL area");
  std::weak_ptr<PlayerCore> weak = weak_from_this();
  auto drawer = std::make_shared<MpvGlVideoDrawer>(mpv, [weak](bool ok, const std::string& why) {
    if (auto self = weak.lock())
      self->glAttached(ok, why);
  });
  std::weak_ptr<pal::VideoView> glView = view->sharedFrom<pal::VideoView>();
  {
    std::lock_guard lock(rendererMutex_);
    glDrawer_ = drawer;
    glView_ = glView;
  }
  videoSettled_ = false;
  pal::MainThread::run([glView, drawer] {
    if (auto shown = glView.lock())
      shown->setGlDrawer(drawer);
  });
  return true;
}

bool PlayerCore::startSoftwareRenderer(mpv_handle* mpv) {
  auto renderer = std::make_unique<MpvVideoRenderer>();
  if (!renderer->start(mpv, view_, &videoWidth_, &videoHeight_))
    return false;
  std::lock_guard lock(rendererMutex_);
  renderer_ = std::move(renderer);
  return true;
}

void PlayerCore::glAttached(bool ok, const std::string& why) {
  std::shared_lock life(lifeMutex_);
  if (!alive_)
    return;
  if (ok) {
    VX_LOG(LOG_LEVEL_INFO, "video output: OpenGL drawing in the view's GL area, hardware decoding auto-safe");
    post([this] {
      mpv_set_property_string(mpv_.get(), "hwdec", "auto-safe");
      videoSettled();
    });
    return;
  }
  VX_LOG(LOG_LEVEL_WARNING, "video output: software (" + why + ")");
  std::weak_ptr<pal::VideoView> glView;
  {
    std::lock_guard lock(rendererMutex_);
    glDrawer_.reset();
    glView = glView_;
  }
  // The host is setting its GL area up now: the view goes back to frames at the main loop's next turn.
  pal::MainThread::post([glView] {
    if (auto shown = glView.lock())
      shown->setGlDrawer(nullptr);
  });
  if (!startSoftwareRenderer(mpv_.get()))
    VX_LOG(LOG_LEVEL_ERROR, "the software video renderer failed too: no video");
  post([this] { videoSettled(); });
}

void PlayerCore::videoSettled() {
  videoSettled_ = true;
  if (auto url = std::exchange(waitingOpen_, std::nullopt))
    runOpen(*url);
}

void PlayerCore::stopRenderer() {
  std::shared_ptr<MpvGlVideoDrawer> gl;
  std::weak_ptr<pal::VideoView> glView;
  {
    std::lock_guard lock(rendererMutex_);
    if (renderer_)
      renderer_->stop();
    renderer_.reset();
    gl = std::move(glDrawer_);
    glView = glView_;
  }
  if (!gl)
    return;
  auto release = [gl, glView] {
    // The host detaches the drawer with its GL context current and lets its area go.
    gl->releaseFromHost();
    if (auto shown = glView.lock(); shown && shown->glDrawer() == gl)
      shown->setGlDrawer(nullptr);
  };
  if (pal::MainThread::isCurrent()) {
    release();
    return;
  }
  // libmpv's render context lives on the main thread, with the host's GL context, and must be freed
  // before the player is destroyed. The renderer lock is not held meanwhile: a shutdown on the main
  // thread finds nothing left to stop and goes on.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> released = done->get_future();
  pal::MainThread::post([release, done] {
    release();
    done->set_value();
  });
  released.wait();
}

MZC::HRESULT PlayerCore::withMpv(const std::function<MZC::HRESULT(mpv_handle*)>& f) {
  std::shared_lock life(lifeMutex_);
  if (!alive_)
    return MZC::MZ_E_UNEXPECTED;
  return f(mpv_.get());
}

void PlayerCore::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  mpv_wakeup(mpv_.get());  // callers hold the lifetime lock
}

MZC::HRESULT PlayerCore::setEventHandler(MZPlayer::ICoreEventHandler* handler, bool subtitle) {
  std::shared_lock life(lifeMutex_);
  if (!alive_)
    return MZC::MZ_E_UNEXPECTED;
  if (handler)
    handler->AddRef();
  auto fresh = MZC::ComPtr<MZPlayer::ICoreEventHandler>::adopt(handler);
  MZC::ComPtr<MZPlayer::ICoreEventHandler> old;
  {
    std::lock_guard lock(mutex_);
    auto& slot = subtitle ? subtitleHandler_ : handler_;
    old = std::move(slot);
    slot = std::move(fresh);
  }
  return MZC::MZ_OK;
}

// ---- Event thread ----

void PlayerCore::eventLoop() {
  while (!quit_) {
    while (!quit_) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty())
          break;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    if (quit_)
      break;
    const mpv_event* event = mpv_wait_event(mpv_.get(), waitSeconds());
    // The deadline is looked at before the event, so an open that ran out of time never becomes
    // prepared by an event that arrived late.
    checkOpenDeadline();
    abortSubtitleReads(false);
    if (event->event_id != MPV_EVENT_NONE)
      handleMpvEvent(*event);
    if (status_ == VORTA_PLAYER_STATUS_PLAYING && Clock::now() >= nextTick_) {
      nextTick_ = Clock::now() + kProgressInterval;
      if (lastPositionMs_ >= 0)
        emitProgress(lastPositionMs_);
    }
  }
  // Shut down from inside a handler: shutdown() has handed this thread to RetiredThreads and returned
  // without tearing down, so the thread tears down itself.
  if (!eventThread_.joinable())
    teardown();
}

double PlayerCore::waitSeconds() const {
  std::optional<Clock::time_point> until;
  const auto earliest = [&until](Clock::time_point t) { until = until ? std::min(*until, t) : t; };
  if (status_ == VORTA_PLAYER_STATUS_PLAYING)
    earliest(nextTick_);
  if (openDeadline_)
    earliest(*openDeadline_);
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, read] : subtitleReads_) {
      if (!read.aborted)
        earliest(read.deadline);
    }
  }
  // Nothing timed: the thread sleeps until libmpv has an event or a caller wakes it.
  if (!until)
    return -1;
  return std::max(0.0, std::chrono::duration<double>(*until - Clock::now()).count());
}

void PlayerCore::handleMpvEvent(const mpv_event& event) {
  for (const auto& row : kEventTable) {
    if (row.mpvEvent == event.event_id) {
      (this->*row.handle)(event);
      return;
    }
  }
}

void PlayerCore::emit(MZC::ComPtr<CoreEvent> event, bool subtitle) {
  MZC::ComPtr<MZPlayer::ICoreEventHandler> handler;
  {
    std::lock_guard lock(mutex_);
    handler = subtitle ? subtitleHandler_ : handler_;
  }
  if (handler && !quit_)
    handler->HandleEvent(event.get());
}

void PlayerCore::setStatus(std::int32_t status) {
  const std::int32_t previous = status_.exchange(status);
  if (previous == status)
    return;
  if (status == VORTA_PLAYER_STATUS_PLAYING)
    nextTick_ = Clock::now() + kProgressInterval;
  auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_StatusChanged));
  event->setValue(StatusChangedValue{previous, status});
  emit(event, false);
}

void PlayerCore::emitError(std::int32_t module, std::int32_t major, std::int32_t detail) {
  VX_LOG(LOG_LEVEL_ERROR, "player error: module " + std::to_string(module) + ", error " +
                              std::to_string(major) + ", detail " + std::to_string(detail));
  auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_Error));
  event->setError(module, major, detail);
  emit(event, false);
}

void PlayerCore::failCurrent(std::int32_t module, std::int32_t major, std::int32_t detail) {
  if (currentEntry_ != 0) {
    // Nothing of this entry (nor of a list libmpv may have made of it) plays on after the error.
    const char* args[] = {"stop", nullptr};
    mpv_command(mpv_.get(), args);
  }
  currentEntry_ = 0;
  awaitingPrepared_ = false;
  openDeadline_.reset();
  emitError(module, major, detail);
  setStatus(VORTA_PLAYER_STATUS_IDLE);
}

void PlayerCore::checkOpenDeadline() {
  if (!openDeadline_ || Clock::now() < *openDeadline_)
    return;
  VX_LOG(LOG_LEVEL_WARNING, "open did not become prepared within " +
                                std::to_string(EngineSettings::openTimeout().count()) + " ms");
  failCurrent(VORTA_MODULE_OPEN, VORTA_ERROR_PLAYBACK_FAILED, AVERROR(ETIMEDOUT));
}

std::int64_t PlayerCore::clampToDuration(double seconds) const {
  std::int64_t ms = std::max<std::int64_t>(std::llround(seconds * 1000), 0);
  // The last audio block can end a little after the container's duration; a host's time never passes
  // the end it was told.
  if (durationMs_ > 0)
    ms = std::min(ms, durationMs_.load());
  return ms;
}

std::optional<std::int64_t> PlayerCore::positionMs() {
  double seconds = 0;
  if (mpv_get_property(mpv_.get(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
    return std::nullopt;
  return clampToDuration(seconds);
}

void PlayerCore::emitProgress(std::int64_t position) {
  auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_Progress));
  event->setValue(ProgressValue{position});
  emit(event, false);
}

// ---- Event rows ----

void PlayerCore::onLogMessage(const mpv_event& event) {
  const auto* message = static_cast<const mpv_event_log_message*>(event.data);
  // Until an audio output plays, libmpv tries one after another: those that fail say so, although the
  // next one may play. What came of it is logged once it is known (onAudioOutput).
  const bool probingAudio =
      automaticAudio_ && audioOutput_.empty() && std::string_view(message->prefix).starts_with("ao/");
  const std::int32_t level = probingAudio                                ? LOG_LEVEL_INFO
                             : message->log_level <= MPV_LOG_LEVEL_ERROR ? LOG_LEVEL_ERROR
                             : message->log_level <= MPV_LOG_LEVEL_WARN  ? LOG_LEVEL_WARNING
                                                                         : LOG_LEVEL_INFO;
  std::string text = std::string(message->prefix) + ": " + message->text;
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  VX_LOG(level, text);
}

void PlayerCore::onStartFile(const mpv_event& event) {
  startedEntry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
}

void PlayerCore::onFileLoaded(const mpv_event&) {
  if (startedEntry_ != currentEntry_ || currentEntry_ == 0)
    return;
  double seconds = 0;
  if (mpv_get_property(mpv_.get(), "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0)
    durationMs_ = mediaDurationMs(seconds);
  awaitingPrepared_ = true;
  setStatus(VORTA_PLAYER_STATUS_OPENED);
}

void PlayerCore::onVideoReconfig(const mpv_event&) {
  std::int64_t w = 0, h = 0;
  if (mpv_get_property(mpv_.get(), "dwidth", MPV_FORMAT_INT64, &w) < 0 ||
      mpv_get_property(mpv_.get(), "dheight", MPV_FORMAT_INT64, &h) < 0) {
    w = h = 0;
  }
  videoWidth_ = static_cast<std::int32_t>(w);
  videoHeight_ = static_cast<std::int32_t>(h);
}

void PlayerCore::onPlaybackRestart(const mpv_event&) {
  if (currentEntry_ == 0)
    return;
  // The position is announced before the prepared status, so a host sees the start position first.
  // The observed position may still be the one before the seek, so it is read here.
  if (const auto position = positionMs()) {
    lastPositionMs_ = *position;
    emitProgress(*position);
  }
  if (!awaitingPrepared_)
    return;
  awaitingPrepared_ = false;
  openDeadline_.reset();
  setStatus(VORTA_PLAYER_STATUS_PREPARED);
  auto download = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_DownloadInfo));
  download->setValue(DownloadInfoValue{0, {0, 0, 0}, std::max<std::int64_t>(durationMs_, 0)});
  emit(download, false);
  if (internalSubtitlesPending_) {
    internalSubtitlesPending_ = false;
    emit(MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(SUBTITLE_EVENT_InternalLoaded)), true);
  }
}

void PlayerCore::onEndFile(const mpv_event& event) {
  const auto* end = static_cast<const mpv_event_end_file*>(event.data);
  if (end->playlist_entry_id != currentEntry_ || currentEntry_ == 0)
    return;
  switch (end->reason) {
    case MPV_END_FILE_REASON_EOF:
      if (awaitingPrepared_ || openDeadline_) {
        // The data ended before a single frame could be shown.
        failCurrent(VORTA_MODULE_PLAYBACK, VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EOF);
      } else {
        endOfMedia();
      }
      break;
    case MPV_END_FILE_REASON_ERROR: {
      std::int32_t module = VORTA_MODULE_PLAYBACK;
      std::int32_t major = VORTA_ERROR_PLAYBACK_FAILED;
      std::int32_t detail = AVERROR_UNKNOWN;
      for (const auto& mapping : kEndErrors) {
        if (mapping.mpvError == end->error) {
          module = mapping.module;
          major = mapping.major;
          detail = mapping.detail;
        }
      }
      failCurrent(module, major, detail);
      break;
    }
    case MPV_END_FILE_REASON_REDIRECT:
      // The file was a list of other media (which libmpv would go on to open): not a format the
      // player plays.
      failCurrent(VORTA_MODULE_DEMUX, VORTA_ERROR_UNSUPPORTED_FORMAT, AVERROR_INVALIDDATA);
      break;
    default:  // stopped or replaced by the player itself
      break;
  }
}

void PlayerCore::onHook(const mpv_event& event) {
  const auto* hook = static_cast<const mpv_event_hook*>(event.data);
  if (std::string_view(hook->name) == kPreloadedHook && currentEntry_ != 0 &&
      startedEntry_ == currentEntry_) {
    checkStartPosition();
    applyMediaRotation();
  }
  // libmpv holds the open until the hook is continued, whichever entry it belongs to.
  mpv_hook_continue(mpv_.get(), hook->id);
}

void PlayerCore::checkStartPosition() {
  if (startSeconds_ <= 0)
    return;
  // A host remembers a media played to its end at its duration. Opened there, the media would have
  // nothing left to show: it starts again from the top instead. The duration is the one libmpv has just
  // read from the headers; the start position is sought only after this hook.
  double seconds = 0;
  if (mpv_get_property(mpv_.get(), "duration", MPV_FORMAT_DOUBLE, &seconds) < 0 || !(seconds > 0))
    return;
  const std::int64_t durationMs = mediaDurationMs(seconds);
  if (startSeconds_ * 1000 <= durationMs - kEndMarginMs)
    return;
  VX_LOG(LOG_LEVEL_INFO, "start position " + std::to_string(startSeconds_) + " s is at the end of " +
                             std::to_string(durationMs) + " ms: starting from the top");
  mpv_set_property_string(mpv_.get(), "file-local-options/start", "0");
}

void PlayerCore::applyMediaRotation() {
  // Tracks are listed but not yet selected or decoded here: the first video track's rotation is the one
  // that will be shown.
  std::int64_t degrees = 0;
  mpv_node tracks{};
  if (mpv_get_property(mpv_.get(), "track-list", MPV_FORMAT_NODE, &tracks) >= 0) {
    if (tracks.format == MPV_FORMAT_NODE_ARRAY) {
      bool found = false;
      for (int i = 0; i < tracks.u.list->num && !found; ++i) {
        const mpv_node& track = tracks.u.list->values[i];
        if (track.format != MPV_FORMAT_NODE_MAP)
          continue;
        bool video = false;
        std::int64_t rotation = 0;
        for (int k = 0; k < track.u.list->num; ++k) {
          const std::string_view key = track.u.list->keys[k];
          const mpv_node& value = track.u.list->values[k];
          if (key == "type" && value.format == MPV_FORMAT_STRING)
            video = std::string_view(value.u.string) == "video";
          else if (key == "demux-rotation" && value.format == MPV_FORMAT_INT64)
            rotation = value.u.int64;
        }
        if (video) {
          degrees = ((rotation / 90 * 90) % 360 + 360) % 360;
          found = true;
        }
      }
    }
    mpv_free_node_contents(&tracks);
  }
  bool hflip = false, vflip = false, enhance = false;
  filters(hflip, vflip, enhance);
  {
    std::lock_guard lock(mutex_);
    if (mediaRotation_ == degrees)
      return;
    mediaRotation_ = degrees;
  }
  applyFilters(mpv_.get(), hflip, vflip, enhance, rotation());
}

void PlayerCore::onShutdown(const mpv_event&) {
  quit_ = true;
}

void PlayerCore::onPropertyChange(const mpv_event& event) {
  const auto* property = static_cast<const mpv_event_property*>(event.data);
  if (event.reply_userdata < std::size(kPropertyTable) &&
      property->format == kPropertyTable[event.reply_userdata].format) {
    (this->*kPropertyTable[event.reply_userdata].changed)(*property);
  }
}

void PlayerCore::onTimePos(const mpv_event_property& property) {
  // Between the end of the data and the end-of-file event libmpv has no position (the property comes
  // without a value and is not handled); the last one it had is where the media really ended.
  if (currentEntry_ != 0 && startedEntry_ == currentEntry_)
    lastPositionMs_ = clampToDuration(*static_cast<const double*>(property.data));
}

void PlayerCore::onDuration(const mpv_event_property& property) {
  if (currentEntry_ != 0 && startedEntry_ == currentEntry_)
    durationMs_ = mediaDurationMs(*static_cast<const double*>(property.data));
}

std::int64_t PlayerCore::mediaDurationMs(double seconds) {
  const std::int64_t ms = std::llround(seconds * 1000);
  const std::int64_t played = playedDurationMs();
  return played > 0 ? std::min(ms, played) : ms;
}

std::int64_t PlayerCore::playedDurationMs() {
  if (playedProbe_.valid()) {
    playedDurationMs_ = playedProbe_.get().value_or(-1);
  }
  return playedDurationMs_;
}

void PlayerCore::onAudioOutput(const mpv_event_property& property) {
  const char* driver = *static_cast<char* const*>(property.data);
  if (!driver || audioOutput_ == driver)
    return;
  audioOutput_ = driver;
  if (!automaticAudio_)
    return;
  if (audioOutput_ != "null") {
    VX_LOG(LOG_LEVEL_INFO, "audio output: " + audioOutput_);
  } else if (!noAudioDeviceLogged.exchange(true)) {
    VX_LOG(LOG_LEVEL_WARNING, "no audio device could be opened: playing without sound");
  }
}

void PlayerCore::endOfMedia() {
  const std::int64_t entry = currentEntry_;
  currentEntry_ = 0;
  const std::int64_t duration = std::max<std::int64_t>(durationMs_, 0);
  bool endedEarly = duration > 0 && lastPositionMs_ >= 0 && lastPositionMs_ < duration - kEarlyEndMs;
  if (endedEarly) {
    // The position is the last frame's start: a whole file whose last frame lasts long (a slide show)
    // or whose streams stop before the container's end has data up to its duration; a truncated one
    // has none past where it stopped.
    std::string path;
    {
      std::lock_guard lock(mutex_);
      path = path_;
    }
    const auto dataEnd = MediaProbe::dataEndMs(path, lastPositionMs_);
    endedEarly = !dataEnd || *dataEnd < duration - kEarlyEndMs;
  }
  if (endedEarly) {
    // A truncated or damaged file: the host hears where the data really ended, and that it was not
    // the end of the media.
    VX_LOG(LOG_LEVEL_WARNING, "the data ended at " + std::to_string(lastPositionMs_) + " ms of " +
                                  std::to_string(duration) + " ms");
    emitProgress(lastPositionMs_);
    emitError(VORTA_MODULE_DEMUX, VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EOF);
  } else {
    emitProgress(duration);
    emit(MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_Complete)), false);
  }
  // A handler that opened the next media (queued behind this event) owns the status from here.
  bool reopened = false;
  {
    std::lock_guard lock(mutex_);
    reopened = !tasks_.empty();
  }
  if (!reopened && currentEntry_ == 0 && entry != 0)
    setStatus(VORTA_PLAYER_STATUS_STOPPED);
}

// ---- Commands ----

MZC::HRESULT PlayerCore::open(const char32_t* url) {
  if (!url)
    return MZC::MZ_E_POINTER;
  std::string text = pal::utf8FromUtf32(url);
  const bool valid = EngineOpenURL::parse(text).has_value();
  const MZC::HRESULT hr = withMpv([&](mpv_handle*) {
    post([this, text] { runOpen(text); });
    return MZC::MZ_OK;
  });
  if (MZC::MZ_FAILED(hr))
    return hr;
  return valid ? MZC::MZ_OK : MZC::MZ_E_INVALIDARG;
}

void PlayerCore::runOpen(const std::string& url) {
  if (!videoSettled_) {
    waitingOpen_ = url;
    return;
  }
  if (currentEntry_ != 0) {
    const char* stopArgs[] = {"stop", nullptr};
    mpv_command(mpv_.get(), stopArgs);
    currentEntry_ = 0;
  }
  awaitingPrepared_ = false;
  internalSubtitlesPending_ = false;
  openDeadline_.reset();
  startSeconds_ = 0;
  lastPositionMs_ = -1;
  durationMs_ = -1;
  playedDurationMs_ = -1;
  playedProbe_ = {};
  videoWidth_ = 0;
  videoHeight_ = 0;
  // A subtitle still being read belongs to the media before; its end is not reported.
  abortSubtitleReads(true);
  {
    std::lock_guard lock(mutex_);
    if (std::any_of(subtitleReads_.begin(), subtitleReads_.end(),
                    [](const auto& entry) { return entry.second.codepageSet; })) {
      mpv_set_property_string(mpv_.get(), "sub-codepage", "auto");
    }
    subtitleTokens_.clear();
    subtitleReads_.clear();
    path_.clear();
  }
  auto request = EngineOpenURL::parse(url);
  VX_LOG(LOG_LEVEL_INFO, "open " + url);
  if (!request) {
    emitError(VORTA_MODULE_OPEN, VORTA_ERROR_BAD_URL, 0);
    setStatus(VORTA_PLAYER_STATUS_IDLE);
    return;
  }
  setStatus(VORTA_PLAYER_STATUS_OPENING);
  if (auto bad = MediaProbe::checkFile(request->path); bad.majorError) {
    emitError(bad.module, bad.majorError, bad.detail);
    setStatus(VORTA_PLAYER_STATUS_IDLE);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    path_ = request->path;
  }
  // FFmpeg reads where the picture and sound end while libmpv opens the file. An open that replaces this
  // one does not wait for the probe: its thread is joined once it has finished, at the latest at exit.
  std::packaged_task<std::optional<std::int64_t>()> probe(
      [path = request->path] { return MediaProbe::playedDurationMs(path); });
  playedProbe_ = probe.get_future();
  auto probed = std::make_shared<std::atomic<bool>>(false);
  RetiredThreads::shared().adopt(std::thread([probe = std::move(probe), probed]() mutable {
                                   probe();
                                   probed->store(true);
                                 }),
                                 probed);
  mpv_set_property_string(mpv_.get(), "pause", "yes");
  startSeconds_ = request->startSeconds;
  const std::string start = "start=" + std::to_string(startSeconds_);
  const char* args[] = {"loadfile", request->path.c_str(), "replace", start.c_str(), nullptr};
  mpv_node result{};
  openDeadline_ = Clock::now() + EngineSettings::openTimeout();
  const int rc = mpv_command_ret(mpv_.get(), args, &result);
  if (rc < 0) {
    failCurrent(VORTA_MODULE_OPEN, VORTA_ERROR_PLAYBACK_FAILED, AVERROR_UNKNOWN);
    return;
  }
  if (result.format == MPV_FORMAT_NODE_MAP) {
    for (int i = 0; i < result.u.list->num; ++i) {
      if (std::string(result.u.list->keys[i]) == "playlist_entry_id" &&
          result.u.list->values[i].format == MPV_FORMAT_INT64) {
        currentEntry_ = result.u.list->values[i].u.int64;
      }
    }
  }
  mpv_free_node_contents(&result);
  if (currentEntry_ == 0)
    currentEntry_ = -1;  // unknown id: accept the next file's events
}

MZC::HRESULT PlayerCore::play() {
  return withMpv([this](mpv_handle*) {
    const std::int32_t s = status_;
    if (s != VORTA_PLAYER_STATUS_PREPARED && s != VORTA_PLAYER_STATUS_PAUSED)
      return MZC::MZ_E_UNEXPECTED;
    post([this] {
      const std::int32_t now = status_;
      if (now != VORTA_PLAYER_STATUS_PREPARED && now != VORTA_PLAYER_STATUS_PAUSED)
        return;
      mpv_set_property_string(mpv_.get(), "pause", "no");
      setStatus(VORTA_PLAYER_STATUS_PLAYING);
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::pause() {
  return withMpv([this](mpv_handle*) {
    if (status_ != VORTA_PLAYER_STATUS_PLAYING)
      return MZC::MZ_E_UNEXPECTED;
    post([this] {
      if (status_ != VORTA_PLAYER_STATUS_PLAYING)
        return;
      mpv_set_property_string(mpv_.get(), "pause", "yes");
      setStatus(VORTA_PLAYER_STATUS_PAUSED);
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::stop() {
  return withMpv([this](mpv_handle*) {
    post([this] {
      waitingOpen_.reset();
      if (currentEntry_ != 0) {
        const char* args[] = {"stop", nullptr};
        mpv_command(mpv_.get(), args);
        currentEntry_ = 0;
      }
      awaitingPrepared_ = false;
      openDeadline_.reset();
      setStatus(VORTA_PLAYER_STATUS_STOPPED);
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::seek(std::int64_t ms, std::int32_t mode) {
  if (ms < 0 || (mode != 0 && mode != 1))
    return MZC::MZ_E_INVALIDARG;
  return withMpv([&](mpv_handle*) {
    if (!isLoaded(status_))
      return MZC::MZ_E_UNEXPECTED;
    post([this, ms, mode] {
      if (!isLoaded(status_))
        return;
      const std::string seconds = std::to_string(double(ms) / 1000.0);
      const char* args[] = {"seek", seconds.c_str(), mode == 1 ? "absolute+exact" : "absolute+keyframes",
                            nullptr};
      mpv_command(mpv_.get(), args);
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::duration(std::int64_t* ms) {
  if (!ms)
    return MZC::MZ_E_POINTER;
  *ms = 0;
  return withMpv([&](mpv_handle*) {
    const std::int64_t d = durationMs_;
    if (d < 0)
      return MZC::MZ_E_UNEXPECTED;
    *ms = d;
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::videoSize(std::int32_t* width, std::int32_t* height) {
  if (!width || !height)
    return MZC::MZ_E_POINTER;
  *width = *height = 0;
  return withMpv([&](mpv_handle*) {
    if (!isLoaded(status_) || videoWidth_ <= 0 || videoHeight_ <= 0)
      return MZC::MZ_E_FAIL;
    *width = videoWidth_;
    *height = videoHeight_;
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::createMediaInfo(MZPlayer::IMediaInfo** out) {
  if (!out)
    return MZC::MZ_E_POINTER;
  *out = nullptr;
  std::string path;
  const MZC::HRESULT hr = withMpv([&](mpv_handle*) {
    if (!isLoaded(status_))
      return MZC::MZ_E_UNEXPECTED;
    std::lock_guard lock(mutex_);
    path = path_;
    return path.empty() ? MZC::MZ_E_UNEXPECTED : MZC::MZ_OK;
  });
  if (MZC::MZ_FAILED(hr))
    return hr;
  auto report = std::make_unique<MediaReport>();
  if (auto bad = MediaProbe::describe(path, true, nullptr, *report); bad.majorError)
    return bad.majorError;
  *out = makeCom<MediaInfoObject>(std::move(*report));
  return MZC::MZ_OK;
}

std::int64_t PlayerCore::capture(std::int32_t kind,
                                 std::int32_t width,
                                 std::int32_t height,
                                 std::int32_t flags) {
  if (kind != 1 || width < 0 || height < 0 || flags != 0)
    return MZC::MZ_E_INVALIDARG;
  std::int64_t id = 0;
  const MZC::HRESULT hr = withMpv([&](mpv_handle*) {
    if (!isLoaded(status_))
      return MZC::MZ_E_UNEXPECTED;
    id = static_cast<std::int64_t>(nextCaptureId_++);
    post([this, id, width, height] { runCapture(static_cast<std::uint64_t>(id), width, height); });
    return MZC::MZ_OK;
  });
  return MZC::MZ_FAILED(hr) ? hr : id;
}

void PlayerCore::runCapture(std::uint64_t id, int width, int height) {
  auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(VORTA_PLAYER_EVENT_Capture));
  CaptureValue value{id, 0, 0, 0, 0, nullptr};
  mpv_node result{};
  const char* args[] = {"screenshot-raw", "video", nullptr};
  if (mpv_command_ret(mpv_.get(), args, &result) >= 0 && result.format == MPV_FORMAT_NODE_MAP) {
    std::int64_t w = 0, h = 0, stride = 0;
    std::string format;
    const mpv_byte_array* data = nullptr;
    for (int i = 0; i < result.u.list->num; ++i) {
      const std::string key = result.u.list->keys[i];
      const mpv_node& v = result.u.list->values[i];
      if (key == "w" && v.format == MPV_FORMAT_INT64)
        w = v.u.int64;
      else if (key == "h" && v.format == MPV_FORMAT_INT64)
        h = v.u.int64;
      else if (key == "stride" && v.format == MPV_FORMAT_INT64)
        stride = v.u.int64;
      else if (key == "format" && v.format == MPV_FORMAT_STRING)
        format = v.u.string;
      else if (key == "data" && v.format == MPV_FORMAT_BYTE_ARRAY)
        data = v.u.ba;
    }
    RgbaImage image;
    const bool fits = data && w > 0 && h > 0 && stride >= w * 4 &&
                      static_cast<std::int64_t>(data->size) >= stride * (h - 1) + w * 4;
    if (fits && (format == "bgr0" || format == "rgba") &&
        MediaProbe::scaleToRgba(static_cast<const std::uint8_t*>(data->data), int(w), int(h), int(stride),
                                format == "bgr0", width, height, image)) {
      value.result = 1;
      value.width = image.width;
      value.height = image.height;
      auto picture = std::make_unique<CaptureImage>(std::move(image));
      value.image = picture.get();
      event->setCaptureImage(std::move(picture));
    } else {
      VX_LOG(LOG_LEVEL_WARNING, "capture: unexpected frame format " + format);
    }
  }
  mpv_free_node_contents(&result);
  event->setValue(value);
  emit(event, false);
}

// ---- Subtitles ----

MZC::HRESULT PlayerCore::requestInternalSubtitles() {
  return withMpv([this](mpv_handle*) {
    post([this] {
      const std::int32_t s = status_;
      if (s >= VORTA_PLAYER_STATUS_PREPARED && s <= VORTA_PLAYER_STATUS_PAUSED) {
        emit(MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(SUBTITLE_EVENT_InternalLoaded)), true);
      } else {
        internalSubtitlesPending_ = true;
      }
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::bindSubtitleToken(std::int64_t token, std::int64_t trackId) {
  std::lock_guard lock(mutex_);
  subtitleTokens_[token] = trackId;
  return MZC::MZ_OK;
}

MZC::HRESULT PlayerCore::addExternalSubtitle(const std::string& path,
                                             const std::string& codepage,
                                             std::int64_t token) {
  const MZC::HRESULT hr = withMpv([&](mpv_handle* mpv) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextSubtitleRead_++;
    // libmpv reads the codepage when it opens the file, so it stays set until the read ends.
    if (!codepage.empty())
      mpv_set_property_string(mpv, "sub-codepage", codepage.c_str());
    const char* args[] = {"sub-add", path.c_str(), "auto", nullptr};
    if (mpv_command_async(mpv, id, args) < 0) {
      if (!codepage.empty())
        mpv_set_property_string(mpv, "sub-codepage", "auto");
      return MZC::MZ_E_FAIL;
    }
    subtitleReads_[id] =
        SubtitleRead{token, path, !codepage.empty(), false, false, Clock::now() + kSubtitleReadLimit};
    // The event thread may be asleep with no deadline: it has to learn this one.
    mpv_wakeup(mpv);
    return MZC::MZ_OK;
  });
  if (hr == MZC::MZ_OK)
    VX_LOG(LOG_LEVEL_INFO, "reading subtitle " + path);
  return hr;
}

void PlayerCore::abortSubtitleReads(bool all) {
  std::lock_guard lock(mutex_);
  for (auto& [id, read] : subtitleReads_) {
    if (read.aborted || (!all && Clock::now() < read.deadline))
      continue;
    if (!all) {
      VX_LOG(LOG_LEVEL_WARNING, "subtitle " + read.path + " not read within " +
                                    std::to_string(kSubtitleReadLimit.count()) + " ms");
    }
    read.aborted = true;
    mpv_abort_async_command(mpv_.get(), id);
  }
}

void PlayerCore::onCommandReply(const mpv_event& event) {
  SubtitleRead read;
  {
    std::lock_guard lock(mutex_);
    auto it = subtitleReads_.find(event.reply_userdata);
    if (it == subtitleReads_.end())
      return;  // a read of the media before
    read = it->second;
  }
  mpv_handle* mpv = mpv_.get();
  if (read.codepageSet)
    mpv_set_property_string(mpv, "sub-codepage", "auto");
  std::int64_t trackId = 0;
  if (event.error >= 0) {
    for (const auto& track : MpvTracks::read(mpv, "sub")) {
      if (track.external && track.externalFile == read.path)
        trackId = std::max(trackId, track.id);
    }
  }
  {
    // The read stays listed until its token is bound: an enable that comes meanwhile finds one or the other.
    std::lock_guard lock(mutex_);
    if (auto it = subtitleReads_.find(event.reply_userdata); it != subtitleReads_.end()) {
      read.enable = it->second.enable;
      read.aborted = it->second.aborted;
      subtitleReads_.erase(it);
    }
    if (trackId > 0)
      subtitleTokens_[read.token] = trackId;
  }
  if (trackId <= 0) {
    auto failed = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(SUBTITLE_EVENT_LoadFailed));
    failed->setError(VORTA_MODULE_SUBTITLE, VORTA_ERROR_SUBTITLE_LOAD,
                     read.aborted ? AVERROR(ETIMEDOUT) : AVERROR_INVALIDDATA);
    emit(failed, true);
    return;
  }
  if (read.enable && mpv_set_property(mpv, "sid", MPV_FORMAT_INT64, &trackId) >= 0) {
    mpv_set_property_string(mpv, "sub-visibility", "yes");
    auto enabled = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(SUBTITLE_EVENT_Enabled));
    enabled->setValue(read.token);
    emit(enabled, true);
  }
}

MZC::HRESULT PlayerCore::enableSubtitle(std::int64_t token) {
  return withMpv([&](mpv_handle* mpv) {
    std::int64_t track = 0;
    {
      std::lock_guard lock(mutex_);
      // Being read: shown, and reported enabled, once read.
      for (auto& [id, read] : subtitleReads_) {
        if (read.token == token && !read.aborted) {
          read.enable = true;
          return MZC::MZ_OK;
        }
      }
      auto it = subtitleTokens_.find(token);
      if (it == subtitleTokens_.end())
        return MZC::MZ_E_INVALIDARG;
      track = it->second;
    }
    if (mpv_set_property(mpv, "sid", MPV_FORMAT_INT64, &track) < 0)
      return MZC::MZ_E_FAIL;
    mpv_set_property_string(mpv, "sub-visibility", "yes");
    post([this, token] {
      auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(SUBTITLE_EVENT_Enabled));
      event->setValue(token);
      emit(event, true);
    });
    return MZC::MZ_OK;
  });
}

MZC::HRESULT PlayerCore::shownSubtitleToken(std::int64_t* token) {
  if (!token)
    return MZC::MZ_E_POINTER;
  *token = -1;
  return withMpv([&](mpv_handle* mpv) {
    std::int64_t sid = 0;
    if (mpv_get_property(mpv, "sid", MPV_FORMAT_INT64, &sid) < 0)
      return MZC::MZ_OK;  // "no"
    std::lock_guard lock(mutex_);
    for (const auto& [t, track] : subtitleTokens_) {
      if (track == sid)
        *token = t;
    }
    // libmpv shows a stream the media marks default from the open, before the host has bound a token to
    // it: shown all the same, which -1 alone would deny.
    return *token == -1 ? MZC::MZ_FALSE : MZC::MZ_OK;
  });
}

void PlayerCore::postSubtitleError(std::int32_t id, std::int32_t major, std::int32_t detail) {
  withMpv([&](mpv_handle*) {
    post([this, id, major, detail] {
      auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(id));
      event->setError(VORTA_MODULE_SUBTITLE, major, detail);
      emit(event, true);
    });
    return MZC::MZ_OK;
  });
}

// ---- Filters and formats ----

MZC::HRESULT PlayerCore::setRotation(std::int64_t degrees) {
  return withMpv([&](mpv_handle* mpv) {
    bool hflip = false, vflip = false, enhance = false;
    filters(hflip, vflip, enhance);
    return applyFilters(mpv, hflip, vflip, enhance, ((degrees / 90 * 90) % 360 + 360) % 360);
  });
}

std::int64_t PlayerCore::rotation() const {
  std::lock_guard lock(mutex_);
  return rotation_;
}

MZC::HRESULT PlayerCore::setFilters(bool hflip, bool vflip, bool enhance) {
  return withMpv([&](mpv_handle* mpv) { return applyFilters(mpv, hflip, vflip, enhance, rotation()); });
}

MZC::HRESULT PlayerCore::setColour(std::int32_t PictureColour::*value, std::int32_t to) {
  return withMpv([&](mpv_handle* mpv) {
    std::int32_t before = 0;
    {
      std::lock_guard lock(mutex_);
      before = colour_.*value;
      colour_.*value = to;
    }
    bool hflip = false, vflip = false, enhance = false;
    filters(hflip, vflip, enhance);
    const MZC::HRESULT hr = applyFilters(mpv, hflip, vflip, enhance, rotation());
    if (MZC::MZ_FAILED(hr)) {
      std::lock_guard lock(mutex_);
      colour_.*value = before;
    }
    return hr;
  });
}

PlayerCore::PictureColour PlayerCore::colour() const {
  std::lock_guard lock(mutex_);
  return colour_;
}

MZC::HRESULT PlayerCore::applyFilters(mpv_handle* mpv,
                                      bool hflip,
                                      bool vflip,
                                      bool enhance,
                                      std::int64_t turn) {
  std::string chain;
  auto add = [&](const char* filter) {
    if (!chain.empty())
      chain += ',';
    chain += filter;
  };
  std::int64_t shown = turn;
  PictureColour colour;
  {
    std::lock_guard lock(mutex_);
    shown = (turn + mediaRotation_) % 360;
    colour = colour_;
  }
  if (const std::string graph = colourGraph(colour); !graph.empty())
    add(("@colour:lavfi=[" + graph + "]").c_str());
  if (shown == 90)
    add("@rotate:lavfi=[transpose=clock]");
  else if (shown == 180)
    add("@rotate:lavfi=[hflip,vflip]");
  else if (shown == 270)
    add("@rotate:lavfi=[transpose=cclock]");
  if (hflip)
    add("@hflip:hflip");
  if (vflip)
    add("@vflip:vflip");
  if (enhance)
    add("@enhance:lavfi=[unsharp]");
  if (mpv_set_property_string(mpv, "vf", chain.c_str()) < 0)
    return MZC::MZ_E_FAIL;
  std::lock_guard lock(mutex_);
  hflip_ = hflip;
  vflip_ = vflip;
  enhance_ = enhance;
  rotation_ = turn;
  return MZC::MZ_OK;
}

void PlayerCore::filters(bool& hflip, bool& vflip, bool& enhance) const {
  std::lock_guard lock(mutex_);
  hflip = hflip_;
  vflip = vflip_;
  enhance = enhance_;
}

void PlayerCore::postFormatChange(std::u32string format) {
  withMpv([&](mpv_handle*) {
    post([this, format] {
      for (std::int32_t id : {VORTA_PLAYER_EVENT_ChangeFormatStart, VORTA_PLAYER_EVENT_ChangeFormatEnd}) {
        auto event = MZC::ComPtr<CoreEvent>::adopt(makeCom<CoreEvent>(id));
        event->setText(format);
        event->setValue(ChangeFormatValue{event->text(), 1, 0});
        emit(event, false);
      }
    });
    return MZC::MZ_OK;
  });
}

}  // namespace vxengine
