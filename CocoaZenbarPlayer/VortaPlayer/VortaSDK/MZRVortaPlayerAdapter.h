#pragma once
// MZRVortaPlayerAdapter: the one object that talks to the playback engine for a player. It starts the engine
// once per process, owns one engine player bound to a video view, turns commands into engine calls, turns
// engine events into observable properties and delegate calls, and offers the engine's setting services.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterDelegate.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterSubtitleDelegate.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPCoreEventHandler.h"
#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerInterfaces.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Image.h"
#include "pal/ui/VideoView.h"

// Picture values the engine last accepted.
struct MZRVortaPlayerSettings {
  std::int64_t brightness = 0;
  std::int64_t contrast = 0;
  std::int64_t saturation = 0;
  std::int64_t hue = 0;
};

// One subtitle stream inside the media as the engine describes it; the playlist model makes its internal
// subtitle items from these.
struct MZRVortaSubtitleDescription {
  std::optional<std::string> name;      // the "title" of the description
  std::optional<std::string> language;  // the "language" of the description
  std::string identifier;
};

class MZRVortaPlayerAdapter : public pal::Object {
 public:
  using CaptureCompletionHandler = std::function<void(const pal::Ref<pal::Image>& image)>;
  using SeekCompletionHandler = std::function<void(bool finished)>;
  using LoadCompletionHandler = std::function<void(bool loaded)>;
  using SubtitleCompletionHandler = std::function<void(const pal::Ref<pal::Error>& error)>;
  using VideoInfoCompletionHandler =
      std::function<void(const pal::Value& info, const pal::Ref<pal::Error>& error)>;

  // Keys of the observable properties.
  static constexpr const char* kStatusKey = "status";
  static constexpr const char* kBufferingKey = "buffering";
  static constexpr const char* kCurrentTimeKey = "currentTime";
  static constexpr const char* kLoadedTimeKey = "loadedTime";
  static constexpr const char* kErrorKey = "error";
  static constexpr const char* kPlayDidCompleteKey = "playDidComplete";

  // The application's id given to the engine at start-up.
  static constexpr const char32_t* kApplicationGUID = U"{5C2E0B38-7F61-4D9A-B3E4-2A07C1F8D6E5}";
  // Answered for an absent subtitle item and an audio service that cannot be reached.
  static constexpr std::int64_t kNotFound = INT64_MAX;

  // Starts the engine, once per process (later calls do nothing).
  static void initialize();
  // The platform UUID, or nothing when it cannot be read.
  static std::optional<std::string> systemGUID();
  // (major, minor, patch) of a short version text: the leading digits of its first three "."-parts, 0 for a
  // missing part or one without leading digits.
  static std::array<std::int32_t, 3> versionComponents(const std::optional<std::string>& shortVersion);

  // An adapter with a new engine player drawing into playerView (null: no picture output); null when the
  // engine cannot make or initialise a player.
  static pal::Ref<MZRVortaPlayerAdapter> make(const pal::Ref<pal::VideoView>& playerView);
  ~MZRVortaPlayerAdapter() override;

  // ---- Commands ----
  void open(const std::string& url);
  void open(const std::string& url, MZPlayer::IVideoInfo* videoInfo);
  void play();
  void pause();
  void stop();
  // The handler is neither kept nor called: a seek announces nothing when it is done.
  void seekToTime(std::int64_t time, const SeekCompletionHandler& completionHandler = nullptr);

  // The engine's status read live (0 without a player).
  std::int64_t status() const;
  std::int64_t duration() const;
  float volume() const;
  void setVolume(float volume);
  bool isMuted() const;
  void setMute(bool muted);
  // One picture of the current video; the handler runs later on the engine's thread, or at once with null
  // when no picture can be asked for.
  void captureWithCompletionHandle(const CaptureCompletionHandler& completionHandler);
  // "videoInfos" and "audioInfos" of the open media once it is prepared; nothing otherwise.
  std::optional<pal::Dictionary> mediaInfos() const;
  bool isRunningStatus() const;  // engine status 2 to 5
  bool isReadyStatus() const;    // engine status 3 to 5
  bool playDidComplete() const { return playDidComplete_.load(); }
  void syncLoginInfoToVortaPlayer();

