/*
 * Lets a test play the engine's side of each exchange with the player core. Control runs from
 * Engine to its GlobalService, which hands out a Player, whose GetService in turn hands out
 * Settings, Subtitle, Audio and FormatService. The player and those four write to one CallLog, so
 * their calls can be read in one order; the global service has a log of its own. Results come from
 * public fields set beforehand, with negative codes meaning failure. Events travel the other way:
 * fire on Player or Subtitle runs the registered handler before it returns.
 */
#pragma once
// A scripted engine for the adapter's and decoder's tests: every interface the player core calls, with
// results and events the test chooses, and a record of the calls it received.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/vxengine/ComPtr.h"
#include "outside/vxengine/MZPlayerSDK.h"

namespace scripted {

// Reference counting for objects the test owns: counts, never deletes.
template <class Interface>
class Owned : public Interface {
 public:
  // The requested id is ignored: the object answers as itself for any interface, so the caller
  // must ask the right object. A null out fails before a reference is counted.
  MZC::HRESULT QueryInterface(const MZC::GUID&, void** out) override {
    if (!out)
      return MZC::MZ_E_POINTER;
    *out = this;
    AddRef();
    return MZC::MZ_OK;
  }
  // Reaching 0 deletes nothing, which is what lets stack objects and plain members be handed out
  // as counted interfaces. The owner must keep them alive itself.
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override { return --refs_; }
  int references() const { return refs_.load(); }

 private:
  // Starts at 0, not 1, because the owner holds no counted reference. Callers that release what
  // they took bring references() back to 0. Atomic because references are counted on more than one
  // thread.
  std::atomic<int> refs_{0};
};

// One event with its value record.
class Event final : public Owned<MZPlayer::ICoreEvent> {
 public:
  explicit Event(std::int32_t id) : id_(id) {}
  template <class Record>
  Event& value(const Record& record) {
    // Copies the raw bytes, so the record must be trivially copyable and may go out of scope
    // afterwards. A second call replaces the first record.
    value_.resize(sizeof record);
    std::memcpy(value_.data(), &record, sizeof record);
    return *this;
  }
  Event& valueFails(MZC::HRESULT code) {
    valueResult_ = code;
    return *this;
  }
  Event& error(std::int32_t module, std::int32_t major, std::int32_t detail) {
    module_ = module;
    major_ = major;
    detail_ = detail;
    return *this;
  }
  std::int32_t GetEventId() override { return id_; }
  std::int32_t GetMajorError() override { return major_; }
  std::int32_t GetDetailCode() override { return detail_; }
  std::int32_t GetModule() override { return module_; }
  // The checks run in order: scripted failure, null buffer, no record, buffer too small. A larger
  // buffer is accepted and only the record's bytes are written: an 8-byte token fails with a size
  // of 4, and with a size of 16 leaves the last 8 bytes untouched.
  MZC::HRESULT GetValue(void* buffer, std::int32_t size) override {
    if (valueResult_ < 0)
      return valueResult_;
    if (!buffer)
      return MZC::MZ_E_POINTER;
    if (value_.empty())
      return MZC::MZ_E_FAIL;
    if (size < static_cast<std::int32_t>(value_.size()))
      return MZC::MZ_E_INVALIDARG;
    std::memcpy(buffer, value_.data(), value_.size());
    return MZC::MZ_OK;
  }

