#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPEngineLogSink.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/MachineInfo.h"

namespace {

using MZC::HRESULT;

// printf-style text for log lines.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  }
  va_end(args);
  return text;
}

std::u32string wide(const std::string& text) {
  return pal::utf32FromUtf8(text);
}

std::optional<std::string> stringFromWide(const char32_t* text) {
  if (text == nullptr) {
    return std::nullopt;
  }
  return pal::utf8FromWideText(text);
}

std::string eventName(std::int32_t id) {
  return pal::utf8FromWideText(MZPlayer::ToStringW(static_cast<MZPlayer::VORTA_PLAYER_EVENT_ID>(id)));
}

// A float cut toward zero to a 32-bit integer, saturating (NaN gives 0).
std::int32_t truncatedInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// A float factor times a scale, cut to an integer as the factor is meant: a float holds 1.05 as
// 1.0499999523..., which would cut to 104, so a product within the float's own precision of an
// integer is that integer.
std::int32_t cutScaledFactor(float factor, double scale) {
  const double value = static_cast<double>(factor) * scale;
  const double nearest = std::round(value);
  const double precision = std::fabs(value) * std::numeric_limits<float>::epsilon();
  return truncatedInt32(std::fabs(value - nearest) <= precision ? nearest : value);
}

std::int32_t clampedInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The three-part error an event carries, or null.
pal::Ref<pal::Error> eventError(MZPlayer::ICoreEvent* event) {
  const std::int32_t major = event->GetMajorError();
  if (major == 0) {
    return nullptr;
  }
  return MZRError::errorWithDomain(MZRPlayerErrorDomain, event->GetModule(),
                                   std::llabs(static_cast<long long>(major)), event->GetDetailCode());
}

pal::Ref<pal::Error> vortaPlayerError(std::int64_t code, const std::string& message) {
  return pal::Error::make(ZNPVortaPlayerErrorDomain, code, {{ZNPErrorMessageKey, message}});
}

// Leading decimal digits as an integer (0 without any), as a number's integer value reads a text.
std::int32_t leadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

constexpr std::int64_t kPictureValueLimit = 100;

}  // namespace

// ---- Engine start ----

void MZRVortaPlayerAdapter::initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZNP_LOG(ZNPLogLevelInfo, "MZRVortaPlayerAdapter Will Initialize PlayerSDK.");
    const HRESULT qr = ZNPVortaEngine::initializeSDK(kApplicationGUID, 200, MZPlayer::SDK_USING_MODE_PLAYER);
    if (qr < 0) {
      ZNP_LOG(ZNPLogLevelError, format("MZRVortaPlayerAdapter Initialize SDK Failed. <qr: %d>", qr));
    }
    if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
      const auto version = versionComponents(pal::Bundle::mainBundle()->shortVersion());
      service->SetAppVersion(version[0], version[1], version[2], 0);
    }
    if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
      const auto guid = systemGUID();
      const std::u32string wideGuid = guid ? wide(*guid) : std::u32string();
      service->SetDeviceGUID(guid ? wideGuid.c_str() : nullptr);
    }
    if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
      // The engine keeps a reference of its own for as long as it may log; ours ends here.
      const auto sink = MZC::ComPtr<MZPlayer::ILogSink>::adopt(ZNPEngineLogSink::create());
      service->SetLogSink(sink.get());
    }
  });
}

std::optional<std::string> MZRVortaPlayerAdapter::systemGUID() {
  return pal::MachineInfo().platformUUID();
}

std::array<std::int32_t, 3> MZRVortaPlayerAdapter::versionComponents(
    const std::optional<std::string>& shortVersion) {
  std::array<std::int32_t, 3> parts = {0, 0, 0};
  if (!shortVersion) {
    return parts;
  }
  std::size_t start = 0;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const std::size_t end = shortVersion->find('.', start);
    parts[index] = leadingInteger(
        shortVersion->substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return parts;
}

// ---- Lifetime ----

MZRVortaPlayerAdapter::MZRVortaPlayerAdapter(PrivateTag,
                                             MZC::ComPtr<MZPlayer::IVortaPlayer> player,
                                             pal::Ref<pal::VideoView> view)
    : vortaPlayer_(std::move(player)),
      eventHandler_(MZC::ComPtr<MZPlayer::ZNPCoreEventHandler>::adopt(new MZPlayer::ZNPCoreEventHandler())),
      subtitleEventHandler_(
          MZC::ComPtr<MZPlayer::ZNPCoreEventHandler>::adopt(new MZPlayer::ZNPCoreEventHandler())),
      playerView_(std::move(view)) {}

pal::Ref<MZRVortaPlayerAdapter> MZRVortaPlayerAdapter::make(const pal::Ref<pal::VideoView>& playerView) {
  initialize();
  MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService();
  MZC::ComPtr<MZPlayer::IVortaPlayer> player;
  const HRESULT created = service ? service->CreatePlayer(0, player.put()) : MZC::MZ_E_UNEXPECTED;
  if (created < 0 || !player) {
    ZNP_LOG(ZNPLogLevelError,
            format("Create Vorta Player Failed. <qr: %d>", created < 0 ? created : MZC::MZ_E_POINTER));
    return nullptr;
  }
  const HRESULT initialized = player->Initialize(playerView.get(), 0, 0);
  if (initialized < 0) {
    ZNP_LOG(ZNPLogLevelError, format("Vorta Player Initialzie Falied. <qr: %d>", initialized));
    return nullptr;
  }
  auto adapter = std::make_shared<MZRVortaPlayerAdapter>(PrivateTag{}, std::move(player), playerView);
  pal::Weak<MZRVortaPlayerAdapter> weak = adapter;
  adapter->eventHandler_->setHandler([weak](MZPlayer::ICoreEvent* event) {
    if (auto strong = weak.lock()) {
      strong->dispatchPlayerEvent(event);
    }
  });
  adapter->vortaPlayer_->SetEventHandler(adapter->eventHandler_.get());
  adapter->syncLoginInfoToVortaPlayer();
  return adapter;
}

MZRVortaPlayerAdapter::~MZRVortaPlayerAdapter() {
  ZNP_LOG(ZNPLogLevelInfo, "MZRVortaPlayerAdapter LifeCycle Dealloc.");
  eventHandler_->setHandler(nullptr);
  subtitleEventHandler_->setHandler(nullptr);
  if (vortaPlayer_) {
    vortaPlayer_->Uninitialize();
  }
}

void MZRVortaPlayerAdapter::syncLoginInfoToVortaPlayer() {
  ZNP_LOG(ZNPLogLevelInfo, logName() + " Will syncLoginInfoToVortaPlayer");
  ZNP_LOG(ZNPLogLevelInfo, logName() + " Will Sync OnLogout.");
  if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
    service->OnLogout();
  }
}

