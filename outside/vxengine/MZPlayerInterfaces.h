#pragma once
// The playback engine's interfaces. Every interface but IGlobalService is reference counted (IUnknown);
// results are signed 32-bit codes (negative = failure, see MZUnknown.h); text is NUL-terminated UTF-32.
// Texts an operation hands out stay owned by the engine and valid until the next call of the same
// operation on the same object, or until that object is released.

#include <cstdint>

#include "outside/vxengine/MZPlayerTypes.h"
#include "outside/vxengine/MZUnknown.h"

namespace pal {
class VideoView;
}

namespace MZPlayer {

using MZC::GUID;
using MZC::HRESULT;

// ---- Ids ----
// The service id passed to IVortaPlayer::GetService for every control service.
inline constexpr GUID PLAYER_CTRL_SERVICE = {0xA60DE751,
                                             0xB571,
                                             0x4EE5,
                                             {0xB4, 0x87, 0xF4, 0x68, 0x44, 0x62, 0x5E, 0xBE}};

inline constexpr GUID IID_IVortaPlayer = {0xC0D0E116,
                                          0x7749,
                                          0x4B36,
                                          {0xB1, 0x07, 0x3A, 0xA4, 0xFB, 0x75, 0x13, 0x0B}};
inline constexpr GUID IID_IPlayerSettings = {0xD229564E,
                                             0x95B5,
                                             0x420F,
                                             {0xAE, 0x30, 0x5B, 0x2F, 0xBB, 0x61, 0x1B, 0x72}};
inline constexpr GUID IID_ISubtitle = {0xA13530AE,
                                       0xFA54,
                                       0x4EE2,
                                       {0x9A, 0xA2, 0xDC, 0xE3, 0x3F, 0xF6, 0xC0, 0x36}};
inline constexpr GUID IID_IPlayerChangeFormat = {0xB18FA1AE,
                                                 0x05C4,
                                                 0x49DF,
                                                 {0x84, 0x21, 0xB4, 0xB8, 0xB2, 0xEB, 0xAD, 0x3E}};
inline constexpr GUID IID_IPlayerChangeAudioSteam = {0x1A96348E,
                                                     0x343D,
                                                     0x4376,
                                                     {0xB9, 0x84, 0x10, 0xBC, 0x2A, 0xF9, 0xF1, 0x6F}};
inline constexpr GUID IID_ICoreEvent = {0x93303648,
                                        0x8614,
                                        0x4DFC,
                                        {0xB7, 0x31, 0xFA, 0xF0, 0x2C, 0xB3, 0x53, 0xE7}};
inline constexpr GUID IID_ICoreEventHandler = {0x1F4AF02B,
                                               0x8192,
                                               0x45B1,
                                               {0x9D, 0x85, 0xD2, 0x31, 0xAA, 0x34, 0xCB, 0xD5}};
inline constexpr GUID IID_ILogSink = {0x43F08A1B,
                                      0x0174,
                                      0x4D07,
                                      {0x91, 0xC7, 0xEB, 0xA0, 0x98, 0x4B, 0xDE, 0x69}};
inline constexpr GUID IID_IMediaInfo = {0x45509251,
                                        0xD1E7,
                                        0x44D1,
                                        {0x9F, 0xAC, 0xBF, 0x95, 0x83, 0x68, 0x11, 0x78}};
inline constexpr GUID IID_IMediaInfoAttributes = {0x019D0048,
                                                  0x40EC,
                                                  0x48D2,
                                                  {0x8E, 0x7C, 0xAC, 0x98, 0x0C, 0x0C, 0xF9, 0x09}};
inline constexpr GUID IID_IAsyncResult = {0xFBD2A742,
                                          0x64B8,
                                          0x4727,
                                          {0xA3, 0x31, 0xFF, 0x78, 0xE2, 0x2D, 0x14, 0xC0}};
inline constexpr GUID IID_IVideoInfo = {0x9A57A02C,
                                        0x841C,
                                        0x459D,
                                        {0x9D, 0x58, 0x5E, 0x91, 0x99, 0xA7, 0xD5, 0x17}};
// {1DF0BA24-0B66-400b-821C-B80140214A66}
inline constexpr GUID IID_IAsyncCallback = {0x1DF0BA24,
                                            0x0B66,
                                            0x400B,
                                            {0x82, 0x1C, 0xB8, 0x01, 0x40, 0x21, 0x4A, 0x66}};

// Options of a media-info attribute set.
// 685D7867-DD4D-4A7F-8E75-5731565330B9 (bool): read the stream record from the container headers only.
inline constexpr GUID MEDIAINFO_OPTION_GET_INFO_FAST = {0x685D7867,
                                                        0xDD4D,
                                                        0x4A7F,
                                                        {0x8E, 0x75, 0x57, 0x31, 0x56, 0x53, 0x30, 0xB9}};
// 0395D1F7-12FC-44A0-A405-2673A83E5FBF (bool): a thumbnail from the key frame at or before the position.
inline constexpr GUID MEDIAINFO_OPTION_BOOL_CAPTURE_FAST = {0x0395D1F7,
                                                            0x12FC,
                                                            0x44A0,
                                                            {0xA4, 0x05, 0x26, 0x73, 0xA8, 0x3E, 0x5F, 0xBF}};
// 092CD0AE-62A1-4678-99BF-C76E7F16FA5A (int32): thumbnail position in milliseconds (default 0).
inline constexpr GUID MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS = {
    0x092CD0AE,
    0x62A1,
    0x4678,
    {0x99, 0xBF, 0xC7, 0x6E, 0x7F, 0x16, 0xFA, 0x5A}};
// 2F54F4E8-D6AC-4F47-BE5B-EC7A05E886C1 (int32): thumbnail width in pixels.
inline constexpr GUID MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH = {
    0x2F54F4E8,
    0xD6AC,
    0x4F47,
    {0xBE, 0x5B, 0xEC, 0x7A, 0x05, 0xE8, 0x86, 0xC1}};
// 7C2FD331-DACD-4E52-B8D4-326DC3684FA7 (int32): thumbnail height in pixels. With both sizes 0 the
// thumbnail has the video's size; with one of them 0 that one follows the video's aspect ratio.
inline constexpr GUID MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT = {
    0x7C2FD331,
    0xDACD,
    0x4E52,
    {0xB8, 0xD4, 0x32, 0x6D, 0xC3, 0x68, 0x4F, 0xA7}};

// ---- Events ----

class ICoreEvent : public MZC::MAC::IUnknown {
 public:
  virtual std::int32_t GetEventId() = 0;
  virtual std::int32_t GetMajorError() = 0;  // 0, or a VORTA_MAJOR_ERROR
  virtual std::int32_t GetDetailCode() = 0;
  virtual std::int32_t GetModule() = 0;  // VORTA_ERROR_MODULE, 0 without an error
  // Copies the event's value record. MZ_E_POINTER for no buffer, MZ_E_INVALIDARG when size is smaller
  // than the record, MZ_E_FAIL when the event carries no value.
  virtual HRESULT GetValue(void* buffer, std::int32_t size) = 0;
};

// Made by the host. HandleEvent runs on the engine's event thread; the host may call back into the
// player from inside it (also Stop and Open).
class ICoreEventHandler : public MZC::MAC::IUnknown {
 public:
  virtual void HandleEvent(ICoreEvent* event) = 0;
};

// The picture of a Capture event (owned by the event).
class ICaptureImage {
 public:
  // Pixels: width * height RGBA bytes, alpha 255, rows top first; stride receives width * 4.
  virtual HRESULT GetImageData(std::uint8_t** pixels, std::int32_t* stride, std::int64_t* byteCount) = 0;
  virtual void FreeImageData() = 0;

