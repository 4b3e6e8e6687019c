#pragma once
// vxengine::PlayerCore: one libmpv player with its own event thread. The COM player and its services
// share it; every event reaches the host on the event thread, and calls made from inside an event
// handler are queued behind it, so a handler may stop and open the next media without deadlock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerInterfaces.h"

struct mpv_handle;
struct mpv_event;
struct mpv_event_property;

namespace pal {
class VideoView;
}

namespace vxengine {

class CoreEvent;
class MpvGlVideoDrawer;
class MpvVideoRenderer;

// Owns a libmpv player: terminate-destroyed when it goes.
struct MpvDestroyer {
  void operator()(mpv_handle* mpv) const;
};
using MpvHandle = std::unique_ptr<mpv_handle, MpvDestroyer>;

class PlayerCore : public std::enable_shared_from_this<PlayerCore> {
 public:
  PlayerCore();
  ~PlayerCore();
  PlayerCore(const PlayerCore&) = delete;
  PlayerCore& operator=(const PlayerCore&) = delete;

  MZC::HRESULT initialize(pal::VideoView* view);
  // Stops the event and render threads and destroys the libmpv player; later calls answer
  // MZ_E_UNEXPECTED. Safe from inside an event handler. No call returns before the renderer is done with
  // the view, so its owner may free the view at once (also when the teardown itself comes later).
  MZC::HRESULT shutdown();

  // Runs f with the libmpv handle while the player is alive (under the lifetime lock), else answers
  // MZ_E_UNEXPECTED.
  MZC::HRESULT withMpv(const std::function<MZC::HRESULT(mpv_handle*)>& f);

  MZC::HRESULT setEventHandler(MZPlayer::ICoreEventHandler* handler, bool subtitle);
  std::int32_t status() const { return status_.load(); }
  MZC::HRESULT duration(std::int64_t* ms);
  MZC::HRESULT videoSize(std::int32_t* width, std::int32_t* height);
  MZC::HRESULT open(const char32_t* url);
  MZC::HRESULT play();
  MZC::HRESULT pause();
  MZC::HRESULT stop();
  MZC::HRESULT seek(std::int64_t ms, std::int32_t mode);
  MZC::HRESULT createMediaInfo(MZPlayer::IMediaInfo** out);
  std::int64_t capture(std::int32_t kind, std::int32_t width, std::int32_t height, std::int32_t flags);

  // Subtitle service support.
  MZC::HRESULT requestInternalSubtitles();
  MZC::HRESULT bindSubtitleToken(std::int64_t token, std::int64_t trackId);
  // Starts reading an external subtitle file in libmpv and answers at once: a big file takes libmpv long
  // to read, and the host must stay free to go on (and to quit). The token is enabled once the file is
  // read; a file that fails, or is still being read after kSubtitleReadLimit, ends in a subtitle error
  // event (LoadFailed). Reading stops when another media is opened and when the player shuts down.
  MZC::HRESULT addExternalSubtitle(const std::string& path, const std::string& codepage, std::int64_t token);
  static constexpr std::chrono::milliseconds kSubtitleReadLimit{20000};
  MZC::HRESULT enableSubtitle(std::int64_t token);
  MZC::HRESULT shownSubtitleToken(std::int64_t* token);
  // Sends a subtitle error event (on the event thread).
  void postSubtitleError(std::int32_t id, std::int32_t major, std::int32_t detail);

  // Picture-transform state kept beside libmpv's filter chain.
  MZC::HRESULT setFilters(bool hflip, bool vflip, bool enhance);
  void filters(bool& hflip, bool& vflip, bool& enhance) const;
  // Brightness, contrast, saturation and hue, each -100 to 100 (0 leaves the picture as it is). They are a
  // filter of the chain too: libmpv's own colour controls do nothing in its software renderer.
  struct PictureColour {
    std::int32_t brightness = 0;
    std::int32_t contrast = 0;
    std::int32_t saturation = 0;
    std::int32_t hue = 0;
  };
  MZC::HRESULT setColour(std::int32_t PictureColour::*value, std::int32_t to);
  PictureColour colour() const;
  // The picture's clockwise turn (0, 90, 180 or 270 degrees; other values are brought into that range),
  // made by a filter of the chain: libmpv's own video rotation brings its software renderer down.
  MZC::HRESULT setRotation(std::int64_t degrees);
  std::int64_t rotation() const;