std::string MZRVortaPlayerAdapter::logName() const {
  return description();
}

// ---- Commands ----

void MZRVortaPlayerAdapter::open(const std::string& url) {
  open(url, nullptr);
}

void MZRVortaPlayerAdapter::open(const std::string& url, MZPlayer::IVideoInfo* videoInfo) {
  if (!vortaPlayer_) {
    return;
  }
  LoadCompletionHandler abandonedLoad;
  {
    std::lock_guard lock(mutex_);
    loadedTime_.store(0);
    currentTime_.store(0);
    error_ = nullptr;
    changingToDefinition_.reset();
    url_ = url;
    mainSubtitleItem_ = nullptr;
    subtitleTokens_.clear();
    subtitleCompletionHandlers_.clear();
    // A load of the previous media's subtitle streams can no longer finish for it.
    abandonedLoad = std::exchange(loadCompletionHandler_, nullptr);
    didLoadInternalSubtitles_.store(false);
  }
  if (playDidComplete_.load()) {
    changeValueForKey(kPlayDidCompleteKey, [this] { playDidComplete_.store(false); });
  }
  if (abandonedLoad) {
    abandonedLoad(false);
  }
  ZNP_LOG(ZNPLogLevelInfo, logName() + " call Open. <sso: " + url + ">");
  const std::u32string wideUrl = wide(url);
  const HRESULT result = vortaPlayer_->Open(wideUrl.c_str(), videoInfo);
  if (result < 0) {
    // The engine refused the media outright; say so rather than stay "opening".
    ZNP_LOG(ZNPLogLevelError, format("%s Open Failed. <qr: %d>", logName().c_str(), result));
    setError(
        MZRError::errorWithDomain(MZRPlayerErrorDomain, 0, std::llabs(static_cast<long long>(result)), 0));
  }
}

void MZRVortaPlayerAdapter::play() {
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  if (current == MZPlayer::VORTA_PLAYER_STATUS_PREPARED || current == MZPlayer::VORTA_PLAYER_STATUS_PAUSED) {
    ZNP_LOG(ZNPLogLevelInfo, logName() + " call Play");
    vortaPlayer_->Play();
  }
}

void MZRVortaPlayerAdapter::pause() {
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", logName().c_str(), static_cast<int>(current)));
  if (current == MZPlayer::VORTA_PLAYER_STATUS_PLAYING) {
    ZNP_LOG(ZNPLogLevelInfo, logName() + " call Pause");
    vortaPlayer_->Pause();
  }
}

void MZRVortaPlayerAdapter::stop() {
  if (!vortaPlayer_) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", logName().c_str(), static_cast<int>(status())));
  ZNP_LOG(ZNPLogLevelInfo, logName() + " call Stop");
  vortaPlayer_->Stop();
}

void MZRVortaPlayerAdapter::seekToTime(std::int64_t time, const SeekCompletionHandler& completionHandler) {
  (void)completionHandler;
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", logName().c_str(), static_cast<int>(current)));
  if (current >= MZPlayer::VORTA_PLAYER_STATUS_OPENED && current <= MZPlayer::VORTA_PLAYER_STATUS_PAUSED) {
    vortaPlayer_->Seek(time, 1);
    ZNP_LOG(ZNPLogLevelInfo, format("%s call Seek.<time: %f>", logName().c_str(), static_cast<double>(time)));
  }
}

std::int64_t MZRVortaPlayerAdapter::status() const {
  return vortaPlayer_ ? vortaPlayer_->GetStatus() : 0;
}

bool MZRVortaPlayerAdapter::isRunningStatus() const {
  const std::int64_t current = status();
  return current >= MZPlayer::VORTA_PLAYER_STATUS_OPENED && current <= MZPlayer::VORTA_PLAYER_STATUS_PAUSED;
}

bool MZRVortaPlayerAdapter::isReadyStatus() const {
  const std::int64_t current = status();
  return current >= MZPlayer::VORTA_PLAYER_STATUS_PREPARED && current <= MZPlayer::VORTA_PLAYER_STATUS_PAUSED;
}

std::int64_t MZRVortaPlayerAdapter::duration() const {
  if (!vortaPlayer_) {
    return 0;
  }
  std::int64_t milliseconds = 0;
  const HRESULT result = vortaPlayer_->GetDuration(&milliseconds);
  if (result != 0) {
    ZNP_LOG(ZNPLogLevelError, format("Get Duration From VortaPlayer Failed. <ret:%d>", result));
    return 0;
  }
  return milliseconds;
}

