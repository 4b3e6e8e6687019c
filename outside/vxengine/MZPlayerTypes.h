#pragma once
// Records, statuses, event ids and value records of the playback engine. Every record here is read by
// its byte layout across the interface, so each layout is pinned with static_asserts.

#include <cstddef>
#include <cstdint>

namespace MZPlayer {

// ---- Stream record of a media file ----

struct VIDEO_INFO {
  char32_t codecName[128];  // NUL-terminated UTF-32, e.g. U"h264"
  std::int32_t bitrate;     // kbit/s (as the player shows it), rounded; 0 when unknown
  std::int32_t frameRate;   // frames per second, rounded to the nearest whole number
  std::int32_t width;       // pixels
  std::int32_t height;      // pixels
};

struct AUDIO_INFO {
  char32_t codecName[128];  // NUL-terminated UTF-32, e.g. U"aac"
  std::int32_t bitrate;     // kbit/s, rounded; 0 when unknown
  std::int32_t channels;
  std::int32_t sampleRate;  // Hz
  std::int32_t bits;        // bits per sample of the decoded format
};

struct Media_Info {
  VIDEO_INFO videoInfos[4];
  std::int32_t videoCount;
  AUDIO_INFO audioInfos[16];
  std::int32_t audioCount;
};

static_assert(sizeof(char32_t) == 4);
static_assert(sizeof(VIDEO_INFO) == 528 && sizeof(AUDIO_INFO) == 528);
static_assert(offsetof(VIDEO_INFO, bitrate) == 512 && offsetof(VIDEO_INFO, frameRate) == 516);
static_assert(offsetof(VIDEO_INFO, width) == 520 && offsetof(VIDEO_INFO, height) == 524);
static_assert(offsetof(AUDIO_INFO, bitrate) == 512 && offsetof(AUDIO_INFO, channels) == 516);
static_assert(offsetof(AUDIO_INFO, sampleRate) == 520 && offsetof(AUDIO_INFO, bits) == 524);
static_assert(offsetof(Media_Info, videoCount) == 2112);
static_assert(offsetof(Media_Info, audioInfos) == 2116);
static_assert(offsetof(Media_Info, audioCount) == 10564);
static_assert(sizeof(Media_Info) == 10568);

// ---- Player status ----

enum VORTA_PLAYER_STATUS : std::int32_t {
  VORTA_PLAYER_STATUS_IDLE = 0,      // nothing loaded, or the last open failed
  VORTA_PLAYER_STATUS_OPENING = 1,   // Open accepted, the file is being opened
  VORTA_PLAYER_STATUS_OPENED = 2,    // container opened, streams known
  VORTA_PLAYER_STATUS_PREPARED = 3,  // first frame ready, paused at the start position
  VORTA_PLAYER_STATUS_PLAYING = 4,
  VORTA_PLAYER_STATUS_PAUSED = 5,
  VORTA_PLAYER_STATUS_STOPPED = 6,  // after Stop, or after the end of the media was reached
};

// ---- Player events ----

enum VORTA_PLAYER_EVENT_ID : std::int32_t {
  VORTA_PLAYER_EVENT_Action = 1,
  VORTA_PLAYER_EVENT_StatusChanged = 2,
  VORTA_PLAYER_EVENT_VideoInfo = 3,
  VORTA_PLAYER_EVENT_Progress = 4,
  VORTA_PLAYER_EVENT_Complete = 5,
  VORTA_PLAYER_EVENT_Error = 6,
  VORTA_PLAYER_EVENT_AdStart = 7,
  VORTA_PLAYER_EVENT_AdEnd = 8,
  VORTA_PLAYER_EVENT_BufferingStart = 9,
  VORTA_PLAYER_EVENT_BufferingEnd = 10,
  VORTA_PLAYER_EVENT_DownloadInfo = 11,
  VORTA_PLAYER_EVENT_ChangeFormatStart = 12,
  VORTA_PLAYER_EVENT_ChangeFormatEnd = 13,
  VORTA_PLAYER_EVENT_AdLocalHtmlError = 15,
  VORTA_PLAYER_EVENT_Watchpoint = 16,
  VORTA_PLAYER_EVENT_AdVipGuide = 17,
  VORTA_PLAYER_EVENT_AdCountdown = 18,
  VORTA_PLAYER_EVENT_Capture = 19,
  VORTA_PLAYER_EVENT_VideoBeginPaint = 20,
  VORTA_PLAYER_EVENT_SkippedHeader = 50,
  VORTA_PLAYER_EVENT_WillSkipTail = 51,
  VORTA_PLAYER_EVENT_ImageAd = 52,
  VORTA_PLAYER_EVENT_Replay = 53,
  VORTA_PLAYER_EVENT_SuperResolution_Low_Performance = 54,
  VORTA_PLAYER_EVENT_UnSeekable = 55,
  VORTA_PLAYER_EVENT_EnableAutoEnhanceFinish = 56,
  VORTA_PLAYER_EVENT_DisableAutoEnhanceFinish = 57,
  VORTA_PLAYER_EVENT_AutoEnhance_Low_Performance = 58,
  VORTA_PLAYER_EVENT_LiveChangeFormat = 59,
  VORTA_PLAYER_EVENT_CreatePresentEngine = 60,
  VORTA_PLAYER_EVENT_InitializingCompleted = 61,
};

// Value of StatusChanged (8 bytes).
struct StatusChangedValue {
  std::int32_t previousStatus;
  std::int32_t currentStatus;
};
static_assert(sizeof(StatusChangedValue) == 8);

// Value of Progress (8 bytes): play position in milliseconds.
struct ProgressValue {
  std::int64_t position;
};
static_assert(sizeof(ProgressValue) == 8);

// Value of DownloadInfo (40 bytes). Local files report speed 0 and the buffered position.
struct DownloadInfoValue {
  std::int64_t speed;  // bytes per second
  std::int64_t reserved[3];
  std::int64_t bufferedPosition;  // milliseconds
};
static_assert(sizeof(DownloadInfoValue) == 40 && offsetof(DownloadInfoValue, bufferedPosition) == 32);

// Value of ChangeFormatStart and ChangeFormatEnd (16 bytes): the format name owned by the event (valid
// while the event is handled) and whether the change took place (1) or not (0).
struct ChangeFormatValue {
  const char32_t* format;
  std::int32_t changed;
  std::int32_t reserved;
};
static_assert(sizeof(ChangeFormatValue) == 16);

class ICaptureImage;

// Value of Capture (40 bytes).
struct CaptureValue {
  std::uint64_t requestId;
  std::int32_t result;  // 1: a picture is ready; 0: the capture failed
  std::int32_t reserved;
  std::int64_t width;
  std::int64_t height;
  ICaptureImage* image;  // owned by the event, valid while the event is handled
};
static_assert(sizeof(CaptureValue) == 40);
static_assert(offsetof(CaptureValue, result) == 8 && offsetof(CaptureValue, width) == 16);
static_assert(offsetof(CaptureValue, height) == 24 && offsetof(CaptureValue, image) == 32);

// Value of VideoInfo (8 bytes); this engine never sends the event.
class IVideoInfo;
struct VideoInfoValue {
  IVideoInfo* videoInfo;
};
static_assert(sizeof(VideoInfoValue) == 8);

// ---- Subtitle service events ----

enum SUBTITLE_EVENT_ID : std::int32_t {
  SUBTITLE_EVENT_LoadFailed = 1,  // an external subtitle file could not be read
  SUBTITLE_EVENT_UnsupportedFormat = 2,
  SUBTITLE_EVENT_NotFound = 3,
  SUBTITLE_EVENT_EnableFailed = 4,
  SUBTITLE_EVENT_Other = 5,
  SUBTITLE_EVENT_InternalLoaded = 6,  // the subtitle streams inside the media are known
  SUBTITLE_EVENT_Enabled = 7,         // value: the 8-byte subtitle token
};

// ---- Errors carried by events ----
// Module: which part of the engine failed. Major error: negative code. Detail, one scheme for every
// event and query:
//   > 0  the errno with which the system refused a file operation (not found, not readable);
//   < 0  FFmpeg's error code (AVERROR, libavutil/error.h) for the failure: the demuxer's or decoder's own
//        code where FFmpeg failed, else the nearest one for what the playback core reported:
//        AVERROR_INVALIDDATA unrecognised data, AVERROR_STREAM_NOT_FOUND nothing playable,
//        AVERROR_EOF data ended before the media's duration, AVERROR(ETIMEDOUT) an open not prepared
//        in time, AVERROR_EXTERNAL an audio or video output that failed, AVERROR_UNKNOWN anything else;
//   0    no detail (a malformed open URL).

enum VORTA_ERROR_MODULE : std::int32_t {
  VORTA_MODULE_OPEN = 1,      // parsing the open URL, finding the file
  VORTA_MODULE_DEMUX = 2,     // reading the container
  VORTA_MODULE_PLAYBACK = 3,  // decoding and output
  VORTA_MODULE_SUBTITLE = 4,
};

enum VORTA_MAJOR_ERROR : std::int32_t {
  VORTA_ERROR_BAD_URL = -1001,          // not an engine open URL, or its path is malformed
  VORTA_ERROR_FILE_NOT_FOUND = -1002,   // detail: errno
  VORTA_ERROR_FILE_UNREADABLE = -1003,  // exists but cannot be read, or is not a regular file; detail: errno
  VORTA_ERROR_UNSUPPORTED_FORMAT = -1004,  // no container format recognised the bytes (also a playlist)
  VORTA_ERROR_NO_PLAYABLE_STREAM = -1005,  // no audio or video stream that can be played
  VORTA_ERROR_PLAYBACK_FAILED = -1006,     // anything else that ended an open or playback
  VORTA_ERROR_SUBTITLE_LOAD = -1101,
};

// ---- Thumbnails of a media-info query ----
// A bitmap information header with 64-bit size, width and height. Pixels follow in rows of
// width * bitCount / 8 bytes, first row at the top (height is negative, as for a top-down bitmap).
struct CAPTURE_HEADER {
  std::uint64_t size;  // sizeof(CAPTURE_HEADER)
  std::int64_t width;
  std::int64_t height;
  std::uint16_t planes;    // 1
  std::uint16_t bitCount;  // 32: bytes R, G, B, A with alpha 255
  std::uint32_t compression;
  std::uint64_t sizeImage;  // bytes of pixel data
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
static_assert(offsetof(CAPTURE_HEADER, width) == 8 && offsetof(CAPTURE_HEADER, height) == 16);
static_assert(offsetof(CAPTURE_HEADER, planes) == 24 && offsetof(CAPTURE_HEADER, bitCount) == 26);

// ---- Log levels of the engine's log lines ----
enum LOG_LEVEL : std::int32_t {
  LOG_LEVEL_INFO = 1,
  LOG_LEVEL_WARNING = 2,
  LOG_LEVEL_ERROR = 4,
  LOG_LEVEL_DEBUG = 8,
};

enum SDK_UsingMode : std::int32_t {
  SDK_USING_MODE_PLAYER = 0,  // the only mode: local playback
};

}  // namespace MZPlayer