 private:
  std::int32_t id_;
  std::int32_t module_ = 0, major_ = 0, detail_ = 0;
  std::vector<std::uint8_t> value_;
  MZC::HRESULT valueResult_ = MZC::MZ_OK;
};

// Not reference counted: the receiver signals that it is done through FreeImageData, and freed
// shows how often that happened.
class CaptureImage final : public MZPlayer::ICaptureImage {
 public:
  std::vector<std::uint8_t> pixels;
  std::int32_t stride = 0;
  std::int64_t byteCount = 0;
  MZC::HRESULT result = MZC::MZ_OK;
  int freed = 0;
  // The outputs are filled in even when result is a failure. The pointer leads into pixels and
  // holds only while that vector is not resized.
  MZC::HRESULT GetImageData(std::uint8_t** p, std::int32_t* s, std::int64_t* n) override {
    *p = pixels.data();
    *s = stride;
    *n = byteCount;
    return result;
  }
  // Only counts; the pixels stay in place, so a test can still inspect them.
  void FreeImageData() override { ++freed; }
};

// A record of calls: "Name(args)" texts in order.
class CallLog {
 public:
  // Locked because calls may arrive from an engine thread while the test reads the log.
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Returns a copy, so the test can walk the texts without holding the lock while more calls
  // arrive.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Matches at the start of a text only, since rfind with position 0 looks nowhere else. With
  // "Seek(500,1)" and "SetVolume(30)" logged, "Seek(" gives 1 and "Se" gives 2.
  int count(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& c : calls_)
      n += c.rfind(prefix, 0) == 0;
    return n;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Setters log their arguments and change no field, so the getters keep answering what the test
// stored in resizeMode, matrix and enhanced.
class Settings final : public Owned<MZPlayer::IPlayerSettings> {
 public:
  explicit Settings(CallLog& log) : log_(log) {}
  MZC::HRESULT result = MZC::MZ_OK;  // answered by every setter
  std::int32_t resizeMode = 0;
  std::uint32_t matrix = 0;
  std::int32_t enhanced = 0;
  // std::to_string writes six decimals, so a rate of 1.5 is logged as "SetSpeedRate(1.500000)".
  MZC::HRESULT SetSpeedRate(float r) override { return note("SetSpeedRate(" + std::to_string(r) + ")"); }
  MZC::HRESULT SetVideoResizeMode(std::int32_t m) override {
    return note("SetVideoResizeMode(" + std::to_string(m) + ")");
  }
  std::int32_t GetVideoResizeMode() override { return resizeMode; }
  // Flags are logged as digits: true and false give "SetSkipType(1,0)".
  MZC::HRESULT SetSkipType(bool a, bool b) override {
    return note("SetSkipType(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  MZC::HRESULT SetBrightness(std::int32_t v) override {
    return note("SetBrightness(" + std::to_string(v) + ")");
  }
  MZC::HRESULT SetContrast(std::int32_t v) override { return note("SetContrast(" + std::to_string(v) + ")"); }
  MZC::HRESULT SetSaturation(std::int32_t v) override {
    return note("SetSaturation(" + std::to_string(v) + ")");
  }
  MZC::HRESULT SetHue(std::int32_t v) override { return note("SetHue(" + std::to_string(v) + ")"); }
  MZC::HRESULT RotateClockwise() override { return note("RotateClockwise()"); }
  MZC::HRESULT RotateAntiClockwise() override { return note("RotateAntiClockwise()"); }
  MZC::HRESULT FlipHorizontal() override { return note("FlipHorizontal()"); }
  MZC::HRESULT FlipVertical() override { return note("FlipVertical()"); }
  MZC::HRESULT EnhancePicturePerformance(bool e, bool a) override {
    return note("EnhancePicturePerformance(" + std::to_string(e) + "," + std::to_string(a) + ")");
  }
  MZC::HRESULT SetMatrix(std::uint32_t m) override { return note("SetMatrix(" + std::to_string(m) + ")"); }
  MZC::HRESULT ResetMatrix() override { return note("ResetMatrix()"); }
  std::uint32_t GetMatrix() override { return matrix; }
  std::int32_t IsPicturePerformanceEnhanced() override { return enhanced; }
  // The getters answering MZ_E_NOTIMPL leave their outputs unwritten and the log unchanged.
  MZC::HRESULT GetSpeedRate(float*) override { return MZC::MZ_E_NOTIMPL; }
  MZC::HRESULT GetPictureValues(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) override {
    return MZC::MZ_E_NOTIMPL;
  }
  MZC::HRESULT GetRotation(std::int32_t*) override { return MZC::MZ_E_NOTIMPL; }

 private:
  MZC::HRESULT note(std::string call) {
    log_.add(std::move(call));
    return result;
  }
  CallLog& log_;
};

class Subtitle final : public Owned<MZPlayer::ISubtitle> {
 public:
  explicit Subtitle(CallLog& log) : log_(log) {}
  struct Info {
    std::u32string description, identifier;
    MZC::HRESULT result = MZC::MZ_OK;
  };
  std::vector<Info> infos;
  MZC::HRESULT addResult = MZC::MZ_OK, enableResult = MZC::MZ_OK, loadResult = MZC::MZ_OK,
               result = MZC::MZ_OK;
  bool answerEnableAtOnce = false;  // event 7 before EnableSubtitle returns
  bool answerLoadAtOnce = false;    // event 6 before LoadInternalSubtitles returns
  // Atomic because the handler may be set on one thread while an event is fired from another.
  std::atomic<MZPlayer::ICoreEventHandler*> handler{nullptr};
  // Counts each SetEventHandler call, including one that clears the handler with null.
  std::atomic<int> handlerSets{0};