float MZRVortaPlayerAdapter::volume() const {
  return volume_.load();
}

bool MZRVortaPlayerAdapter::isMuted() const {
  return muted_.load();
}

void MZRVortaPlayerAdapter::sendVolume(std::int32_t engineVolume, const std::string& logLine) {
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  if (current == MZPlayer::VORTA_PLAYER_STATUS_IDLE || current == MZPlayer::VORTA_PLAYER_STATUS_STOPPED) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, logLine);
  vortaPlayer_->SetVolume(engineVolume);
}

void MZRVortaPlayerAdapter::setVolume(float volume) {
  volume_.store(volume);
  const std::int32_t engineVolume = cutScaledFactor(volume, 100.0);
  sendVolume(engineVolume, format("%s SetVolume = %ld", logName().c_str(), static_cast<long>(engineVolume)));
}

void MZRVortaPlayerAdapter::setMute(bool muted) {
  muted_.store(muted);
  const std::int32_t engineVolume = muted ? 0 : cutScaledFactor(volume_.load(), 100.0);
  sendVolume(engineVolume, format("%s SetVolume = %ld.<mute: %d>", logName().c_str(),
                                  static_cast<long>(engineVolume), muted ? 1 : 0));
}

void MZRVortaPlayerAdapter::captureWithCompletionHandle(const CaptureCompletionHandler& completionHandler) {
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (vortaPlayer_ && vortaPlayer_->GetVideoSize(&width, &height) >= 0 && width > 0 && height > 0) {
    ZNP_LOG(ZNPLogLevelInfo, format("%s call Capture. <width: %ld, height: %ld>", logName().c_str(),
                                    static_cast<long>(width), static_cast<long>(height)));
    {
      std::lock_guard lock(mutex_);
      ++capturesStarting_;
    }
    const std::int64_t requestId = vortaPlayer_->Capture(1, 0, 0, 0);
    bool answered = false;
    pal::Ref<pal::Image> earlyImage;
    {
      std::lock_guard lock(mutex_);
      --capturesStarting_;
      if (requestId > 0) {
        const auto id = static_cast<std::uint64_t>(requestId);
        if (auto early = earlyCaptures_.find(id); early != earlyCaptures_.end()) {
          // The engine answered before Capture returned.
          answered = true;
          earlyImage = early->second.image;
          earlyCaptures_.erase(early);
        } else if (completionHandler) {
          captureCompletionHandles_[id] = completionHandler;
        }
      }
      if (capturesStarting_ == 0) {
        earlyCaptures_.clear();
      }
    }
    if (requestId <= 0) {
      ZNP_LOG(ZNPLogLevelError,
              format("%s Capture Failed. <qr: %lld>", logName().c_str(), static_cast<long long>(requestId)));
      answered = true;
    }
    if (answered && completionHandler) {
      completionHandler(earlyImage);
    }
    return;
  }
  if (completionHandler) {
    completionHandler(nullptr);
  }
}

std::size_t MZRVortaPlayerAdapter::pendingCaptureCount() const {
  std::lock_guard lock(mutex_);
  return captureCompletionHandles_.size();
}

void MZRVortaPlayerAdapter::setVideoInfoRequestCompletionHandler(std::int32_t taskId,
                                                                 VideoInfoCompletionHandler handler) {
  std::lock_guard lock(mutex_);
  if (handler) {
    videoInfoRequestCompletionHandles_[taskId] = std::move(handler);
  } else {
    videoInfoRequestCompletionHandles_.erase(taskId);
  }
}

std::optional<pal::Dictionary> MZRVortaPlayerAdapter::mediaInfos() const {
  if (!isReadyStatus()) {
    return std::nullopt;
  }
  MZC::ComPtr<MZPlayer::IMediaInfo> mediaInfo;
  if (vortaPlayer_->CreateMediaInfo(mediaInfo.put()) < 0 || !mediaInfo) {
    return std::nullopt;
  }
  auto record = std::make_unique<MZPlayer::Media_Info>();
  if (mediaInfo->GetMediaInfo(record.get()) < 0) {
    return std::nullopt;
  }
  return VortaPlayerMediaInfo::mediaInfosForVortaPlayerMediaInfo(record.get());
}

// ---- Observable state ----

void MZRVortaPlayerAdapter::setStatus(std::int64_t status) {
  changeValueForKey(kStatusKey, [&] { reportedStatus_.store(status); });
}

void MZRVortaPlayerAdapter::setBuffering(bool buffering) {
  changeValueForKey(kBufferingKey, [&] { buffering_.store(buffering); });
}

void MZRVortaPlayerAdapter::setCurrentTime(std::int64_t time) {
  changeValueForKey(kCurrentTimeKey, [&] { currentTime_.store(time); });
}

void MZRVortaPlayerAdapter::setLoadedTime(std::int64_t time) {
  changeValueForKey(kLoadedTimeKey, [&] { loadedTime_.store(time); });
}

pal::Ref<pal::Error> MZRVortaPlayerAdapter::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void MZRVortaPlayerAdapter::setError(const pal::Ref<pal::Error>& error) {
  changeValueForKey(kErrorKey, [&] {
    std::lock_guard lock(mutex_);
    error_ = error;
  });
}

std::string MZRVortaPlayerAdapter::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

std::optional<std::string> MZRVortaPlayerAdapter::changingToDefinition() const {
  std::lock_guard lock(mutex_);
  return changingToDefinition_;
}