  // ChangeFormat support.
  void postFormatChange(std::u32string format);

 private:
  // One row per libmpv event or observed property the player reacts to; kEventTable and
  // kPropertyTable in the source are the whole mapping from libmpv to engine events.
  struct EventRow {
    int mpvEvent;
    void (PlayerCore::*handle)(const mpv_event& event);
  };
  struct PropertyRow {
    const char* name;
    int format;  // mpv_format
    void (PlayerCore::*changed)(const mpv_event_property& property);
  };
  static const EventRow kEventTable[];
  static const PropertyRow kPropertyTable[];

  void post(std::function<void()> task);
  void eventLoop();
  // Sets libmpv's filter chain for the picture transform and keeps the state it stands for.
  MZC::HRESULT applyFilters(mpv_handle* mpv, bool hflip, bool vflip, bool enhance, std::int64_t turn);
  double waitSeconds() const;
  void teardown();
  // Joins the render thread, which is then done with the view (waits for one being stopped elsewhere),
  // and takes a GL drawer off the view's host (on the main thread, waiting for it from other threads).
  void stopRenderer();
  // The video path the process chose: a GL drawer handed to the view's host, or the software renderer.
  bool startVideo(mpv_handle* mpv, pal::VideoView* view);
  bool startSoftwareRenderer(mpv_handle* mpv);
  // Main thread, inside the host's GL setup: whether libmpv's OpenGL renderer came up.
  void glAttached(bool ok, const std::string& why);
  // Event thread: the video path is settled, so an open that waited for it runs.
  void videoSettled();
  void handleMpvEvent(const mpv_event& event);
  void emit(MZC::ComPtr<CoreEvent> event, bool subtitle);
  void setStatus(std::int32_t status);
  void emitError(std::int32_t module, std::int32_t major, std::int32_t detail);
  void emitProgress(std::int64_t position);
  void runOpen(const std::string& url);
  void runCapture(std::uint64_t id, int width, int height);
  // Ends the open or playback of the current entry with an error event and the idle status.
  void failCurrent(std::int32_t module, std::int32_t major, std::int32_t detail);
  void checkOpenDeadline();
  // Stops the reads of external subtitles that ran out of time (every read: all).
  void abortSubtitleReads(bool all);
  void onCommandReply(const mpv_event& event);
  void endOfMedia();
  // Inside libmpv's preloaded hook: a start position at the media's end becomes 0.
  void checkStartPosition();
  // Inside libmpv's preloaded hook: the media's own display rotation joins the filter chain.
  void applyMediaRotation();
  std::optional<std::int64_t> positionMs();  // nothing while libmpv has no position
  std::int64_t clampToDuration(double seconds) const;

  // Event rows.
  void onLogMessage(const mpv_event& event);
  void onStartFile(const mpv_event& event);
  void onFileLoaded(const mpv_event& event);
  void onVideoReconfig(const mpv_event& event);
  void onPlaybackRestart(const mpv_event& event);
  void onEndFile(const mpv_event& event);
  void onShutdown(const mpv_event& event);
  void onPropertyChange(const mpv_event& event);
  void onHook(const mpv_event& event);
  // Property rows.
  void onTimePos(const mpv_event_property& property);
  void onDuration(const mpv_event_property& property);
  void onAudioOutput(const mpv_event_property& property);
  // The media's duration from libmpv's (seconds), which counts every stream: no later than where the
  // picture and sound end.
  std::int64_t mediaDurationMs(double seconds);
  // Where the current entry's picture and sound end, -1 when not before libmpv's duration; waits for the
  // probe that the open started.
  std::int64_t playedDurationMs();