  MZC::HRESULT SetEventHandler(MZPlayer::ICoreEventHandler* h) override {
    ++handlerSets;
    handler = h;
    return MZC::MZ_OK;
  }
  // The early event is fired only when loadResult is a success, and the handler has finished
  // before the caller sees the return code.
  MZC::HRESULT LoadInternalSubtitles(const char32_t*) override {
    log_.add("LoadInternalSubtitles");
    if (answerLoadAtOnce && loadResult >= 0)
      fire(MZPlayer::SUBTITLE_EVENT_InternalLoaded);
    return loadResult;
  }
  std::int32_t GetSubtitleCount() override { return static_cast<std::int32_t>(infos.size()); }
  // The index is not checked and must lie between 0 and GetSubtitleCount() - 1. The texts belong
  // to infos, so the pointers hold until that entry changes.
  MZC::HRESULT GetSubtitleInfo(std::int32_t i, const char32_t** d, const char32_t** id) override {
    *d = infos[i].description.c_str();
    *id = infos[i].identifier.c_str();
    return infos[i].result;
  }
  // The path must not be null. Its characters are narrowed to char, so ASCII paths log faithfully:
  // "a.srt" with token 7 gives "AddSubtitle(a.srt,7)".
  MZC::HRESULT AddSubtitle(const char32_t* path, std::int64_t token) override {
    std::string p;
    for (const char32_t* c = path; *c; ++c)
      p += static_cast<char>(*c);
    log_.add("AddSubtitle(" + p + "," + std::to_string(token) + ")");
    return addResult;
  }
  MZC::HRESULT EnableSubtitle(std::int64_t token) override {
    log_.add("EnableSubtitle(" + std::to_string(token) + ")");
    if (answerEnableAtOnce && enableResult >= 0)
      fire(MZPlayer::SUBTITLE_EVENT_Enabled, token);
    return enableResult;
  }
  MZC::HRESULT DisableSubtitle() override {
    log_.add("DisableSubtitle()");
    return result;
  }
  MZC::HRESULT SetMainOffset(std::int32_t ms) override {
    log_.add("SetMainOffset(" + std::to_string(ms) + ")");
    return result;
  }
  MZC::HRESULT SetMinorOffset(std::int32_t ms) override {
    log_.add("SetMinorOffset(" + std::to_string(ms) + ")");
    return result;
  }
  MZC::HRESULT GetMainSubtitle(std::int64_t*) override { return MZC::MZ_E_NOTIMPL; }
  MZC::HRESULT GetMainOffset(std::int32_t*) override { return MZC::MZ_E_NOTIMPL; }

  // Only the Enabled event carries the token; for other ids GetValue answers MZ_E_FAIL. The event
  // lives on this stack frame, so a handler must read it before returning. Without a handler the
  // event is dropped.
  void fire(std::int32_t id, std::int64_t token = 0) {
    Event event(id);
    if (id == MZPlayer::SUBTITLE_EVENT_Enabled)
      event.value(token);
    if (auto* h = handler.load())
      h->HandleEvent(&event);
  }