void MZRVortaPlayerAdapter::setChangingToDefinition(const std::optional<std::string>& definition) {
  std::lock_guard lock(mutex_);
  changingToDefinition_ = definition;
}

pal::Ref<MZRVortaPlayerAdapterDelegate> MZRVortaPlayerAdapter::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void MZRVortaPlayerAdapter::setDelegate(const pal::Ref<MZRVortaPlayerAdapterDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

pal::Ref<MZRVortaPlayerAdapterSubtitleDelegate> MZRVortaPlayerAdapter::subtitleDelegate() const {
  std::lock_guard lock(mutex_);
  return subtitleDelegate_.lock();
}

void MZRVortaPlayerAdapter::setSubtitleDelegate(
    const pal::Ref<MZRVortaPlayerAdapterSubtitleDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  if (subtitleDelegate_.lock() != delegate) {
    subtitleDelegate_ = delegate;
  }
}

pal::Value MZRVortaPlayerAdapter::valueForKey(std::string_view key) const {
  if (key == kStatusKey) {
    return reportedStatus_.load();
  }
  if (key == kBufferingKey) {
    return buffering_.load();
  }
  if (key == kCurrentTimeKey) {
    return currentTime_.load();
  }
  if (key == kLoadedTimeKey) {
    return loadedTime_.load();
  }
  if (key == kErrorKey) {
    auto current = error();
    return current ? pal::Value(current) : pal::Value();
  }
  if (key == kPlayDidCompleteKey) {
    return playDidComplete_.load();
  }
  if (key == "url") {
    return url();
  }
  if (key == "volume") {
    return volume_.load();
  }
  if (key == "muted") {
    return muted_.load();
  }
  if (key == "rate") {
    return rate_.load();
  }
  return pal::Object::valueForKey(key);
}

// ---- Player events ----

void MZRVortaPlayerAdapter::dispatchPlayerEvent(MZPlayer::ICoreEvent* event) {
  if (event == nullptr) {
    return;
  }
  const std::int32_t id = event->GetEventId();
  const pal::Ref<pal::Error> error = eventError(event);
  if (error) {
    ZNP_LOG(ZNPLogLevelInfo, logName() + " receive " + eventName(id) +
                                 " Event with an Error.<NSError: " + error->description() + ">");
  }
  switch (id) {
    case MZPlayer::VORTA_PLAYER_EVENT_StatusChanged:
      handleStatusChanged(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_VideoInfo:
      handleVideoInfo(event, error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Progress: {
      MZPlayer::ProgressValue value{};
      const HRESULT result = event->GetValue(&value, sizeof value);
      if (result < 0) {
        ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>", id, result));
        break;
      }
      setCurrentTime(value.position);
      break;
    }
    case MZPlayer::VORTA_PLAYER_EVENT_Complete:
      handleComplete();
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Error:
      ZNP_LOG(ZNPLogLevelInfo,
              logName() + " receive Error Event. <Error:" + (error ? error->description() : "(null)") + ">");
      setError(error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_BufferingStart:
      ZNP_LOG(ZNPLogLevelInfo, logName() + " receive BufferingStart Event.");
      setBuffering(true);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_BufferingEnd:
      ZNP_LOG(ZNPLogLevelInfo, logName() + " receive BufferingEnd Event.");
      setBuffering(false);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo:
      handleDownloadInfo(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_ChangeFormatEnd:
      handleChangeFormatEnd(event, error);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_Capture:
      handleCapture(event);
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_SkippedHeader:
      ZNP_LOG(ZNPLogLevelInfo, logName() + " receive SkippedHeader Event.");
      if (auto target = delegate()) {
        target->vortaPlayerDidTruncateHeader(*this);
      }
      break;
    case MZPlayer::VORTA_PLAYER_EVENT_WillSkipTail:
      ZNP_LOG(ZNPLogLevelInfo, logName() + " receive WillSkipTail Event.");
      if (auto target = delegate()) {
        target->vortaPlayerWillTruncateTailer(*this);
      }
      break;
    default:
      break;
  }
}

void MZRVortaPlayerAdapter::handleStatusChanged(MZPlayer::ICoreEvent* event) {
  MZPlayer::StatusChangedValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_StatusChanged, result));
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s receive StatusChanged Event. <previous:%d, current:%d>",
                                  logName().c_str(), value.previousStatus, value.currentStatus));
  if (value.currentStatus == MZPlayer::VORTA_PLAYER_STATUS_PREPARED) {
    registerSubtitleHandler();
  }
  setStatus(value.currentStatus);
}

void MZRVortaPlayerAdapter::handleVideoInfo(MZPlayer::ICoreEvent* event, const pal::Ref<pal::Error>& error) {
  MZPlayer::VideoInfoValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_VideoInfo, result));
    return;
  }
  const std::int32_t taskId = value.videoInfo ? value.videoInfo->GetTaskId() : 0;
  VideoInfoCompletionHandler handler;
  {
    std::lock_guard lock(mutex_);
    if (auto found = videoInfoRequestCompletionHandles_.find(taskId);
        found != videoInfoRequestCompletionHandles_.end()) {
      handler = std::move(found->second);
      videoInfoRequestCompletionHandles_.erase(found);
    }
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s receive VideoInfo Event. <taskId:%d>", logName().c_str(), taskId));
  if (handler) {
    if (error) {
      ZNP_LOG(ZNPLogLevelInfo, format("%s receive videoInfo. <MajorError:%ld>", logName().c_str(),
                                      static_cast<long>(error->code())));
    }
    handler(pal::Value(), error);
  }
}

