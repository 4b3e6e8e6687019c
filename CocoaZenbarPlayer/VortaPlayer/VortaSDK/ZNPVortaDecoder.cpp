/*
 * Answers what a file contains, or how it looks at a given time, with one engine query per call.
 * The path is checked, an attribute set receives the query's options, and the query begins through
 * the global service; the caller then blocks on a callback until the engine answers or the timeout
 * passes. The returned media-info object is read into a dictionary or an image. Options must be
 * set before the query begins. The request forms run the blocking forms on one shared serial
 * queue, so they take turns, while direct callers are not held back by that queue.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/CreateMediaInfoCallback.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaEngine.h"
#include "outside/vxengine/ComPtr.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/WidePath.h"

namespace {

using MZC::HRESULT;

// Shared by the whole process and atomic, because one thread may change it while another starts a
// wait. It is read once per query, so a change leaves a wait already in progress as it is.
std::atomic<std::uint32_t> gQueryTimeout{ZNPVortaDecoder::kDefaultQueryTimeoutMilliseconds};

constexpr const char* kMediaInfoHandleMessage = "Can NOT get media info handle.";
constexpr const char* kThumbnailHandleMessage = "can NOT get media info handle.";

// Callers that passed no error slot get nothing built. A missing path is recorded as an empty
// string, so the path entry is present in each error made here, while the message entry appears
// only when there is a message.
void fail(pal::Ref<pal::Error>* error,
          std::int64_t code,
          const std::optional<std::string>& path,
          const char* message) {
  if (error == nullptr) {
    return;
  }
  pal::Dictionary userInfo{{ZNPErrorFilePathKey, path.value_or("")}};
  if (message != nullptr) {
    userInfo[ZNPErrorMessageKey] = message;
  }
  *error = pal::Error::make(CocoaZenbarPlayerErrorDomain, code, std::move(userInfo));
}

bool fileIsThere(const std::optional<std::string>& path) {
  return path && !path->empty() && pal::FileUtils::fileExists(*path);
}

// The attribute set of a query, or null when the file cannot be read or the engine gives none.
MZC::ComPtr<MZPlayer::IMediaInfoAttributes> createAttributes(const std::string& path) {
  // Callers have already reported a missing file as -100. A file that exists but is unreadable, or
  // that vanished since that check, stops here and becomes -102 in the caller.
  if (!pal::FileUtils::fileExists(path) || !pal::FileUtils::isReadable(path)) {
    return nullptr;
  }
  MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService();
  if (service == nullptr) {
    ZNP_LOG(ZNPLogLevelError, "GetGlobalService failed when create attributes.");
    return nullptr;
  }
  MZC::ComPtr<MZPlayer::IMediaInfoAttributes> attributes;
  // A negative result drops whatever the call may have stored, so callers need to test only for
  // null.
  if (service->CreateMediaInfoAttributes(attributes.put()) < 0) {
    attributes.reset();
  }
  return attributes;
}

// Begins the query and waits for the engine's answer; the media-info object, or null. `code` receives the
// query's result code (or why there is none).
MZC::ComPtr<MZPlayer::IMediaInfo> queryAndWait(MZPlayer::IGlobalService* service,
                                               const std::string& path,
                                               MZPlayer::IMediaInfoAttributes* attributes,
                                               HRESULT& code) {
  HRESULT callerResult = MZC::MZ_E_PENDING;
  auto callback =
      MZC::ComPtr<CreateMediaInfoCallback>::adopt(CreateMediaInfoCallback::make(service, &callerResult));
  // Kept in a named variable so that the pointer from c_str() stays valid for the whole call
  // below.
  const std::u32string widePath = pal::widePathFromBytes(path);
  const HRESULT begun = service->BeginCreateMediaInfo(widePath.c_str(), attributes, callback.get(), nullptr);
  if (begun < 0) {
    // The engine never calls back for a query it refused.
    code = begun;
    return nullptr;
  }
  // A timeout ends here too. The code is then set to pending, because the callback has no final
  // result to read.
  if (callback->WaitForCompletion(ZNPVortaDecoder::queryTimeout()) < 0) {
    ZNP_LOG(ZNPLogLevelError, "Wait For GetMediaInfo Completion Failed.");
    code = MZC::MZ_E_PENDING;
    return nullptr;
  }
  code = callback->result();
  // The media info is taken only after a non-negative result; with a failure code the caller gets
  // null and can still log the code.
  return code >= 0 ? callback->takeMediaInfo() : nullptr;
}

// The record's codec names may lack their terminating zero; make sure reading them stops inside.
void terminateNames(MZPlayer::Media_Info& record) {
  for (auto& info : record.videoInfos) {
    // The last unit is overwritten in each slot, used or not. A name that fills the whole array
    // loses its final unit; a shorter, terminated name is unchanged.
    info.codecName[std::size(info.codecName) - 1] = 0;
  }
  for (auto& info : record.audioInfos) {
    info.codecName[std::size(info.codecName) - 1] = 0;
  }
}

// Rounds a requested size up to whole pixels: 319.2 becomes 320 and 0.4 becomes 1. The negated
// comparison also catches NaN, which gives 0 as negative sizes do. Values at or above the 32-bit
// maximum are capped first, since converting them to an integer would be undefined.
std::int32_t roundedUp(double value) {
  if (!(value > 0)) {
    return 0;
  }
  return value >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(std::ceil(value));
}

// An image of the engine's thumbnail: 32-bit RGBA rows of width * 4 bytes, checked against the byte count.
pal::Ref<pal::Image> imageFromCapture(const MZPlayer::CAPTURE_HEADER& header, const std::uint8_t* pixels) {
  // The height may be negative, but its magnitude must be representable: the smallest 64-bit value
  // has no positive counterpart, so it is refused before the negation below.
  if (header.bitCount != 32 || header.width <= 0 || header.height == 0 ||
      header.height == std::numeric_limits<std::int64_t>::min()) {
    ZNP_LOG(ZNPLogLevelError, "Thumbnail header is not a 32-bit picture.");
    return nullptr;
  }
  const std::int64_t rows = header.height < 0 ? -header.height : header.height;
  // For a width of 320 and a height of -180 this passes 180 rows of 1280 bytes, 230400 bytes of
  // pixels in all, together with the header's own byte count. The sign of the height is used only
  // to get the row count; the rows are not reordered here.
  auto image = pal::Image::makeWithPixels(header.width, rows, static_cast<std::size_t>(header.width) * 4,
                                          pixels, static_cast<std::size_t>(header.sizeImage));
  if (!image) {
    ZNP_LOG(ZNPLogLevelError, "Thumbnail pixels do not match the header's size.");
  }
  return image;
}

}  // namespace

pal::Ref<pal::DispatchQueue> ZNPVortaDecoder::decodeQueue() {
  // The static local makes concurrent first callers share one queue. Completion handlers run on it
  // as well, so a slow handler delays the requests queued behind it.
  static const pal::Ref<pal::DispatchQueue> queue =
      pal::DispatchQueue::makeSerial("com.wexmoor.wexvideo.playersdk.mediainfogetter");
  return queue;
}

void ZNPVortaDecoder::setQueryTimeout(std::uint32_t milliseconds) {
  gQueryTimeout.store(milliseconds);
}

std::uint32_t ZNPVortaDecoder::queryTimeout() {
  return gQueryTimeout.load();
}

std::optional<pal::Dictionary> ZNPVortaDecoder::mediaInfoAtFilePath(const std::optional<std::string>& path,
                                                                    std::uint64_t fieldMask,
                                                                    pal::Ref<pal::Error>* error) const {
  if (!fileIsThere(path)) {
    fail(error, -100, path, nullptr);
    return std::nullopt;
  }
  MZC::ComPtr<MZPlayer::IMediaInfo> mediaInfo;
  // The attribute set is declared in the condition and therefore lives through the else branches,
  // including the blocking query that uses it. A missing set, a missing service and a failed query
  // all leave mediaInfo null and meet in the single -102 exit below.
  if (auto attributes = createAttributes(*path); !attributes) {
    ZNP_LOG(ZNPLogLevelError, "Get media info failed because of invalid attributes.");
  } else if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService(); service == nullptr) {
    ZNP_LOG(ZNPLogLevelError, "GetGlobalService Failed When GetMediaInfo.");
  } else {
    attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_GET_INFO_FAST, true);
    ZNP_LOG(ZNPLogLevelInfo, "BeginGetMediaInfo With File `" + *path + "`");
    HRESULT code = 0;
    mediaInfo = queryAndWait(service, *path, attributes.get(), code);
    ZNP_LOG(ZNPLogLevelInfo,
            "MediaInfo With File `" + *path + "` did Getted.<hr: " + std::to_string(code) + ">");
  }
  if (!mediaInfo) {
    fail(error, -102, path, kMediaInfoHandleMessage);
    return std::nullopt;
  }
  pal::Dictionary result;
  // Each mask bit adds its own key. A mask of 5 (1 + 4) yields the duration and the audio streams
  // but no video key. The duration starts at 0, which is what gets stored if the engine writes
  // nothing.
  if (fieldMask & ZNPVortaDecoderFieldDuration) {
    std::int64_t duration = 0;
    mediaInfo->GetDuration(&duration);
    result[ZNPVortaDecoderAttributeNamedDuration] = duration;
  }
  auto record = std::make_unique<MZPlayer::Media_Info>();
  // Failing to read the record does not fail the query: the caller gets a dictionary with at most
  // the duration, and no error is set.
  if (mediaInfo->GetMediaInfo(record.get()) < 0) {
    return result;
  }
  terminateNames(*record);
  if (fieldMask & ZNPVortaDecoderFieldVideoInfos) {
    pal::Array videos;
    // The engine's count is limited to the slots the record has. With 4 video slots, a count of 6
    // reads 4 entries and a count of -1 reads none.
    const std::int32_t count = std::clamp<std::int32_t>(record->videoCount, 0, std::size(record->videoInfos));
    for (std::int32_t index = 0; index < count; ++index) {
      videos.emplace_back(VortaPlayerMediaInfo::videoStreamAttributes(
          record->videoInfos[index], VortaPlayerMediaInfo::StreamNames::Decoder));
    }
    // Stored even when empty, so a file without video has the key with an empty array, while an
    // absent key means that the field was not requested or the record could not be read.
    result[ZNPVortaDecoderAttributeNamedVideoInfos] = std::move(videos);
  }
  if (fieldMask & ZNPVortaDecoderFieldAudioInfos) {
    pal::Array audios;
    const std::int32_t count = std::clamp<std::int32_t>(record->audioCount, 0, std::size(record->audioInfos));
    for (std::int32_t index = 0; index < count; ++index) {
      audios.emplace_back(VortaPlayerMediaInfo::audioStreamAttributes(
          record->audioInfos[index], VortaPlayerMediaInfo::StreamNames::Decoder));
    }
    result[ZNPVortaDecoderAttributeNamedAudioInfos] = std::move(audios);
  }
  return result;
}

pal::Ref<pal::Image> ZNPVortaDecoder::thumbnailAtFilePath(const std::optional<std::string>& path,
                                                          pal::Size targetSize,
                                                          std::int64_t expectedTime,
                                                          pal::Ref<pal::Error>* error) const {
  if (!fileIsThere(path)) {
    fail(error, -100, path, nullptr);
    return nullptr;
  }
  MZC::ComPtr<MZPlayer::IMediaInfo> mediaInfo;
  if (auto attributes = createAttributes(*path); !attributes) {
    ZNP_LOG(ZNPLogLevelError, "Get thumbnail info failed because of invalid attributes.");
  } else if (MZPlayer::IGlobalService* service = ZNPVortaEngine::globalService(); service == nullptr) {
    ZNP_LOG(ZNPLogLevelError, "GetGlobalService failed when get thumbnail info.");
  } else {
    attributes->SetBool(MZPlayer::MEDIAINFO_OPTION_BOOL_CAPTURE_FAST, true);
    // With a time of 0 or less the position option is left unset. Larger times are capped to what
    // the 32-bit option holds: 3000000000 ms becomes 2147483647 ms, a little under 25 days.
    if (expectedTime > 0) {
      attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS,
                           static_cast<std::int32_t>(std::min<std::int64_t>(
                               expectedTime, std::numeric_limits<std::int32_t>::max())));
    }
    // One non-zero dimension is enough to set both options, so a target of 320 by 0 sends a width
    // of 320 and a height of 0. Only 0 by 0 leaves both unset.
    if (targetSize.width != 0 || targetSize.height != 0) {
      attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH, roundedUp(targetSize.width));
      attributes->SetInt32(MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT, roundedUp(targetSize.height));
    }
    ZNP_LOG(ZNPLogLevelInfo, "BeginGetThumbnail With File `" + *path + "`");
    HRESULT code = 0;
    mediaInfo = queryAndWait(service, *path, attributes.get(), code);
    ZNP_LOG(ZNPLogLevelInfo,
            "Thumbnail With File `" + *path + "` did Getted.<hr: " + std::to_string(code) + ">");
  }
  if (!mediaInfo) {
    fail(error, -102, path, kThumbnailHandleMessage);
    return nullptr;
  }
  // A successful query does not yet mean that there is a picture, so the capture has its own check
  // before its data is fetched.
  if (mediaInfo->CheckCapture() < 0) {
    fail(error, -102, path, "Check capture do NOT succeed.");
    return nullptr;
  }
  const MZPlayer::CAPTURE_HEADER* header = nullptr;
  const std::uint8_t* pixels = nullptr;
  // Both pointers come from the media-info object, which stays referenced until this function
  // returns, after the image has been made from them.
  mediaInfo->GetCapture(&header, &pixels);
  if (header == nullptr || pixels == nullptr) {
    fail(error, -102, path, "Get capture do NOT succeed.");
    return nullptr;
  }
  return imageFromCapture(*header, pixels);
}

pal::Ref<pal::Image> ZNPVortaDecoder::thumbnailAtFilePath(const std::optional<std::string>& path,
                                                          pal::Ref<pal::Error>* error) const {
  return thumbnailAtFilePath(path, pal::Size{}, 0, error);
}

void ZNPVortaDecoder::requestMediaInfoAtFilePath(const std::optional<std::string>& path,
                                                 std::uint64_t fieldMask,
                                                 MediaInfoHandler completionHandler) const {
  // The queued work holds a strong reference, so the decoder outlives its pending requests. This
  // needs a decoder owned by a shared pointer; one on the stack cannot make requests.
  auto self = std::static_pointer_cast<const ZNPVortaDecoder>(shared_from_this());
  decodeQueue()->async([self, path, fieldMask, handler = std::move(completionHandler)] {
    // A fresh error per request means that the handler sees null unless this very query reported a
    // failure.
    pal::Ref<pal::Error> error;
    auto result = self->mediaInfoAtFilePath(path, fieldMask, &error);
    if (handler) {
      handler(result, error);
    }
  });
}

void ZNPVortaDecoder::requestThumbnailAtPath(const std::optional<std::string>& path,
                                             pal::Size targetSize,
                                             std::int64_t expectedTime,
                                             ThumbnailHandler completionHandler) const {
  auto self = std::static_pointer_cast<const ZNPVortaDecoder>(shared_from_this());
  decodeQueue()->async([self, path, targetSize, expectedTime, handler = std::move(completionHandler)] {
    pal::Ref<pal::Error> error;
    auto image = self->thumbnailAtFilePath(path, targetSize, expectedTime, &error);
    if (handler) {
      handler(image, error);
    }
  });
}

void ZNPVortaDecoder::requestThumbnailAtPath(const std::optional<std::string>& path,
                                             ThumbnailHandler completionHandler) const {
  // A zero size and time 0 leave the size and position options unset.
  requestThumbnailAtPath(path, pal::Size{}, 0, std::move(completionHandler));
}
