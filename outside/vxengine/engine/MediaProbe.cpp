#include "outside/vxengine/engine/MediaProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "pal/foundation/StringUtils.h"

namespace vxengine {
namespace {

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;

ProbeFailure fail(std::int32_t module, std::int32_t major, std::int32_t detail) {
  return {module, major, detail};
}

ProbeFailure openFormat(const std::string& path, bool fast, FormatPtr& out) {
  if (auto bad = MediaProbe::checkFile(path); bad.majorError)
    return bad;
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  if (fast) {
    av_dict_set(&options, "probesize", "1000000", 0);
    av_dict_set(&options, "analyzeduration", "1000000", 0);
  }
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0)
    return fail(MZPlayer::VORTA_MODULE_DEMUX, MZPlayer::VORTA_ERROR_UNSUPPORTED_FORMAT, rc);
  out.reset(raw);
  rc = avformat_find_stream_info(raw, nullptr);
  if (rc < 0)
    return fail(MZPlayer::VORTA_MODULE_DEMUX, MZPlayer::VORTA_ERROR_UNSUPPORTED_FORMAT, rc);
  return {};
}

void copyName(char32_t (&dst)[128], const char* name) {
  const std::u32string wide = pal::utf32FromUtf8(name ? name : "");
  const std::size_t n = std::min<std::size_t>(wide.size(), 127);
  std::copy_n(wide.begin(), n, dst);
  dst[n] = 0;
}

std::int32_t clampInt(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Scales planes of any pixel format into an RGBA image with alpha 255; width or height 0 follow the source.
bool scaleInto(const std::uint8_t* const planes[],
               const int strides[],
               AVPixelFormat format,
               int srcWidth,
               int srcHeight,
               int width,
               int height,
               RgbaImage& image) {
  MediaProbe::fitSize(srcWidth, srcHeight, width, height);
  if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
    return false;
  SwsPtr sws(sws_getContext(srcWidth, srcHeight, format, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                            nullptr, nullptr, nullptr));
  if (!sws)
    return false;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  std::uint8_t* dst[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
  const int dstStrides[4] = {width * 4, 0, 0, 0};
  sws_scale(sws.get(), planes, strides, 0, srcHeight, dst, dstStrides);
  for (std::size_t i = 3; i < image.pixels.size(); i += 4)
    image.pixels[i] = 255;
  return true;
}

bool isPicture(const AVStream* s) {
  return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace

ProbeFailure MediaProbe::checkFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    return fail(MZPlayer::VORTA_MODULE_OPEN, MZPlayer::VORTA_ERROR_FILE_NOT_FOUND,
                path.empty() ? ENOENT : errno);
  }
  if (!S_ISREG(st.st_mode)) {
    return fail(MZPlayer::VORTA_MODULE_OPEN, MZPlayer::VORTA_ERROR_FILE_UNREADABLE,
                S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return fail(MZPlayer::VORTA_MODULE_OPEN, MZPlayer::VORTA_ERROR_FILE_UNREADABLE, errno);
  ::close(fd);
  return {};
}

ProbeFailure MediaProbe::mediaInfo(const std::string& path,
                                   bool fast,
                                   MZPlayer::Media_Info& info,
                                   std::int64_t& durationMs) {
  info = {};
  durationMs = 0;
  FormatPtr format;
  if (auto bad = openFormat(path, fast, format); bad.majorError)
    return bad;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    durationMs = format->duration / 1000;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodecParameters* par = stream->codecpar;
    if (isPicture(stream) && info.videoCount < 4) {
      auto& v = info.videoInfos[info.videoCount++];
      copyName(v.codecName, avcodec_get_name(par->codec_id));
      v.bitrate = clampInt(par->bit_rate);
      AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
      v.frameRate = rate.den ? clampInt(std::llround(av_q2d(rate))) : 0;
      v.width = par->width;
      v.height = par->height;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && info.audioCount < 16) {
      auto& a = info.audioInfos[info.audioCount++];
      copyName(a.codecName, avcodec_get_name(par->codec_id));
      a.bitrate = clampInt(par->bit_rate);
      a.channels = par->ch_layout.nb_channels;
      a.sampleRate = par->sample_rate;
      a.bits = par->bits_per_raw_sample > 0
                   ? par->bits_per_raw_sample
                   : av_get_bytes_per_sample(static_cast<AVSampleFormat>(par->format)) * 8;
    }
  }
  return {};
}

void MediaProbe::fitSize(int srcWidth, int srcHeight, int& width, int& height) {
  if (width <= 0 && height <= 0) {
    width = srcWidth;
    height = srcHeight;
  } else if (width <= 0) {
    width = std::max(1, static_cast<int>(std::lround(double(height) * srcWidth / std::max(1, srcHeight))));
  } else if (height <= 0) {
    height = std::max(1, static_cast<int>(std::lround(double(width) * srcHeight / std::max(1, srcWidth))));
  }
}

bool MediaProbe::scaleToRgba(const std::uint8_t* pixels,
                             int srcWidth,
                             int srcHeight,
                             int srcStride,
                             bool bgrx,
                             int width,
                             int height,
                             RgbaImage& image) {
  if (!pixels || srcStride < srcWidth * 4)
    return false;
  const std::uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  const int strides[4] = {srcStride, 0, 0, 0};
  return scaleInto(planes, strides, bgrx ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGBA, srcWidth, srcHeight, width,
                   height, image);
}

ProbeFailure MediaProbe::thumbnail(const std::string& path,
                                   std::int64_t positionMs,
                                   int width,
                                   int height,
                                   bool fast,
                                   RgbaImage& image) {
  if (width < 0 || height < 0)
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, EINVAL);
  FormatPtr format;
  if (auto bad = openFormat(path, true, format); bad.majorError)
    return bad;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec || !isPicture(format->streams[index])) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_NO_PLAYABLE_STREAM, index);
  }
  AVStream* stream = format->streams[index];
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(ENOMEM));
  }
  decoder->thread_count = 1;
  if (int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, rc);
  }
  if (format->duration > 0)
    positionMs = std::min<std::int64_t>(positionMs, format->duration / 1000);
  positionMs = std::max<std::int64_t>(positionMs, 0);
  const std::int64_t target = av_rescale_q(positionMs, AVRational{1, 1000}, stream->time_base) +
                              (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
  if (positionMs > 0)
    av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD);

  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  FramePtr chosen(av_frame_alloc());
  bool have = false;
  bool draining = false;
  auto takeFrames = [&]() -> bool {  // true once a frame at or after the target is held
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      av_frame_unref(chosen.get());
      av_frame_move_ref(chosen.get(), frame.get());
      have = true;
      const std::int64_t pts = chosen->best_effort_timestamp;
      if (fast || positionMs == 0 || pts == AV_NOPTS_VALUE || pts >= target)
        return true;
    }
    return false;
  };
  bool done = false;
  while (!done && !draining) {
    const int rc = av_read_frame(format.get(), packet.get());
    if (rc < 0) {
      avcodec_send_packet(decoder.get(), nullptr);
      draining = true;
      done = takeFrames();
      break;
    }
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder.get(), packet.get());
      done = takeFrames();
    }
    av_packet_unref(packet.get());
  }
  if (!have)
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EOF);

  if (!scaleInto(chosen->data, chosen->linesize, static_cast<AVPixelFormat>(chosen->format), chosen->width,
                 chosen->height, width, height, image)) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(EINVAL));
  }
  return {};
}

}  // namespace vxengine