 protected:
  virtual ~ICaptureImage() = default;
};

// Information a host may pass with Open; this engine needs none and ignores it.
class IVideoInfo : public MZC::MAC::IUnknown {
 public:
  virtual std::int32_t GetTaskId() = 0;
};

// ---- Logging ----

class ILogSink : public MZC::MAC::IUnknown {
 public:
  virtual bool IsDoLog(std::int32_t level) = 0;
  // file, function and message are NUL-terminated UTF-32; function may be null.
  virtual void DoLog(std::int32_t level,
                     const char32_t* file,
                     std::int32_t line,
                     const char32_t* function,
                     const char32_t* message) = 0;
};

// ---- Media information ----

class IMediaInfo : public MZC::MAC::IUnknown {
 public:
  // MZ_OK when the query made a thumbnail, MZ_E_FAIL otherwise.
  virtual HRESULT CheckCapture() = 0;
  // The thumbnail's header and pixels, owned by this object. MZ_E_FAIL without a thumbnail.
  virtual HRESULT GetCapture(const CAPTURE_HEADER** header, const std::uint8_t** pixels) = 0;
  virtual HRESULT GetMediaInfo(Media_Info* info) = 0;
  virtual HRESULT GetDuration(std::int64_t* milliseconds) = 0;
  // How the first video stream is turned for showing: 0, 90, 180 or 270 degrees clockwise (0 without
  // video). The stream record's sizes are the coded ones; the thumbnail is already turned.
  virtual HRESULT GetRotation(std::int32_t* degrees) = 0;
};

class IMediaInfoAttributes : public MZC::MAC::IUnknown {
 public:
  // MZ_E_INVALIDARG for an option id that is not of that kind.
  virtual HRESULT SetBool(const GUID& option, bool value) = 0;
  virtual HRESULT SetInt32(const GUID& option, std::int32_t value) = 0;
};

class IAsyncResult : public MZC::MAC::IUnknown {
 public:
  virtual void* GetState() = 0;
  virtual HRESULT GetStatus() = 0;  // the query's result code
};

// Made by the host; the engine calls Invoke exactly once per begun query, on an engine thread.
class IAsyncCallback : public MZC::MAC::IUnknown {
 public:
  virtual HRESULT Invoke(IAsyncResult* result) = 0;
};

// ---- Control services (IVortaPlayer::GetService with PLAYER_CTRL_SERVICE) ----
// Every service answers MZ_E_UNEXPECTED once its player has been uninitialised or released.

class IPlayerSettings : public MZC::MAC::IUnknown {
 public:
  virtual HRESULT SetSpeedRate(float rate) = 0;               // 0.01 to 100
  virtual HRESULT SetVideoResizeMode(std::int32_t mode) = 0;  // 0 fit, 1 fill (crop), 2 stretch
  virtual std::int32_t GetVideoResizeMode() = 0;
  // Local files carry no opening or ending marks: answers MZ_E_NOTIMPL.
  virtual HRESULT SetSkipType(bool skipOpening, bool skipEnding) = 0;
  virtual HRESULT SetBrightness(std::int32_t value) = 0;  // -100 to 100 each
  virtual HRESULT SetContrast(std::int32_t value) = 0;
  virtual HRESULT SetSaturation(std::int32_t value) = 0;
  virtual HRESULT SetHue(std::int32_t value) = 0;
  virtual HRESULT RotateClockwise() = 0;  // by 90 degrees
  virtual HRESULT RotateAntiClockwise() = 0;
  virtual HRESULT FlipHorizontal() = 0;  // toggles
  virtual HRESULT FlipVertical() = 0;
  virtual HRESULT EnhancePicturePerformance(bool enhance, bool animated) = 0;
  // The picture transform packed into 32 bits: bits 0-1 quarter turns clockwise, bit 2 horizontal flip,
  // bit 3 vertical flip; other bits must be 0. SetMatrix applies it, ResetMatrix restores the identity.
  virtual HRESULT SetMatrix(std::uint32_t matrix) = 0;
  virtual HRESULT ResetMatrix() = 0;
  virtual std::uint32_t GetMatrix() = 0;
  virtual std::int32_t IsPicturePerformanceEnhanced() = 0;  // 1 or 0