 private:
  CallLog& log_;
};

class Audio final : public Owned<MZPlayer::IPlayerChangeAudioSteam> {
 public:
  explicit Audio(CallLog& log) : log_(log) {}
  std::vector<std::u32string> descriptions;
  MZC::HRESULT countResult = MZC::MZ_OK, setResult = MZC::MZ_OK;
  // At -1 no valid index fails. A matching index fails before the output is written.
  int failingIndex = -1;
  std::int32_t current = 0;
  MZC::HRESULT GetAudioStreamCount(std::int32_t* c) override {
    *c = static_cast<std::int32_t>(descriptions.size());
    return countResult;
  }
  MZC::HRESULT GetAudioStreamDescription(std::int32_t i, const char32_t** d) override {
    if (i == failingIndex)
      return MZC::MZ_E_FAIL;
    *d = descriptions[i].c_str();
    return MZC::MZ_OK;
  }
  // Does not update current; a test that expects the new stream to be reported sets that field
  // itself.
  MZC::HRESULT SetAudioStream(std::int32_t i) override {
    log_.add("SetAudioStream(" + std::to_string(i) + ")");
    return setResult;
  }
  std::int32_t GetCurrentAudioStream() override { return current; }

 private:
  CallLog& log_;
};

class FormatService final : public Owned<MZPlayer::IPlayerChangeFormat> {
 public:
  explicit FormatService(CallLog& log) : log_(log) {}
  MZC::HRESULT ChangeFormat(const char32_t*, std::int32_t) override {
    log_.add("ChangeFormat");
    return MZC::MZ_OK;
  }

 private:
  CallLog& log_;
};

// Used in two places, as the player's own mediaInfo and as the global service's answer to queries;
// the two objects are scripted separately.
class MediaInfo final : public Owned<MZPlayer::IMediaInfo> {
 public:
  MZPlayer::Media_Info record{};
  MZC::HRESULT infoResult = MZC::MZ_OK, checkResult = MZC::MZ_OK;
  std::int64_t duration = 0;
  MZPlayer::CAPTURE_HEADER header{};
  std::vector<std::uint8_t> pixels;
  bool hasCapture = false;
  MZC::HRESULT CheckCapture() override { return checkResult; }
  // Without a capture both outputs are null and the call fails. Otherwise they point into this
  // object, which must outlive their use.
  MZC::HRESULT GetCapture(const MZPlayer::CAPTURE_HEADER** h, const std::uint8_t** p) override {
    *h = hasCapture ? &header : nullptr;
    *p = hasCapture ? pixels.data() : nullptr;
    return hasCapture ? MZC::MZ_OK : MZC::MZ_E_FAIL;
  }
  // The record is copied out only on success; after a failure the caller's structure is unchanged.
  MZC::HRESULT GetMediaInfo(MZPlayer::Media_Info* info) override {
    if (infoResult >= 0)
      *info = record;
    return infoResult;
  }
  MZC::HRESULT GetDuration(std::int64_t* ms) override {
    *ms = duration;
    return MZC::MZ_OK;
  }
  MZC::HRESULT GetRotation(std::int32_t* degrees) override {
    *degrees = 0;
    return MZC::MZ_OK;
  }
};

class Player final : public Owned<MZPlayer::IVortaPlayer> {
 public:
  // The four services keep a reference to log, so they must not be used after the player is gone.
  Player() : settings(log), subtitle(log), audio(log), changeFormat(log) {}
  CallLog log;
  Settings settings;
  Subtitle subtitle;
  Audio audio;
  FormatService changeFormat;
  MediaInfo mediaInfo;
  std::atomic<std::int32_t> status{0};
  std::atomic<std::int64_t> duration{0};
  MZC::HRESULT durationResult = MZC::MZ_OK, videoSizeResult = MZC::MZ_OK, openResult = MZC::MZ_OK;
  std::int32_t videoWidth = 160, videoHeight = 120;
  // A name mapped to true makes GetService answer MZ_E_NOINTERFACE for it. Names left out count as
  // working, since operator[] inserts false for them.
  std::map<std::string, bool> failingServices;  // "settings", "subtitle", "audio", "format"
  std::atomic<std::int64_t> nextCaptureId{1};
  std::function<void(std::int64_t id)> onCapture;  // runs inside Capture (an early answer)
  std::atomic<MZPlayer::ICoreEventHandler*> handler{nullptr};