void MZRVortaPlayerAdapter::handleComplete() {
  ZNP_LOG(ZNPLogLevelInfo, logName() + " receive Complete Event.");
  willChangeValueForKey(kPlayDidCompleteKey);
  playDidComplete_.store(true);
  setCurrentTime(duration());
  didChangeValueForKey(kPlayDidCompleteKey);
  if (auto target = delegate()) {
    target->vortaPlayerAdapterPlayDidCompleted(*this);
  }
}

void MZRVortaPlayerAdapter::handleDownloadInfo(MZPlayer::ICoreEvent* event) {
  MZPlayer::DownloadInfoValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_DownloadInfo, result));
    value = {};
  }
  setLoadedTime(value.bufferedPosition);
  if (auto target = delegate()) {
    target->didCacheDataWithSpeed(*this, value.speed);
  }
}

void MZRVortaPlayerAdapter::handleChangeFormatEnd(MZPlayer::ICoreEvent* event,
                                                  const pal::Ref<pal::Error>& error) {
  ZNP_LOG(ZNPLogLevelInfo, logName() + " receive ChangeFormatEnd Event.");
  MZPlayer::ChangeFormatValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError, format("GetValue From %d Event Failed.<ret: %d>",
                                     MZPlayer::VORTA_PLAYER_EVENT_ChangeFormatEnd, result));
  }
  if (auto target = delegate()) {
    target->didChangeDefinitionTo(*this, changingToDefinition().value_or(""), error);
  }
}

void MZRVortaPlayerAdapter::handleCapture(MZPlayer::ICoreEvent* event) {
  ZNP_LOG(ZNPLogLevelInfo, logName() + " receive Capture Event.");
  MZPlayer::CaptureValue value{};
  const HRESULT result = event->GetValue(&value, sizeof value);
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelError,
            format("GetValue From %d Event Failed.<ret: %d>", MZPlayer::VORTA_PLAYER_EVENT_Capture, result));
    return;
  }
  CaptureCompletionHandler handler;
  bool keepForRequest = false;
  {
    std::lock_guard lock(mutex_);
    if (auto found = captureCompletionHandles_.find(value.requestId);
        found != captureCompletionHandles_.end()) {
      handler = std::move(found->second);
      captureCompletionHandles_.erase(found);
    } else {
      // A capture whose request has not stored its block yet may be this one's.
      keepForRequest = capturesStarting_ > 0;
    }
  }
  if (!handler && !keepForRequest) {
    return;
  }
  pal::Ref<pal::Image> image;
  if (value.result == 1 && value.width > 0 && value.height > 0 && value.image != nullptr) {
    std::uint8_t* pixels = nullptr;
    std::int32_t stride = 0;
    std::int64_t byteCount = 0;
    if (value.image->GetImageData(&pixels, &stride, &byteCount) >= 0 && byteCount > 0) {
      const std::size_t rowBytes =
          stride > 0 ? static_cast<std::size_t>(stride) : static_cast<std::size_t>(value.width) * 4;
      image = pal::Image::makeWithPixels(value.width, value.height, rowBytes, pixels,
                                         static_cast<std::size_t>(byteCount));
      if (!image) {
        ZNP_LOG(ZNPLogLevelError,
                format("%s Capture pixels do not match their size. <%lldx%lld, %lld bytes>",
                       logName().c_str(), static_cast<long long>(value.width),
                       static_cast<long long>(value.height), static_cast<long long>(byteCount)));
      }
    }
    value.image->FreeImageData();
  }
  if (handler) {
    handler(image);
    return;
  }
  std::lock_guard lock(mutex_);
  if (capturesStarting_ > 0) {
    earlyCaptures_[value.requestId] = EarlyCapture{image};
  }
}

void MZRVortaPlayerAdapter::registerSubtitleHandler() {
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning, "'" + logName() + "' can not get subtitle object.");
    return;
  }
  pal::Weak<MZRVortaPlayerAdapter> weak = sharedFrom<MZRVortaPlayerAdapter>();
  subtitleEventHandler_->setHandler([weak](MZPlayer::ICoreEvent* event) {
    if (auto strong = weak.lock()) {
      strong->dispatchSubtitleEvent(event);
    }
  });
  subtitle->SetEventHandler(subtitleEventHandler_.get());
}

// ---- Subtitle events ----

void MZRVortaPlayerAdapter::dispatchSubtitleEvent(MZPlayer::ICoreEvent* event) {
  if (event == nullptr) {
    return;
  }
  const std::int32_t id = event->GetEventId();
  const pal::Ref<pal::Error> error = eventError(event);
  if (id >= MZPlayer::SUBTITLE_EVENT_LoadFailed && id <= MZPlayer::SUBTITLE_EVENT_Other) {
    if (auto target = subtitleDelegate()) {
      target->receiveSubtitleError(*this, error);
    }
    return;
  }
  if (id == MZPlayer::SUBTITLE_EVENT_InternalLoaded) {
    LoadCompletionHandler handler;
    {
      std::lock_guard lock(mutex_);
      didLoadInternalSubtitles_.store(true);
      handler = std::exchange(loadCompletionHandler_, nullptr);
    }
    if (handler) {
      handler(true);
    }
    return;
  }
  if (id == MZPlayer::SUBTITLE_EVENT_Enabled) {
    std::int64_t token = 0;
    if (event->GetValue(&token, sizeof token) < 0) {
      ZNP_LOG(ZNPLogLevelError, "'" + logName() + "' can not get value and this may cause memory leak.");
      return;
    }
    SubtitleCompletionHandler handler;
    bool found = false;
    {
      std::lock_guard lock(mutex_);
      if (auto entry = subtitleCompletionHandlers_.find(token); entry != subtitleCompletionHandlers_.end()) {
        handler = std::move(entry->second);
        subtitleCompletionHandlers_.erase(entry);
        found = true;
      }
    }
    if (!found || !handler) {
      ZNP_LOG(ZNPLogLevelWarning,
              format("'%s' can not get subtitle completion handler for hash value '%lld'.", logName().c_str(),
                     static_cast<long long>(token)));
      return;
    }
    handler(nullptr);
  }
}