  // Read back from the playback core.
  virtual HRESULT GetSpeedRate(float* rate) = 0;
  virtual HRESULT GetPictureValues(std::int32_t* brightness,
                                   std::int32_t* contrast,
                                   std::int32_t* saturation,
                                   std::int32_t* hue) = 0;
  virtual HRESULT GetRotation(std::int32_t* degrees) = 0;
};

class ISubtitle : public MZC::MAC::IUnknown {
 public:
  // Subtitle events go to this handler (ids of SUBTITLE_EVENT_ID).
  virtual HRESULT SetEventHandler(ICoreEventHandler* handler) = 0;
  // Asks for the subtitle streams inside the open media; event 6 follows once they are known.
  virtual HRESULT LoadInternalSubtitles(const char32_t* url) = 0;
  virtual std::int32_t GetSubtitleCount() = 0;
  // description: "title:<title>|language:<language>|codec:<codec>" (empty parts left out);
  // identifier: "internal:<n>". Both owned by the service.
  virtual HRESULT GetSubtitleInfo(std::int32_t index,
                                  const char32_t** description,
                                  const char32_t** identifier) = 0;
  // Binds a token to a subtitle: an identifier "internal:<n>" from GetSubtitleInfo, or the path of an
  // external file (.srt, .ass, .ssa, .vtt, .sub, or .idx with its .sub beside it). 0 on success.
  virtual HRESULT AddSubtitle(const char32_t* pathOrIdentifier, std::int64_t token) = 0;
  // Shows the subtitle bound to token as main subtitle; event 7 with the token follows.
  virtual HRESULT EnableSubtitle(std::int64_t token) = 0;
  virtual HRESULT DisableSubtitle() = 0;
  virtual HRESULT SetMainOffset(std::int32_t milliseconds) = 0;   // positive: subtitles later
  virtual HRESULT SetMinorOffset(std::int32_t milliseconds) = 0;  // offset of the secondary subtitle