  MZC::HRESULT SetEventHandler(MZPlayer::ICoreEventHandler* h) override {
    handler = h;
    return MZC::MZ_OK;
  }
  MZC::HRESULT initializeResult = MZC::MZ_OK;
  MZC::HRESULT Initialize(pal::VideoView*, std::int32_t, std::int32_t) override {
    log.add("Initialize");
    return initializeResult;
  }
  MZC::HRESULT Uninitialize() override { return note("Uninitialize"); }
  std::int32_t GetStatus() override { return status; }
  MZC::HRESULT GetDuration(std::int64_t* ms) override {
    *ms = duration;
    return durationResult;
  }
  MZC::HRESULT GetVideoSize(std::int32_t* w, std::int32_t* h) override {
    *w = videoWidth;
    *h = videoHeight;
    return videoSizeResult;
  }
  MZC::HRESULT SetVolume(std::int32_t v) override { return note("SetVolume(" + std::to_string(v) + ")"); }
  MZC::HRESULT Open(const char32_t*, MZPlayer::IVideoInfo*) override {
    log.add("Open");
    return openResult;
  }
  // Playback calls are only logged: status stays as it was and no event follows until the test
  // calls fireStatus.
  MZC::HRESULT Play() override { return note("Play"); }
  MZC::HRESULT Pause() override { return note("Pause"); }
  MZC::HRESULT Stop() override { return note("Stop"); }
  MZC::HRESULT Seek(std::int64_t ms, std::int32_t mode) override {
    return note("Seek(" + std::to_string(ms) + "," + std::to_string(mode) + ")");
  }
  // The output is cleared first, so a refused request leaves null. On success QueryInterface has
  // added a reference, which the caller must release.
  MZC::HRESULT GetService(const MZC::GUID& service, const MZC::GUID& iid, void** out) override {
    *out = nullptr;
    if (!(service == MZPlayer::PLAYER_CTRL_SERVICE))
      return MZC::MZ_E_INVALIDARG;
    if (iid == MZPlayer::IID_IPlayerSettings && !failingServices["settings"])
      return settings.QueryInterface(iid, out);
    if (iid == MZPlayer::IID_ISubtitle && !failingServices["subtitle"])
      return subtitle.QueryInterface(iid, out);
    if (iid == MZPlayer::IID_IPlayerChangeAudioSteam && !failingServices["audio"])
      return audio.QueryInterface(iid, out);
    if (iid == MZPlayer::IID_IPlayerChangeFormat && !failingServices["format"])
      return changeFormat.QueryInterface(iid, out);
    return MZC::MZ_E_NOINTERFACE;
  }
  // Each call hands out the same member with one more reference, so a test can script it before
  // the player core asks.
  MZC::HRESULT CreateMediaInfo(MZPlayer::IMediaInfo** out) override {
    mediaInfo.AddRef();
    *out = &mediaInfo;
    return MZC::MZ_OK;
  }
  // The id is drawn before onCapture runs, so an answer sent from there carries an id the caller
  // has not received yet. Ids count up from nextCaptureId: 1, then 2.
  std::int64_t Capture(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    const std::int64_t id = nextCaptureId++;
    log.add("Capture");
    if (onCapture)
      onCapture(id);
    return id;
  }
  MZC::HRESULT GetVolume(std::int32_t*) override { return MZC::MZ_E_NOTIMPL; }

  // Sends an event to the adapter's handler on the calling thread.
  void fire(MZPlayer::ICoreEvent& event) {
    // The handler is loaded once, so the null check and the call use the same pointer.
    if (auto* h = handler.load())
      h->HandleEvent(&event);
  }
  // The status is stored before the event goes out, so a handler that asks GetStatus sees the new
  // value. After fireStatus(1, 4) it reads 4, and the record holds 1 and 4.
  void fireStatus(std::int32_t previous, std::int32_t current) {
    status = current;
    Event event(MZPlayer::VORTA_PLAYER_EVENT_StatusChanged);
    event.value(MZPlayer::StatusChangedValue{previous, current});
    fire(event);
  }
  // Answers a capture request with a width x height picture of one colour (or a result of 0).
  void answerCapture(std::uint64_t id,
                     std::int32_t result,
                     std::int64_t width,
                     std::int64_t height,
                     CaptureImage* image) {
    // The image pointer travels in the record without a count, so the caller keeps the image alive
    // while the handler may use it. Width and height are sent as given, not compared with the
    // image's stride or byte count.
    Event event(MZPlayer::VORTA_PLAYER_EVENT_Capture);
    event.value(MZPlayer::CaptureValue{id, result, 0, width, height, image});
    fire(event);
  }