  // Lock order: lifeMutex_ before mutex_; neither is held while an event handler of the host runs.
  // Lifetime: alive_ is written under the exclusive lock; API calls hold the shared lock while they use
  // mpv_.
  mutable std::shared_mutex lifeMutex_;
  bool alive_ = false;
  bool everInitialized_ = false;
  bool automaticAudio_ = false;  // libmpv chooses the audio output
  std::string audioOutput_;      // the one in use as libmpv last said (event thread)
  MpvHandle mpv_;
  // Stopped before mpv_ is destroyed, and before any shutdown() returns; rendererMutex_ guards it (taken
  // alone, never with the other locks).
  std::mutex rendererMutex_;
  std::unique_ptr<MpvVideoRenderer> renderer_;
  std::shared_ptr<MpvGlVideoDrawer> glDrawer_;
  pal::VideoView* view_ = nullptr;        // the view given to initialize, which outlives the renderers
  std::weak_ptr<pal::VideoView> glView_;  // the view holding glDrawer_
  std::thread eventThread_;
  // Set as the last thing the event thread does, for RetiredThreads when the player was shut down from
  // inside a handler.
  std::shared_ptr<std::atomic<bool>> eventThreadFinished_ = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> quit_{false};

  // Shared with API threads; taken after lifeMutex_ when both are needed.
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  MZC::ComPtr<MZPlayer::ICoreEventHandler> handler_;
  MZC::ComPtr<MZPlayer::ICoreEventHandler> subtitleHandler_;
  std::string path_;  // the media being played, empty before the first open
  std::map<std::int64_t, std::int64_t> subtitleTokens_;  // token -> libmpv track id, per media
  // External subtitle files libmpv is reading, by the reply id of their command.
  struct SubtitleRead {
    std::int64_t token = 0;
    std::string path;
    bool codepageSet = false;  // libmpv's codepage was set for this file and is put back after it
    bool enable = false;       // enabled while being read: shown once read
    bool aborted = false;
    std::chrono::steady_clock::time_point deadline;
  };
  std::map<std::uint64_t, SubtitleRead> subtitleReads_;
  std::uint64_t nextSubtitleRead_ = kSubtitleReadIds;
  static constexpr std::uint64_t kSubtitleReadIds = std::uint64_t{1} << 32;  // apart from property rows
  bool hflip_ = false;
  bool vflip_ = false;
  bool enhance_ = false;
  PictureColour colour_;
  std::int64_t rotation_ = 0;       // the user's turn, on top of the media's own
  std::int64_t mediaRotation_ = 0;  // the display rotation written in the media being opened

  std::atomic<std::int32_t> status_{MZPlayer::VORTA_PLAYER_STATUS_IDLE};
  std::atomic<std::int64_t> durationMs_{-1};  // -1: nothing loaded yet
  std::atomic<std::int32_t> videoWidth_{0};
  std::atomic<std::int32_t> videoHeight_{0};
  std::atomic<std::uint64_t> nextCaptureId_{1};

  // Event thread only.
  std::int64_t currentEntry_ = 0;  // libmpv playlist entry of the media being opened or played
  std::int64_t startedEntry_ = 0;
  bool awaitingPrepared_ = false;
  bool internalSubtitlesPending_ = false;
  std::int64_t lastPositionMs_ = -1;  // the last position libmpv reported for the current entry
  std::int64_t startSeconds_ = 0;     // the start position the current entry was opened with
  // Where the current entry's picture and sound end when that is before libmpv's duration (a subtitle
  // lasting past them), else -1. A probe of the file reads it beside libmpv's own open; its answer is
  // taken in when a duration is first needed.
  std::int64_t playedDurationMs_ = -1;
  std::future<std::optional<std::int64_t>> playedProbe_;
  std::optional<std::chrono::steady_clock::time_point> openDeadline_;  // while an open is unprepared
  // libmpv shows video only through a renderer that exists when the file opens: with a GL drawer, an open
  // waits until the host has set it up (or the software renderer replaced it).
  bool videoSettled_ = true;
  std::optional<std::string> waitingOpen_;
  std::chrono::steady_clock::time_point nextTick_{};
};

}  // namespace vxengine