  // Read back from the playback core: the shown subtitle's token (-1 for none) and the main offset.
  // A subtitle shown that no token names yet (a stream the media marks default, shown from the open
  // before AddSubtitle binds it) answers MZ_FALSE with -1; binding a token to it names it.
  virtual HRESULT GetMainSubtitle(std::int64_t* token) = 0;
  virtual HRESULT GetMainOffset(std::int32_t* milliseconds) = 0;
};

class IPlayerChangeFormat : public MZC::MAC::IUnknown {
 public:
  // Local media has one format, "source": changing to it sends ChangeFormatStart and ChangeFormatEnd;
  // any other name answers MZ_E_INVALIDARG.
  virtual HRESULT ChangeFormat(const char32_t* format, std::int32_t flags) = 0;
};

class IPlayerChangeAudioSteam : public MZC::MAC::IUnknown {
 public:
  virtual HRESULT GetAudioStreamCount(std::int32_t* count) = 0;
  // "title:<title>|language:<language>|codec:<codec>|channels:<n>" (empty parts left out).
  virtual HRESULT GetAudioStreamDescription(std::int32_t index, const char32_t** description) = 0;
  virtual HRESULT SetAudioStream(std::int32_t index) = 0;  // MZ_E_INVALIDARG outside 0..count-1
  virtual std::int32_t GetCurrentAudioStream() = 0;        // index, or a negative code
};

// ---- Player ----

class IVortaPlayer : public MZC::MAC::IUnknown {
 public:
  virtual HRESULT SetEventHandler(ICoreEventHandler* handler) = 0;
  // view: where the video is drawn, or null for no picture output (captures still work).
  virtual HRESULT Initialize(pal::VideoView* view, std::int32_t reserved1, std::int32_t reserved2) = 0;
  virtual HRESULT Uninitialize() = 0;
  virtual std::int32_t GetStatus() = 0;  // VORTA_PLAYER_STATUS
  virtual HRESULT GetDuration(std::int64_t* milliseconds) = 0;
  virtual HRESULT GetVideoSize(std::int32_t* width, std::int32_t* height) = 0;
  virtual HRESULT SetVolume(std::int32_t volume) = 0;  // 0 to 1000; 100 is the normal level
  // url: "kivolive://sso/localfile=<percent-escaped path>&pathencoded=1[&startpos=<seconds>]". A
  // malformed URL answers MZ_E_INVALIDARG and also sends an Error event.
  virtual HRESULT Open(const char32_t* url, IVideoInfo* info) = 0;
  virtual HRESULT Play() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // mode 1: to the exact position; 0: to the nearest key frame.
  virtual HRESULT Seek(std::int64_t milliseconds, std::int32_t mode) = 0;
  virtual HRESULT GetService(const GUID& serviceId, const GUID& iid, void** out) = 0;
  virtual HRESULT CreateMediaInfo(IMediaInfo** out) = 0;
  // kind 1: the current frame as RGBA; width and height 0 for the video's own size, else the size to
  // scale to; flags must be 0. Answers the request id (> 0) that the Capture event carries, or a negative
  // code.
  virtual std::int64_t Capture(std::int32_t kind,
                               std::int32_t width,
                               std::int32_t height,
                               std::int32_t flags) = 0;

  // The volume as the playback core has it.
  virtual HRESULT GetVolume(std::int32_t* volume) = 0;
};

// ---- Global service ----

class IGlobalService {
 public:
  virtual HRESULT SetLogSink(ILogSink* sink) = 0;  // null removes the sink
  virtual HRESULT SetDeviceGUID(const char32_t* guid) = 0;
  virtual HRESULT SetAppVersion(std::int32_t major,
                                std::int32_t minor,
                                std::int32_t patch,
                                std::int32_t build) = 0;
  virtual HRESULT OnLogout() = 0;
  virtual HRESULT CreatePlayer(std::int32_t kind, IVortaPlayer** out) = 0;  // kind 0
  // Starts a media-info query of a local file; callback->Invoke follows exactly once when this answers
  // success, and never when it answers a failure.
  virtual HRESULT BeginCreateMediaInfo(const char32_t* path,
                                       IMediaInfoAttributes* attributes,
                                       IAsyncCallback* callback,
                                       void* state) = 0;
  virtual HRESULT EndCreateMediaInfo(IAsyncResult* result, IMediaInfo** out) = 0;
  virtual HRESULT CreateMediaInfoAttributes(IMediaInfoAttributes** out) = 0;

 protected:
  virtual ~IGlobalService() = default;
};

}  // namespace MZPlayer