// ---- Services ----

template <class Service>
MZC::ComPtr<Service> MZRVortaPlayerAdapter::service(const MZC::GUID& iid, HRESULT* result) const {
  MZC::ComPtr<Service> found;
  HRESULT hr = MZC::MZ_E_UNEXPECTED;
  if (vortaPlayer_) {
    hr = vortaPlayer_->GetService(MZPlayer::PLAYER_CTRL_SERVICE, iid, found.putVoid());
  }
  if (result) {
    *result = hr;
  }
  if (hr < 0) {
    found.reset();
  }
  return found;
}

MZC::ComPtr<MZPlayer::IPlayerSettings> MZRVortaPlayerAdapter::playerSettingsLoggingFailure() const {
  HRESULT result = 0;
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings, &result);
  if (!settings) {
    ZNP_LOG(ZNPLogLevelError,
            format("VotraPlayer GetService Of PlayerSetting Failed. <qr:%d, pSetting:%p>", result, nullptr));
  }
  return settings;
}

// ---- Rate, resize mode, skipping ----

void MZRVortaPlayerAdapter::setRate(float rate) {
  if (!vortaPlayer_) {
    return;
  }
  const float old = rate_.exchange(rate);
  const std::int32_t thousandths = truncatedInt32(static_cast<double>(rate) * 1000.0);
  if (thousandths == 0) {
    pause();
    return;
  }
  if (truncatedInt32(static_cast<double>(old) * 1000.0) == thousandths) {
    return;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s SetSpeedRate = %.2f", logName().c_str(), static_cast<double>(rate)));
  settings->SetSpeedRate(rate);
}

float MZRVortaPlayerAdapter::rate() const {
  return rate_.load();
}

void MZRVortaPlayerAdapter::setVideoGravity(std::int64_t gravity) {
  if (!vortaPlayer_) {
    return;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo,
          format("%s SetVideoResizeMode = %lld", logName().c_str(), static_cast<long long>(gravity)));
  if (gravity >= 1 && gravity <= 3) {
    settings->SetVideoResizeMode(static_cast<std::int32_t>(gravity - 1));
  }
}

std::int64_t MZRVortaPlayerAdapter::videoGravity() const {
  if (!vortaPlayer_) {
    return 0;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return 0;
  }
  const std::int32_t mode = settings->GetVideoResizeMode();
  return mode >= 0 && mode <= 2 ? mode + 1 : 0;
}

void MZRVortaPlayerAdapter::setTruncatingHeaderAndTailer(bool truncating) {
  truncatingHeaderAndTailer_.store(truncating);
  if (!vortaPlayer_) {
    return;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s SetSkipType = %d", logName().c_str(), truncating ? 1 : 0));
  settings->SetSkipType(truncating, truncating);
}

// ---- Picture ----

bool MZRVortaPlayerAdapter::setPictureValue(std::int64_t value,
                                            std::int64_t MZRVortaPlayerSettings::*field,
                                            HRESULT (MZPlayer::IPlayerSettings::*set)(std::int32_t),
                                            const char* name) {
  const std::int64_t clamped = std::clamp(value, -kPictureValueLimit, kPictureValueLimit);
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings || ((settings.get())->*set)(static_cast<std::int32_t>(clamped)) < 0) {
    ZNP_LOG(ZNPLogLevelWarning, format("'%s' can not set %s because of invalid playerSettings handler.",
                                       logName().c_str(), name));
    return false;
  }
  std::lock_guard lock(mutex_);
  settings_.*field = clamped;
  return true;
}

void MZRVortaPlayerAdapter::setBrightness(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::brightness, &MZPlayer::IPlayerSettings::SetBrightness,
                  "brightness");
}

void MZRVortaPlayerAdapter::setContrast(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::contrast, &MZPlayer::IPlayerSettings::SetContrast,
                  "contrast");
}

void MZRVortaPlayerAdapter::setSaturation(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::saturation, &MZPlayer::IPlayerSettings::SetSaturation,
                  "saturation");
}

void MZRVortaPlayerAdapter::setHue(std::int64_t value) {
  setPictureValue(value, &MZRVortaPlayerSettings::hue, &MZPlayer::IPlayerSettings::SetHue, "hue");
}

std::int64_t MZRVortaPlayerAdapter::brightness() const {
  std::lock_guard lock(mutex_);
  return settings_.brightness;
}

std::int64_t MZRVortaPlayerAdapter::contrast() const {
  std::lock_guard lock(mutex_);
  return settings_.contrast;
}

std::int64_t MZRVortaPlayerAdapter::saturation() const {
  std::lock_guard lock(mutex_);
  return settings_.saturation;
}

std::int64_t MZRVortaPlayerAdapter::hue() const {
  std::lock_guard lock(mutex_);
  return settings_.hue;
}

bool MZRVortaPlayerAdapter::applyPictureStep(HRESULT (MZPlayer::IPlayerSettings::*step)(),
                                             const char* failureText) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings || ((settings.get())->*step)() < 0) {
    ZNP_LOG(ZNPLogLevelWarning, format("'%s' %s", logName().c_str(), failureText));
    return false;
  }
  return true;
}