  // ---- Observable state (written by engine events, on the engine's thread) ----
  // The status last reported by the engine's StatusChanged event; what "status" observers are told.
  std::int64_t reportedStatus() const { return reportedStatus_.load(); }
  void setStatus(std::int64_t status);
  bool buffering() const { return buffering_.load(); }
  void setBuffering(bool buffering);
  std::int64_t currentTime() const { return currentTime_.load(); }
  void setCurrentTime(std::int64_t time);
  std::int64_t loadedTime() const { return loadedTime_.load(); }
  void setLoadedTime(std::int64_t time);
  pal::Ref<pal::Error> error() const;
  void setError(const pal::Ref<pal::Error>& error);

  const pal::Ref<pal::VideoView>& playerView() const { return playerView_; }
  std::string url() const;
  std::optional<std::string> changingToDefinition() const;
  void setChangingToDefinition(const std::optional<std::string>& definition);

  pal::Ref<MZRVortaPlayerAdapterDelegate> delegate() const;
  void setDelegate(const pal::Ref<MZRVortaPlayerAdapterDelegate>& delegate);
  pal::Ref<MZRVortaPlayerAdapterSubtitleDelegate> subtitleDelegate() const;
  void setSubtitleDelegate(const pal::Ref<MZRVortaPlayerAdapterSubtitleDelegate>& delegate);

  // Number of captures waiting for their answer.
  std::size_t pendingCaptureCount() const;
  // A block the VideoInfo event with this task id finishes (nothing in the player stores one today).
  void setVideoInfoRequestCompletionHandler(std::int32_t taskId, VideoInfoCompletionHandler handler);

  // ---- Events (called by the event handlers' closures) ----
  void dispatchPlayerEvent(MZPlayer::ICoreEvent* event);
  void dispatchSubtitleEvent(MZPlayer::ICoreEvent* event);

  // ---- Rate, resize mode, skipping ----
  void setRate(float rate);
  float rate() const;
  void setVideoGravity(std::int64_t gravity);
  std::int64_t videoGravity() const;
  void setTruncatingHeaderAndTailer(bool truncating);
  bool truncatingHeaderAndTailer() const { return truncatingHeaderAndTailer_.load(); }

  // ---- Picture ----
  void setBrightness(std::int64_t value);
  void setContrast(std::int64_t value);
  void setSaturation(std::int64_t value);
  void setHue(std::int64_t value);
  std::int64_t brightness() const;
  std::int64_t contrast() const;
  std::int64_t saturation() const;
  std::int64_t hue() const;
  // Each turns or flips the picture one step; YES only when the engine did it.
  bool clockwiseRotate();
  bool AntiClockwiseRotate();
  bool horizontalFlip();
  bool verticalFlip();
  bool enhancePicturePerformance(bool enhance, bool animated);
  // The picture transform; nothing resets it.
  bool setMatrixValue(const std::optional<std::uint64_t>& matrix);
  std::optional<std::uint32_t> matrixValue() const;
  bool picturePerformanceEnhanced() const;

  // ---- Definition ----
  void changeDefintion(const std::string& definition);

  // ---- Subtitles ----
  // Subtitle items are objects that answer "identifier" (and "filePath" for a subtitle in an outside file)
  // to valueForKey. A token names one identifier to the engine for the open media; tokens are never reused.
  std::int64_t hashWithSubtitleItem(const pal::Ref<pal::Object>& item);
  void loadInternalSubTitlesWithURL(const std::string& url, const LoadCompletionHandler& completionHandler);
  std::optional<std::vector<MZRVortaSubtitleDescription>> internalSubtitles() const;
  bool addSubtitleItem(const pal::Ref<pal::Object>& item);
  void enableMainSubtitleItem(const pal::Ref<pal::Object>& item,
                              const SubtitleCompletionHandler& completionHandler);
  bool disableMainSubtitleItem();
  // Offsets in milliseconds (positive: subtitles later), clamped to the engine's 32-bit range.
  bool setMainSubtitleTimeOffset(std::int64_t milliseconds);
  bool setMinorSubtitleTimeOffset(std::int64_t milliseconds);
  std::int64_t mainSubtitleTimeOffset() const;
  std::int64_t minorSubtitleTimeOffset() const;
  pal::Ref<pal::Object> mainSubtitleItem() const;
  bool didLoadInternalSubtitles() const { return didLoadInternalSubtitles_.load(); }
  // Splits an engine subtitle description ("key:value" pairs joined by "|").
  static MZRVortaSubtitleDescription subtitleDescription(const std::string& description,
                                                         const std::string& identifier);