 private:
  MZC::HRESULT note(std::string call) {
    log.add(std::move(call));
    return MZC::MZ_OK;
  }
};

class Attributes final : public Owned<MZPlayer::IMediaInfoAttributes> {
 public:
  CallLog* log = nullptr;
  MZC::HRESULT SetBool(const MZC::GUID& option, bool value) override;
  MZC::HRESULT SetInt32(const MZC::GUID& option, std::int32_t value) override;
};

// Carries no data: GetState answers null whatever state was passed to BeginCreateMediaInfo, and
// the outcome comes from EndCreateMediaInfo.
class AsyncResult final : public Owned<MZPlayer::IAsyncResult> {
 public:
  void* GetState() override { return nullptr; }
  MZC::HRESULT GetStatus() override { return MZC::MZ_OK; }
};

// The global service. Media-info queries are answered on a thread of their own, or never ("lost").
class GlobalService final : public MZPlayer::IGlobalService {
 public:
  ~GlobalService() override;
  CallLog log;
  // Shared ownership keeps the player alive, not its reference count. A test that copies this
  // pointer can still inspect the player after fresh() has replaced it.
  std::shared_ptr<Player> player = std::make_shared<Player>();
  MZC::HRESULT createResult = MZC::MZ_OK;
  // Media-info queries.
  MediaInfo mediaInfo;
  Attributes attributes;
  // Each stage of a query fails on its own. A negative beginResult means that no callback comes,
  // while a negative endResult shows only after the callback, when the result is fetched.
  MZC::HRESULT attributesResult = MZC::MZ_OK, beginResult = MZC::MZ_OK, endResult = MZC::MZ_OK;
  bool loseCallbacks = false;
  std::function<void()> beforeAnswer;  // runs on the answering thread before Invoke

  // Like the real service, a reference of its own to the sink it keeps.
  MZPlayer::ILogSink* logSink = nullptr;
  // The reference is added before adopt takes it over, so the kept pointer has one to give back.
  // Null skips the count and clears the kept sink.
  MZC::HRESULT SetLogSink(MZPlayer::ILogSink* sink) override {
    if (sink)
      sink->AddRef();
    keptLogSink_ = MZC::ComPtr<MZPlayer::ILogSink>::adopt(sink);
    logSink = sink;
    return note("SetLogSink");
  }
  MZC::HRESULT SetDeviceGUID(const char32_t* guid) override;
  MZC::HRESULT SetAppVersion(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override {
    return note("SetAppVersion(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                "," + std::to_string(d) + ")");
  }
  MZC::HRESULT OnLogout() override { return note("OnLogout"); }
  MZC::HRESULT CreatePlayer(std::int32_t kind, MZPlayer::IVortaPlayer** out) override;
  MZC::HRESULT BeginCreateMediaInfo(const char32_t* path,
                                    MZPlayer::IMediaInfoAttributes* attributes,
                                    MZPlayer::IAsyncCallback* callback,
                                    void* state) override;
  MZC::HRESULT EndCreateMediaInfo(MZPlayer::IAsyncResult* result, MZPlayer::IMediaInfo** out) override;
  MZC::HRESULT CreateMediaInfoAttributes(MZPlayer::IMediaInfoAttributes** out) override;

 private:
  // The helper for calls that cannot be scripted to fail: it logs the text and answers MZ_OK.
  MZC::HRESULT note(std::string call) {
    log.add(std::move(call));
    return MZC::MZ_OK;
  }
  AsyncResult asyncResult_;
  MZC::ComPtr<MZPlayer::ILogSink> keptLogSink_;
};

// The process's scripted engine, installed as the player core's engine on first use. Each test starts with
// fresh() for a new player and default media-info answers; the global service's call log is kept.
class Engine {
 public:
  static Engine& shared();
  Engine& fresh();
  GlobalService service;
  // The reference is to the current player, so take it after fresh(), which replaces that player.
  Player& player() { return *service.player; }

 private:
  // Private so that shared() is the one way to get an engine: each construction would redirect the
  // entry points to a new service.
  Engine();
};

}  // namespace scripted