bool MZRVortaPlayerAdapter::clockwiseRotate() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::RotateClockwise,
                          "can not get clock wise roration because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::AntiClockwiseRotate() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::RotateAntiClockwise,
                          "can not get anti clock wise rotation because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::horizontalFlip() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::FlipHorizontal,
                          "can not get horizontal flip because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::verticalFlip() {
  return applyPictureStep(&MZPlayer::IPlayerSettings::FlipVertical,
                          "can not get vertical flip because of invalid playerSettings handler.");
}

bool MZRVortaPlayerAdapter::enhancePicturePerformance(bool enhance, bool animated) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings || settings->EnhancePicturePerformance(enhance, animated) < 0) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get picture performance because of invalid playerSettings handler.");
    return false;
  }
  return true;
}

bool MZRVortaPlayerAdapter::setMatrixValue(const std::optional<std::uint64_t>& matrix) {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  const HRESULT result = !settings ? MZC::MZ_E_UNEXPECTED
                         : matrix  ? settings->SetMatrix(static_cast<std::uint32_t>(*matrix))
                                   : settings->ResetMatrix();
  if (result < 0) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not set matrix because of invalid playerSettings handler.");
    return false;
  }
  return true;
}

std::optional<std::uint32_t> MZRVortaPlayerAdapter::matrixValue() const {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get matrix because of invalid playerSettings handler.");
    return std::nullopt;
  }
  return settings->GetMatrix();
}

bool MZRVortaPlayerAdapter::picturePerformanceEnhanced() const {
  auto settings = service<MZPlayer::IPlayerSettings>(MZPlayer::IID_IPlayerSettings);
  if (!settings) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() +
                "' can not get picture performance enhanced because of invalid playerSettings handler.");
    return false;
  }
  return (settings->IsPicturePerformanceEnhanced() & 0xFF) != 0;
}

// ---- Definition ----

void MZRVortaPlayerAdapter::changeDefintion(const std::string& definition) {
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", logName().c_str(), static_cast<int>(status())));
  setChangingToDefinition(definition);
  auto changeFormat = service<MZPlayer::IPlayerChangeFormat>(MZPlayer::IID_IPlayerChangeFormat);
  if (!changeFormat) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, logName() + " call ChangeFormat. <format: " + definition + ">");
  const std::u32string format = wide(definition);
  changeFormat->ChangeFormat(format.c_str(), 0);
}

// ---- Subtitles ----

std::int64_t MZRVortaPlayerAdapter::hashWithSubtitleItem(const pal::Ref<pal::Object>& item) {
  if (!item) {
    return kNotFound;
  }
  const std::string identifier = item->valueForKey("identifier").stringValue();
  std::lock_guard lock(mutex_);
  auto [entry, inserted] = subtitleTokens_.try_emplace(identifier, nextSubtitleToken_);
  if (inserted) {
    ++nextSubtitleToken_;
  }
  return entry->second;
}

void MZRVortaPlayerAdapter::loadInternalSubTitlesWithURL(const std::string& url,
                                                         const LoadCompletionHandler& completionHandler) {
  {
    std::unique_lock lock(mutex_);
    if (didLoadInternalSubtitles_.load()) {
      lock.unlock();
      if (completionHandler) {
        completionHandler(true);
      }
      return;
    }
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    if (vortaPlayer_) {
      ZNP_LOG(ZNPLogLevelWarning,
              "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    }
    if (completionHandler) {
      completionHandler(false);
    }
    return;
  }
  // The block is in place before the engine is asked, so an answer that comes at once finds it.
  LoadCompletionHandler replaced;
  bool alreadyLoaded = false;
  {
    std::lock_guard lock(mutex_);
    alreadyLoaded = didLoadInternalSubtitles_.load();
    if (!alreadyLoaded) {
      replaced = std::exchange(loadCompletionHandler_, completionHandler);
    }
  }
  if (replaced) {
    replaced(false);
  }
  if (alreadyLoaded) {
    if (completionHandler) {
      completionHandler(true);
    }
    return;
  }
  const std::u32string wideUrl = wide(url);
  if (subtitle->LoadInternalSubtitles(wideUrl.c_str()) < 0) {
    LoadCompletionHandler refused;
    {
      std::lock_guard lock(mutex_);
      refused = std::exchange(loadCompletionHandler_, nullptr);
    }
    if (refused) {
      refused(false);
    }
  }
}

MZRVortaSubtitleDescription MZRVortaPlayerAdapter::subtitleDescription(const std::string& description,
                                                                       const std::string& identifier) {
  MZRVortaSubtitleDescription result;
  result.identifier = identifier;
  std::size_t start = 0;
  while (start <= description.size()) {
    const std::size_t bar = description.find('|', start);
    const std::string pair =
        description.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (const std::size_t colon = pair.find(':'); colon != std::string::npos) {
      const std::string key = pair.substr(0, colon);
      const std::size_t valueEnd = pair.find(':', colon + 1);
      std::string value =
          pair.substr(colon + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - colon - 1);
      if (key == "title") {
        result.name = std::move(value);
      } else if (key == "language") {
        result.language = std::move(value);
      }
    }
    if (bar == std::string::npos) {
      break;
    }
    start = bar + 1;
  }
  return result;
}

std::optional<std::vector<MZRVortaSubtitleDescription>> MZRVortaPlayerAdapter::internalSubtitles() const {
  if (!isRunningStatus()) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid running status.");
    return std::nullopt;
  }
  if (!didLoadInternalSubtitles_.load()) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of internal subtitles loaded.");
    return std::nullopt;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return std::nullopt;
  }
  std::vector<MZRVortaSubtitleDescription> items;
  const std::int32_t count = subtitle->GetSubtitleCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const char32_t* description = nullptr;
    const char32_t* identifier = nullptr;
    if (subtitle->GetSubtitleInfo(index, &description, &identifier) < 0) {
      ZNP_LOG(ZNPLogLevelWarning, "'" + logName() + "' can not get subtitle detail.");
      continue;
    }
    items.push_back(subtitleDescription(stringFromWide(description).value_or(""),
                                        stringFromWide(identifier).value_or("")));
  }
  return items;
}