  // ---- Audio tracks ----
  // The engine's description of each track, in the engine's order.
  std::optional<std::vector<std::string>> audioTrackItems() const;
  // Throws pal::RangeException for an index of 2^31 or more.
  bool setAudioTrackIndex(std::int64_t index);
  std::int64_t currentAudioTrackIndex() const;

  // ---- Key-value coding ----
  pal::Value valueForKey(std::string_view key) const override;
  std::string className() const override { return "MZRVortaPlayerAdapter"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  MZRVortaPlayerAdapter(PrivateTag,
                        MZC::ComPtr<MZPlayer::IVortaPlayer> player,
                        pal::Ref<pal::VideoView> view);

 private:
  struct EarlyCapture {
    pal::Ref<pal::Image> image;
  };

  template <class Service>
  MZC::ComPtr<Service> service(const MZC::GUID& iid, MZC::HRESULT* result = nullptr) const;
  // The settings service, or none after logging why it could not be had.
  MZC::ComPtr<MZPlayer::IPlayerSettings> playerSettingsLoggingFailure() const;
  void registerSubtitleHandler();
  void handleStatusChanged(MZPlayer::ICoreEvent* event);
  void handleComplete();
  void handleDownloadInfo(MZPlayer::ICoreEvent* event);
  void handleChangeFormatEnd(MZPlayer::ICoreEvent* event, const pal::Ref<pal::Error>& error);
  void handleCapture(MZPlayer::ICoreEvent* event);
  void handleVideoInfo(MZPlayer::ICoreEvent* event, const pal::Ref<pal::Error>& error);
  bool setPictureValue(std::int64_t value,
                       std::int64_t MZRVortaPlayerSettings::*field,
                       MZC::HRESULT (MZPlayer::IPlayerSettings::*set)(std::int32_t),
                       const char* name);
  bool applyPictureStep(MZC::HRESULT (MZPlayer::IPlayerSettings::*step)(), const char* failureText);
  bool setSubtitleOffset(std::int64_t milliseconds, bool main);
  void sendVolume(std::int32_t engineVolume, const std::string& logLine);
  std::string logName() const;
  // The name in back quotes, as the adapter's progress lines show it ("`<adapter>` call Play").
  std::string tickedName() const;

  const MZC::ComPtr<MZPlayer::IVortaPlayer> vortaPlayer_;
  MZC::ComPtr<MZPlayer::ZNPCoreEventHandler> eventHandler_;
  MZC::ComPtr<MZPlayer::ZNPCoreEventHandler> subtitleEventHandler_;
  const pal::Ref<pal::VideoView> playerView_;

  std::atomic<float> rate_{1.0f};
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> muted_{false};
  std::atomic<bool> playDidComplete_{false};
  std::atomic<bool> didLoadInternalSubtitles_{false};
  std::atomic<bool> buffering_{false};
  std::atomic<bool> truncatingHeaderAndTailer_{false};
  std::atomic<std::int64_t> reportedStatus_{0};
  std::atomic<std::int64_t> currentTime_{0};
  std::atomic<std::int64_t> loadedTime_{0};

  // Guards everything below; never held while the engine, an observer, a delegate or a block runs.
  mutable std::mutex mutex_;
  std::string url_;
  pal::Ref<pal::Error> error_;
  std::optional<std::string> changingToDefinition_;
  MZRVortaPlayerSettings settings_;
  pal::Ref<pal::Object> mainSubtitleItem_;
  std::int64_t mainSubtitleOffset_ = 0;
  std::int64_t minorSubtitleOffset_ = 0;
  LoadCompletionHandler loadCompletionHandler_;
  std::map<std::string, std::int64_t, std::less<>> subtitleTokens_;  // identifier -> token, per media
  std::int64_t nextSubtitleToken_ = 1;                               // never reset
  std::map<std::int64_t, SubtitleCompletionHandler> subtitleCompletionHandlers_;
  std::map<std::uint64_t, CaptureCompletionHandler> captureCompletionHandles_;
  std::map<std::int32_t, VideoInfoCompletionHandler> videoInfoRequestCompletionHandles_;
  // Captures asked for whose request id is not known yet, and answers that came in meanwhile.
  int capturesStarting_ = 0;
  std::map<std::uint64_t, EarlyCapture> earlyCaptures_;
  pal::Weak<MZRVortaPlayerAdapterDelegate> delegate_;
  pal::Weak<MZRVortaPlayerAdapterSubtitleDelegate> subtitleDelegate_;
};
