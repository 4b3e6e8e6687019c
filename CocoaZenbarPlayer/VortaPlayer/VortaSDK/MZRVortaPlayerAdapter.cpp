/*
 * Wraps one engine player: commands go down to it after a check of its status, and its events come
 * back through a handler that holds the adapter weakly. Creation starts the SDK once per process,
 * makes and initialises the engine player, and only then connects events. Values that others
 * observe are kept in atomics or under mutex_ and changed inside changeValueForKey, so a
 * notification surrounds the store. Optional engine features such as speed, resize mode and format
 * change are fetched as separate services on each use, and a missing one ends the call.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPEngineLogSink.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Exception.h"
#include "pal/system/MachineInfo.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

// ---- Engine start ----

void MZRVortaPlayerAdapter::initialize() {
  // Later callers, including ones racing with the first, return only when the first run has
  // finished. A failed SDK start is logged but not retried.
  static std::once_flag once;
  std::call_once(once, [] {
    ZNP_LOG(ZNPLogLevelInfo, "MZRVortaPlayerAdapter Will Initialize PlayerSDK.");
    const HRESULT qr = ZNPVortaEngine::initializeSDK(kApplicationGUID, 200, MZPlayer::SDK_USING_MODE_PLAYER);
    if (qr < 0) {
      ZNP_LOG(ZNPLogLevelError, format("MZRVortaPlayerAdapter Initialize SDK Failed. <qr: %d>", qr));
    }
    // The global service is fetched and tested for each setting, so a missing service skips the
    // settings instead of crashing.
    if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
      const auto version = versionComponents(pal::Bundle::mainBundle()->shortVersion());
      service->SetAppVersion(version[0], version[1], version[2], 0);
    }
    if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
      const auto guid = systemGUID();
      const std::u32string wideGuid = guid ? wide(*guid) : std::u32string();
      // The engine gets a null pointer, not an empty string, when the machine gives no UUID.
      // wideGuid is a named local so that its characters outlive the call.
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

// Returns null when the engine player can't be created or initialised, so an adapter that exists
// always began with an initialised player.
pal::Ref<MZRVortaPlayerAdapter> MZRVortaPlayerAdapter::make(const pal::Ref<pal::VideoView>& playerView) {
  initialize();
  MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService();
  MZC::ComPtr<MZPlayer::IVortaPlayer> player;
  const HRESULT created = service ? service->CreatePlayer(0, player.put()) : MZC::MZ_E_UNEXPECTED;
  if (created < 0 || !player) {
    // A call that reports success but delivers no player is logged as MZ_E_POINTER, since its own
    // code would look like no error.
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
  // The adapter owns the handler and the handler owns this lambda, so a strong capture would form
  // a cycle and the destructor would never run. The weak reference needs the finished shared_ptr,
  // which is why this can't be done in the constructor.
  pal::Weak<MZRVortaPlayerAdapter> weak = adapter;
  adapter->eventHandler_->setHandler([weak](MZPlayer::ICoreEvent* event) {
    if (auto strong = weak.lock()) {
      strong->dispatchPlayerEvent(event);
    }
  });
  // Connected after setHandler, so the first event the engine raises already finds its receiver.
  adapter->vortaPlayer_->SetEventHandler(adapter->eventHandler_.get());
  adapter->syncLoginInfoToVortaPlayer();
  return adapter;
}

MZRVortaPlayerAdapter::~MZRVortaPlayerAdapter() {
  ZNP_LOG(ZNPLogLevelInfo, "MZRVortaPlayerAdapter LifeCycle Dealloc.");
  // Both handlers are emptied before Uninitialize, so events raised while the engine shuts down
  // are not passed on to a half-destroyed adapter.
  eventHandler_->setHandler(nullptr);
  subtitleEventHandler_->setHandler(nullptr);
  if (vortaPlayer_) {
    vortaPlayer_->Uninitialize();
  }
}

void MZRVortaPlayerAdapter::syncLoginInfoToVortaPlayer() {
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " Will syncLoginInfoToVortaPlayer");
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " Will Sync OnLogout.");
  // OnLogout goes to the process-wide service, not to this adapter's own player.
  if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService()) {
    service->OnLogout();
  }
}

std::string MZRVortaPlayerAdapter::logName() const {
  return description();
}

std::string MZRVortaPlayerAdapter::tickedName() const {
  return "`" + description() + "`";
}

// ---- Commands ----

void MZRVortaPlayerAdapter::open(const std::string& url) {
  open(url, nullptr);
}

// Clears what belonged to the previous media under the lock, then tells observers and the
// abandoned load outside it, and only then calls the engine. Events of the new media thus can't be
// wiped by the reset.
void MZRVortaPlayerAdapter::open(const std::string& url, MZPlayer::IVideoInfo* videoInfo) {
  if (!vortaPlayer_) {
    return;
  }
  LoadCompletionHandler abandonedLoad;
  {
    std::lock_guard lock(mutex_);
    // These are stored directly, not through the setters, so observers get no notification for the
    // return to 0 or for the cleared error.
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
  // Notifies only when the flag was really set, so opening a media on a fresh adapter causes no
  // change message.
  if (playDidComplete_.load()) {
    changeValueForKey(kPlayDidCompleteKey, [this] { playDidComplete_.store(false); });
  }
  // Called with mutex_ released, because the handler may call back into methods that take it.
  if (abandonedLoad) {
    abandonedLoad(false);
  }
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " call Open. <sso: " + url + ">");
  const std::u32string wideUrl = wide(url);
  const HRESULT result = vortaPlayer_->Open(wideUrl.c_str(), videoInfo);
  if (result < 0) {
    // The engine refused the media outright; say so rather than stay "opening".
    ZNP_LOG(ZNPLogLevelError, format("%s Open Failed. <qr: %d>", tickedName().c_str(), result));
    // The code is widened before its sign is dropped, because the lowest 32-bit value has no
    // positive counterpart in 32 bits: -2147483648 becomes 2147483648.
    setError(
        MZRError::errorWithDomain(MZRPlayerErrorDomain, 0, std::llabs(static_cast<long long>(result)), 0));
  }
}

// Acts in PREPARED and PAUSED alone. A call in another state is dropped and not remembered, so a
// caller that asks too early must ask again.
void MZRVortaPlayerAdapter::play() {
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  if (current == MZPlayer::VORTA_PLAYER_STATUS_PREPARED || current == MZPlayer::VORTA_PLAYER_STATUS_PAUSED) {
    ZNP_LOG(ZNPLogLevelInfo, tickedName() + " call Play");
    vortaPlayer_->Play();
  }
}

void MZRVortaPlayerAdapter::pause() {
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", tickedName().c_str(), static_cast<int>(current)));
  if (current == MZPlayer::VORTA_PLAYER_STATUS_PLAYING) {
    ZNP_LOG(ZNPLogLevelInfo, tickedName() + " call Pause");
    vortaPlayer_->Pause();
  }
}

// Unlike play and pause, this has no status test; the engine is told to stop in whatever state it
// is.
void MZRVortaPlayerAdapter::stop() {
  if (!vortaPlayer_) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", tickedName().c_str(), static_cast<int>(status())));
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " call Stop");
  vortaPlayer_->Stop();
}

void MZRVortaPlayerAdapter::seekToTime(std::int64_t time, const SeekCompletionHandler& completionHandler) {
  (void)completionHandler;
  if (!vortaPlayer_) {
    return;
  }
  const std::int64_t current = status();
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", tickedName().c_str(), static_cast<int>(current)));
  // Compares the status as a number, so this and the two range tests below depend on the order of
  // the engine's status constants.
  if (current >= MZPlayer::VORTA_PLAYER_STATUS_OPENED && current <= MZPlayer::VORTA_PLAYER_STATUS_PAUSED) {
    vortaPlayer_->Seek(time, 1);
    ZNP_LOG(ZNPLogLevelInfo,
            format("%s call Seek.<time: %f>", tickedName().c_str(), static_cast<double>(time)));
  }
}

// Asks the engine directly. Observers of kStatusKey see reportedStatus_ instead, which changes
// only when setStatus runs, so the two can differ for a moment.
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
  // Any code other than 0 counts as no answer here, positive ones included, and the caller gets 0.
  if (result != 0) {
    // Before a media is prepared the engine has no duration to give: the slider asks as every load
    // begins, and that is no failure.
    if (isReadyStatus()) {
      ZNP_LOG(ZNPLogLevelError, format("Get Duration From VortaPlayer Failed. <ret:%d>", result));
    }
    return 0;
  }
  return milliseconds;
}

// Gives the stored factor, not the engine's level, so it keeps its value while muting has set the
// engine to 0.
float MZRVortaPlayerAdapter::volume() const {
  return volume_.load();
}

bool MZRVortaPlayerAdapter::isMuted() const {
  return muted_.load();
}

// Sends nothing while the engine is idle or stopped; the callers have stored their value
// beforehand, so volume() and isMuted() still show the request.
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
  sendVolume(engineVolume,
             format("%s SetVolume = %ld", tickedName().c_str(), static_cast<long>(engineVolume)));
}

// Muting is done by sending level 0 and leaving volume_ untouched, which is what lets unmuting
// restore it: with a factor of 0.5, muting sends 0 and unmuting sends 50.
void MZRVortaPlayerAdapter::setMute(bool muted) {
  muted_.store(muted);
  const std::int32_t engineVolume = muted ? 0 : cutScaledFactor(volume_.load(), 100.0);
  sendVolume(engineVolume, format("%s SetVolume = %ld.<mute: %d>", tickedName().c_str(),
                                  static_cast<long>(engineVolume), muted ? 1 : 0));
}

// One handler is kept per task id: a second one replaces the first, and an empty one removes the
// entry.
void MZRVortaPlayerAdapter::setVideoInfoRequestCompletionHandler(std::int32_t taskId,
                                                                 VideoInfoCompletionHandler handler) {
  std::lock_guard lock(mutex_);
  if (handler) {
    videoInfoRequestCompletionHandles_[taskId] = std::move(handler);
  } else {
    videoInfoRequestCompletionHandles_.erase(taskId);
  }
}

// Gives nullopt when the media isn't ready, when the engine delivers no info object or when that
// object can't fill the record.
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
  // Records what observers see and gives the engine no command. The store happens inside
  // changeValueForKey so that it falls within the notification.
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
  // The lock lives inside the lambda and is gone once the value is stored, so an observer that
  // then reads error() can take mutex_ itself.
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

// The delegate is held weakly, so this is null once its owner has let go; the returned reference
// keeps it alive while the caller uses it.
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

// Answers key-based reads from the same stored values that the setters change, so a notification
// and a later read agree. A null error becomes an empty Value, and keys not handled here go to the
// base class.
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
  // Stores the new rate and fetches the old one in a single step, so two threads can't both
  // compare against the same old value.
  const float old = rate_.exchange(rate);
  const std::int32_t thousandths = truncatedInt32(static_cast<double>(rate) * 1000.0);
  // Rates are compared in whole thousandths, so 0.0004 gives 0 and pauses. Going back to a
  // non-zero rate sets the speed but doesn't call play().
  if (thousandths == 0) {
    pause();
    return;
  }
  // With an old rate of 1.5, a new one of 1.5004 also gives 1500 and isn't sent.
  if (truncatedInt32(static_cast<double>(old) * 1000.0) == thousandths) {
    return;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s SetSpeedRate = %.2f", tickedName().c_str(), static_cast<double>(rate)));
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
          format("%s SetVideoResizeMode = %lld", tickedName().c_str(), static_cast<long long>(gravity)));
  // Gravity counts from 1 and the engine's mode from 0, so 2 is sent as mode 1. Values outside 1
  // to 3 leave the mode as it was.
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
  // Reverses the shift of setVideoGravity: mode 1 reads back as 2, and an unknown mode gives 0,
  // the same answer as with no player or settings.
  return mode >= 0 && mode <= 2 ? mode + 1 : 0;
}

void MZRVortaPlayerAdapter::setTruncatingHeaderAndTailer(bool truncating) {
  // Stored ahead of the player test, so the wish is kept even when the engine can't be told. One
  // flag drives both arguments of SetSkipType.
  truncatingHeaderAndTailer_.store(truncating);
  if (!vortaPlayer_) {
    return;
  }
  auto settings = playerSettingsLoggingFailure();
  if (!settings) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, format("%s SetSkipType = %d", tickedName().c_str(), truncating ? 1 : 0));
  settings->SetSkipType(truncating, truncating);
}
// ---- Definition ----

void MZRVortaPlayerAdapter::changeDefintion(const std::string& definition) {
  ZNP_LOG(ZNPLogLevelInfo, format("%s status == %d", tickedName().c_str(), static_cast<int>(status())));
  // Recorded before the engine is asked, so changingToDefinition() already has the name when the
  // change begins; open() clears it.
  setChangingToDefinition(definition);
  auto changeFormat = service<MZPlayer::IPlayerChangeFormat>(MZPlayer::IID_IPlayerChangeFormat);
  if (!changeFormat) {
    return;
  }
  ZNP_LOG(ZNPLogLevelInfo, tickedName() + " call ChangeFormat. <format: " + definition + ">");
  // This local hides the format() helper for the rest of the method, so log lines that use the
  // helper must come before it. It also keeps the characters alive during the call.
  const std::u32string format = wide(definition);
  changeFormat->ChangeFormat(format.c_str(), 0);
}