bool MZRVortaPlayerAdapter::addSubtitleItem(const pal::Ref<pal::Object>& item) {
  if (!item) {
    return false;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  const pal::Value filePath = item->valueForKey("filePath");
  const std::string path = filePath.isString() && !filePath.stringValue().empty()
                               ? filePath.stringValue()
                               : item->valueForKey("identifier").stringValue();
  const std::int64_t token = hashWithSubtitleItem(item);
  const std::u32string widePath = wide(path);
  return subtitle->AddSubtitle(widePath.c_str(), token) == 0;
}

void MZRVortaPlayerAdapter::enableMainSubtitleItem(const pal::Ref<pal::Object>& item,
                                                   const SubtitleCompletionHandler& completionHandler) {
  if (!item) {
    if (completionHandler) {
      completionHandler(vortaPlayerError(-99, "subtitle item is nil."));
    }
    return;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    if (completionHandler) {
      completionHandler(vortaPlayerError(-102, "get subtitle service failed."));
    }
    return;
  }
  const std::int64_t token = hashWithSubtitleItem(item);
  // The block is in place before the engine is asked, so an answer that comes at once finds it.
  {
    std::lock_guard lock(mutex_);
    if (completionHandler) {
      subtitleCompletionHandlers_[token] = completionHandler;
    } else {
      subtitleCompletionHandlers_.erase(token);
    }
  }
  if (subtitle->EnableSubtitle(token) < 0) {
    SubtitleCompletionHandler refused;
    {
      std::lock_guard lock(mutex_);
      if (auto entry = subtitleCompletionHandlers_.find(token); entry != subtitleCompletionHandlers_.end()) {
        refused = std::move(entry->second);
        subtitleCompletionHandlers_.erase(entry);
      }
    }
    if (refused) {
      refused(vortaPlayerError(-102, "enable subtitle failed."));
    }
    return;
  }
  std::lock_guard lock(mutex_);
  mainSubtitleItem_ = item;
}

bool MZRVortaPlayerAdapter::disableMainSubtitleItem() {
  if (!mainSubtitleItem()) {
    return false;
  }
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  if (subtitle->DisableSubtitle() < 0) {
    return false;
  }
  std::lock_guard lock(mutex_);
  mainSubtitleItem_ = nullptr;
  return true;
}

bool MZRVortaPlayerAdapter::setSubtitleOffset(std::int64_t milliseconds, bool main) {
  auto subtitle = service<MZPlayer::ISubtitle>(MZPlayer::IID_ISubtitle);
  if (!subtitle) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid subtitle handler.");
    return false;
  }
  const std::int32_t offset = clampedInt32(milliseconds);
  const HRESULT result = main ? subtitle->SetMainOffset(offset) : subtitle->SetMinorOffset(offset);
  if (result < 0) {
    return false;
  }
  std::lock_guard lock(mutex_);
  (main ? mainSubtitleOffset_ : minorSubtitleOffset_) = offset;
  return true;
}

bool MZRVortaPlayerAdapter::setMainSubtitleTimeOffset(std::int64_t milliseconds) {
  return setSubtitleOffset(milliseconds, true);
}

bool MZRVortaPlayerAdapter::setMinorSubtitleTimeOffset(std::int64_t milliseconds) {
  return setSubtitleOffset(milliseconds, false);
}

std::int64_t MZRVortaPlayerAdapter::mainSubtitleTimeOffset() const {
  std::lock_guard lock(mutex_);
  return mainSubtitleOffset_;
}

std::int64_t MZRVortaPlayerAdapter::minorSubtitleTimeOffset() const {
  std::lock_guard lock(mutex_);
  return minorSubtitleOffset_;
}

pal::Ref<pal::Object> MZRVortaPlayerAdapter::mainSubtitleItem() const {
  std::lock_guard lock(mutex_);
  return mainSubtitleItem_;
}

// ---- Audio tracks ----

std::optional<std::vector<std::string>> MZRVortaPlayerAdapter::audioTrackItems() const {
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return std::nullopt;
  }
  std::int32_t count = 0;
  if (audio->GetAudioStreamCount(&count) < 0) {
    return std::nullopt;
  }
  std::vector<std::string> items;
  for (std::int32_t index = 0; index < count; ++index) {
    const char32_t* description = nullptr;
    if (audio->GetAudioStreamDescription(index, &description) < 0) {
      return std::nullopt;
    }
    items.push_back(stringFromWide(description).value_or(""));
  }
  return items;
}

bool MZRVortaPlayerAdapter::setAudioTrackIndex(std::int64_t index) {
  if (index > std::numeric_limits<std::int32_t>::max()) {
    throw pal::RangeException(
        format("Audio track index '%lld' is out of range with INT_MAX.", static_cast<long long>(index)));
  }
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return false;
  }
  // Indexes below -2^31 keep their low 32 bits, as a 32-bit index would.
  return audio->SetAudioStream(static_cast<std::int32_t>(index)) >= 0;
}

std::int64_t MZRVortaPlayerAdapter::currentAudioTrackIndex() const {
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return kNotFound;
  }
  return audio->GetCurrentAudioStream();
}
