#include "outside/vxengine/engine/MediaProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/parseutils.h>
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

// The record gives bit rates in kbit/s, the unit the file information shows them in; FFmpeg has bit/s.
std::int32_t kilobits(std::int64_t bitsPerSecond) {
  return bitsPerSecond > 0 ? clampInt((bitsPerSecond + 500) / 1000) : 0;
}

// The colour of a frame as the scaler needs it.
struct FrameColour {
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

// The scaler's coefficient table for a stream's colour matrix. Untagged video follows the usual rule
// (BT.709 from 720 lines up, else BT.601), as the player does.
int swsColourSpace(AVColorSpace matrix, int height) {
  switch (matrix) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    default:
      return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  }
}

bool isFullRangeFormat(AVPixelFormat format) {
  return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P ||
         format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}

// Scales planes of any pixel format into an RGBA image of exactly width x height with alpha 255,
// converting YUV with the frame's colour matrix and range.
bool scaleInto(const std::uint8_t* const planes[],
               const int strides[],
               AVPixelFormat format,
               int srcWidth,
               int srcHeight,
               int width,
               int height,
               FrameColour colour,
               RgbaImage& image) {
  if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
    return false;
  SwsPtr sws(sws_getContext(srcWidth, srcHeight, format, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                            nullptr, nullptr, nullptr));
  if (!sws)
    return false;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
    const int fullRange = colour.range == AVCOL_RANGE_JPEG || isFullRangeFormat(format);
    const int* coefficients = sws_getCoefficients(swsColourSpace(colour.matrix, srcHeight));
    sws_setColorspaceDetails(sws.get(), coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                             1 << 16, 1 << 16);
  }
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

// Turns an image clockwise by a multiple of 90 degrees.
RgbaImage rotated(const RgbaImage& source, int degrees) {
  if (degrees == 0)
    return source;
  RgbaImage out;
  const bool quarter = degrees == 90 || degrees == 270;
  out.width = quarter ? source.height : source.width;
  out.height = quarter ? source.width : source.height;
  out.pixels.resize(source.pixels.size());
  const auto* in = reinterpret_cast<const std::uint32_t*>(source.pixels.data());
  auto* to = reinterpret_cast<std::uint32_t*>(out.pixels.data());
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      int tx = x, ty = y;
      if (degrees == 90) {
        tx = source.height - 1 - y;
        ty = x;
      } else if (degrees == 180) {
        tx = source.width - 1 - x;
        ty = source.height - 1 - y;
      } else {
        tx = y;
        ty = source.width - 1 - x;
      }
      to[static_cast<std::size_t>(ty) * out.width + tx] = in[static_cast<std::size_t>(y) * source.width + x];
    }
  }
  return out;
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

namespace {

// Clockwise quarter turns of a stream's display matrix, in degrees (0, 90, 180 or 270).
int displayRotation(const AVStream* stream) {
  const std::uint8_t* matrix = nullptr;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
  const AVPacketSideData* side = av_packet_side_data_get(
      stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
  if (side && side->size >= 9 * sizeof(std::int32_t))
    matrix = side->data;
#else
  std::size_t size = 0;
  matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (size < 9 * sizeof(std::int32_t))
    matrix = nullptr;
#endif
  if (!matrix)
    return 0;
  const double counterClockwise = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
  if (std::isnan(counterClockwise))
    return 0;
  const long quarters = std::lround(-counterClockwise / 90.0);
  return static_cast<int>(((quarters % 4) + 4) % 4) * 90;
}

// Picture and sound: what plays, and so what makes the media's length.
bool isPlayed(const AVStream* s) {
  return isPicture(s) || s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

// Where a stream ends on the container's clock (AV_TIME_BASE), as its headers declare: its own length in
// MP4 and most other containers, the DURATION tag that Matroska muxers write for each track (the end of
// its last block). Empty when the stream declares neither.
std::optional<std::int64_t> declaredEnd(const AVStream* stream) {
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return av_rescale_q(start + stream->duration, stream->time_base, AV_TIME_BASE_Q);
  }
  if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "DURATION", nullptr, 0)) {
    std::int64_t end = 0;
    if (av_parse_time(&end, tag->value, 1) == 0 && end > 0)
      return end;
  }
  return std::nullopt;
}

// How much of the container's duration nothing plays in (AV_TIME_BASE): a subtitle or data stream may
// run on after the picture and sound have ended (a last cue that lasts minutes), and the container counts
// it. 0 unless every picture and sound stream declares where it ends.
std::int64_t unplayedTail(const AVFormatContext* format) {
  if (format->duration == AV_NOPTS_VALUE || format->duration <= 0)
    return 0;
  std::optional<std::int64_t> playedEnd;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    if (!isPlayed(stream))
      continue;
    const auto end = declaredEnd(stream);
    if (!end)
      return 0;
    playedEnd = std::max(playedEnd.value_or(*end), *end);
  }
  if (!playedEnd)
    return 0;
  const std::int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
  return std::clamp<std::int64_t>(start + format->duration - *playedEnd, 0, format->duration);
}

// The media's length in milliseconds: the container's duration less the time after its picture and sound.
std::int64_t mediaLengthMs(const AVFormatContext* format) {
  if (format->duration == AV_NOPTS_VALUE || format->duration <= 0)
    return 0;
  return (format->duration - unplayedTail(format)) / 1000;
}

void readStreams(const AVFormatContext* format,
                 MZPlayer::Media_Info& info,
                 std::int64_t& durationMs,
                 int& rotation) {
  durationMs = mediaLengthMs(format);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVCodecParameters* par = stream->codecpar;
    if (isPicture(stream) && info.videoCount < 4) {
      if (info.videoCount == 0)
        rotation = displayRotation(stream);
      auto& v = info.videoInfos[info.videoCount++];
      copyName(v.codecName, avcodec_get_name(par->codec_id));
      v.bitrate = kilobits(par->bit_rate);
      AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
      v.frameRate = rate.den ? clampInt(std::llround(av_q2d(rate))) : 0;
      v.width = par->width;
      v.height = par->height;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && info.audioCount < 16) {
      auto& a = info.audioInfos[info.audioCount++];
      copyName(a.codecName, avcodec_get_name(par->codec_id));
      a.bitrate = kilobits(par->bit_rate);
      a.channels = par->ch_layout.nb_channels;
      a.sampleRate = par->sample_rate;
      a.bits = par->bits_per_raw_sample > 0
                   ? par->bits_per_raw_sample
                   : av_get_bytes_per_sample(static_cast<AVSampleFormat>(par->format)) * 8;
    }
  }
}

// Whether a seek in the file's container leaves wrong timestamps on the frames after it. A program
// stream's packs cut frames anywhere, and a pack's timestamp belongs to the first frame that begins in
// it; right after a seek the parser gives that timestamp to the piece of a frame the pack begins with,
// and counts the frames after it from there (one to three frames off, half frames too) until the next
// pack that carries a timestamp. Read from the start, every frame is labelled right.
bool stampsSettleAfterSeek(const AVFormatContext* format) {
  return format->iformat && std::strcmp(format->iformat->name, "mpeg") == 0;
}

// Where the player's clock is 0, on the container's clock (AV_TIME_BASE). The player counts from the
// container's start, except in the MP4 family: there an edit list's empty edit is time the file means
// to show, so the player's clock is the container's own (a file whose video starts at 10 s shows it at
// 10 s).
std::int64_t playerClockStart(const AVFormatContext* format) {
  if (format->iformat && std::strstr(format->iformat->name, "mp4"))
    return 0;
  return format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
}

// Decodes the picture shown at a time of the player's clock: the target is the player clock's start plus
// the position, in the stream's time base.
class FrameFinder {
 public:
  FrameFinder(AVFormatContext* format,
              AVCodecContext* decoder,
              int index,
              std::int64_t positionMs,
              bool keyOnly)
      : format_(format),
        decoder_(decoder),
        index_(index),
        keyOnly_(keyOnly),
        stampsSettle_(stampsSettleAfterSeek(format)) {
    stream_ = format->streams[index];
    start_ = playerClockStart(format);
    // The frame on screen at a time is the one that began at or before it, so the time is not rounded up
    // to a later tick of a coarse time base (1/25 s: 750 ms is tick 18, not 19).
    target_ = av_rescale_q_rnd(start_ + positionMs * 1000, AV_TIME_BASE_Q, stream_->time_base,
                               static_cast<AVRounding>(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
    streamStart_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : AV_NOPTS_VALUE;
    atStart_ = positionMs == 0;
    const AVRational rate = av_guess_frame_rate(format, stream_, nullptr);
    frameDuration_ = rate.num > 0 && rate.den > 0
                         ? std::max<std::int64_t>(av_rescale_q(1, av_inv_q(rate), stream_->time_base), 1)
                         : 1;
  }

  // The last frame at or before the target (the last key frame at or before it when keyOnly), or the
  // first frame when the target lies before it. A seek that lands after the target, as seeks in
  // streams without an index may, or past the only key frame, is retried further back.
  FramePtr find() {
    // Seeking back by these amounts (seconds), then from the very start. Where timestamps settle only
    // after a seek, the first seek goes a second back, so that they have settled by the target.
    static constexpr int kBackOff[] = {0, 1, 5, 30, 180};
    for (int back : kBackOff) {
      if (back == 0 && stampsSettle_ && !atStart_)
        continue;
      if (!atStart_ && !seek(back))
        break;
      if (auto frame = scan(); frame.result == Scan::Found)
        return std::move(frame.frame);
      else if (atStart_ && frame.frame)
        return std::move(frame.frame);  // nothing earlier exists
      if (atStart_)
        break;
    }
    if (!atStart_) {
      atStart_ = true;
      if (seekToStart()) {
        auto frame = scan();
        if (frame.frame)
          return std::move(frame.frame);
      }
    }
    return nullptr;
  }

 private:
  enum class Scan { Found, TooLate, Nothing };
  struct ScanResult {
    Scan result = Scan::Nothing;
    FramePtr frame;  // the found frame; the first one seen when too late
  };

  bool seek(int backSeconds) {
    const std::int64_t back =
        av_rescale_q(std::int64_t(backSeconds) * AV_TIME_BASE, AV_TIME_BASE_Q, stream_->time_base);
    const std::int64_t first = streamStart_ != AV_NOPTS_VALUE ? streamStart_ : 0;
    if (backSeconds > 0 && target_ - back <= first)
      return seekToStart() && (atStart_ = true);
    if (av_seek_frame(format_, index_, target_ - back, AVSEEK_FLAG_BACKWARD) < 0)
      return seekToStart() && (atStart_ = true);
    avcodec_flush_buffers(decoder_);
    return true;
  }

  bool seekToStart() {
    avcodec_flush_buffers(decoder_);
    if (avformat_seek_file(format_, -1, INT64_MIN, start_, start_, 0) >= 0)
      return true;
    return av_seek_frame(format_, index_, streamStart_ != AV_NOPTS_VALUE ? streamStart_ : 0,
                         AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
  }

  // Decodes forward from where the file is positioned. Where timestamps settle only after a seek,
  // frames count from the second packet after it that carries a timestamp of its own (the parser
  // gives those a position): the first may be the one misplaced on a piece of a frame, and the frames
  // that come out after the second are labelled from it. The frames before it are decoded (they are
  // the references of the later ones) but neither chosen nor compared with the target.
  ScanResult scan() {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr candidate;
    FramePtr first;
    std::int64_t lastPts = AV_NOPTS_VALUE;
    const bool settling = stampsSettle_ && !atStart_;
    bool settled = !settling;
    int ownStamps = 0;
    // Packets this far past the target without a single frame mean the decoder waits for a key frame
    // that comes too late: the seek is retried further back.
    const std::int64_t giveUp = target_ + av_rescale_q(2 * AV_TIME_BASE, AV_TIME_BASE_Q, stream_->time_base);
    bool draining = false;
    bool keySent = false;
    while (true) {
      if (!draining) {
        const int rc = av_read_frame(format_, packet.get());
        if (rc < 0) {
          avcodec_send_packet(decoder_, nullptr);
          draining = true;
        } else if (packet->stream_index == index_) {
          const std::int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
          const bool ownStamp =
              packet->pos >= 0 && (packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE);
          // Only key frames can be chosen in key-only mode, and they decode on their own: the rest is read
          // but not decoded. A packet decoded after the target cannot show before it, so the last key
          // frame at or before the target is known once one is.
          // Before the first frame the first key frame is decoded whatever its time: it is the answer
          // for a time before it.
          const bool decode = !keyOnly_ || (packet->flags & AV_PKT_FLAG_KEY);
          const bool pastTarget = keyOnly_ && keySent && dts != AV_NOPTS_VALUE && dts > target_;
          if (decode && !pastTarget) {
            avcodec_send_packet(decoder_, packet.get());
            keySent = keySent || (packet->flags & AV_PKT_FLAG_KEY);
          }
          av_packet_unref(packet.get());
          if (!settled && ownStamp && ++ownStamps == 2)
            settled = true;
          if (pastTarget) {
            avcodec_send_packet(decoder_, nullptr);
            draining = true;
          }
          if (!candidate && !first && !atStart_ && dts != AV_NOPTS_VALUE && dts > giveUp)
            return {};
        } else {
          av_packet_unref(packet.get());
          continue;
        }
      }
      int rc = 0;
      while ((rc = avcodec_receive_frame(decoder_, frame.get())) == 0) {
        // Frames without a timestamp (some program streams) follow the one before.
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE && lastPts != AV_NOPTS_VALUE)
          pts = lastPts + frameDuration_;
        lastPts = pts;
        if (!settled) {
          av_frame_unref(frame.get());
          continue;
        }
        const bool key = frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I;
        if (!first) {
          first.reset(av_frame_clone(frame.get()));
        }
        if (pts != AV_NOPTS_VALUE && pts > target_) {
          if (candidate)
            return {Scan::Found, std::move(candidate)};
          return {Scan::TooLate, std::move(first)};
        }
        if (!keyOnly_ || key) {
          // In key-only mode a later key frame may still come before the target, even after a seek to the
          // target itself: a container without an index can land on an earlier one.
          candidate.reset(av_frame_clone(frame.get()));
        }
        av_frame_unref(frame.get());
      }
      if (rc == AVERROR_EOF || (draining && rc != AVERROR(EAGAIN)))
        break;
    }
    if (candidate)
      return {Scan::Found, std::move(candidate)};
    return {Scan::Nothing, std::move(first)};
  }

  AVFormatContext* format_;
  AVCodecContext* decoder_;
  int index_;
  bool keyOnly_;
  bool stampsSettle_;  // timestamps are right only a while after a seek
  AVStream* stream_ = nullptr;
  std::int64_t start_ = 0;          // the container's start, AV_TIME_BASE
  std::int64_t target_ = 0;         // stream time base
  std::int64_t streamStart_ = 0;    // stream time base
  std::int64_t frameDuration_ = 1;  // stream time base
  bool atStart_ = false;
};

ProbeFailure makeThumbnail(AVFormatContext* format, const ThumbnailRequest& request, RgbaImage& image) {
  if (request.width < 0 || request.height < 0)
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(EINVAL));
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec || !isPicture(format->streams[index])) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_NO_PLAYABLE_STREAM,
                index < 0 ? index : AVERROR_DECODER_NOT_FOUND);
  }
  AVStream* stream = format->streams[index];
  CodecPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(ENOMEM));
  }
  decoder->thread_count = 1;
  decoder->pkt_timebase = stream->time_base;
  if (int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, rc);
  }
  // Past the end gives the last frame. The container's duration may end before the last frame (a
  // program stream's counts to the last timestamp a pack carries, frames before the end), so the
  // clamp, which keeps a time far past the end from searching back through the whole file, leaves a
  // second.
  std::int64_t positionMs = std::max<std::int64_t>(request.positionMs, 0);
  if (format->duration > 0)
    positionMs = std::min<std::int64_t>(positionMs, format->duration / 1000 + 1000);

  FramePtr chosen = FrameFinder(format, decoder.get(), index, positionMs, request.fast).find();
  if (!chosen)
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR_EOF);

  // The picture as the player shows it: turned by the display matrix, at the asked size of the turned
  // picture.
  const int rotation = displayRotation(stream);
  const bool quarter = rotation == 90 || rotation == 270;
  int width = request.width;
  int height = request.height;
  MediaProbe::fitSize(quarter ? chosen->height : chosen->width, quarter ? chosen->width : chosen->height,
                      width, height);
  RgbaImage upright;
  const FrameColour colour{
      chosen->colorspace != AVCOL_SPC_UNSPECIFIED ? chosen->colorspace : stream->codecpar->color_space,
      chosen->color_range != AVCOL_RANGE_UNSPECIFIED ? chosen->color_range : stream->codecpar->color_range};
  if (!scaleInto(chosen->data, chosen->linesize, static_cast<AVPixelFormat>(chosen->format), chosen->width,
                 chosen->height, quarter ? height : width, quarter ? width : height, colour, upright)) {
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(EINVAL));
  }
  image = rotation ? rotated(upright, rotation) : std::move(upright);
  return {};
}

}  // namespace

ProbeFailure MediaProbe::describe(const std::string& path,
                                  bool fast,
                                  const ThumbnailRequest* thumbnail,
                                  MediaReport& report) {
  report = MediaReport{};
  FormatPtr format;
  // A thumbnail needs no more of the headers than the stream record does.
  if (auto bad = openFormat(path, fast, format); bad.majorError)
    return bad;
  readStreams(format.get(), report.info, report.durationMs, report.rotation);
  if (thumbnail) {
    RgbaImage image;
    report.thumbnailFailure = makeThumbnail(format.get(), *thumbnail, image);
    if (!report.thumbnailFailure.majorError)
      report.thumbnail = std::move(image);
  }
  return {};
}

std::optional<std::int64_t> MediaProbe::dataEndMs(const std::string& path, std::int64_t fromMs) {
  FormatPtr format;
  if (openFormat(path, true, format).majorError)
    return std::nullopt;
  AVFormatContext* fc = format.get();
  const std::int64_t start = playerClockStart(fc);
  // A little before the position, so that the packets around it are read too.
  const std::int64_t target =
      start + av_rescale(std::max<std::int64_t>(fromMs - 2000, 0), AV_TIME_BASE, 1000);
  if (fromMs > 2000 && avformat_seek_file(fc, -1, INT64_MIN, target, target, 0) < 0)
    return std::nullopt;
  PacketPtr packet(av_packet_alloc());
  if (!packet)
    return std::nullopt;
  std::optional<std::int64_t> end;
  while (av_read_frame(fc, packet.get()) >= 0) {
    const AVStream* stream = fc->streams[packet->stream_index];
    const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (pts != AV_NOPTS_VALUE && isPlayed(stream)) {
      const std::int64_t packetEnd = av_rescale_q(pts + std::max<std::int64_t>(packet->duration, 0),
                                                  stream->time_base, AVRational{1, 1000}) -
                                     av_rescale(start, 1000, AV_TIME_BASE);
      end = std::max(end.value_or(packetEnd), packetEnd);
    }
    av_packet_unref(packet.get());
  }
  return end;
}

std::optional<std::int64_t> MediaProbe::playedDurationMs(const std::string& path) {
  FormatPtr format;
  if (openFormat(path, true, format).majorError)
    return std::nullopt;
  if (unplayedTail(format.get()) == 0)
    return std::nullopt;
  return mediaLengthMs(format.get());
}

ProbeFailure MediaProbe::mediaInfo(const std::string& path,
                                   bool fast,
                                   MZPlayer::Media_Info& info,
                                   std::int64_t& durationMs) {
  auto report = std::make_unique<MediaReport>();
  const ProbeFailure failure = describe(path, fast, nullptr, *report);
  info = report->info;
  durationMs = report->durationMs;
  return failure;
}

ProbeFailure MediaProbe::thumbnail(const std::string& path,
                                   std::int64_t positionMs,
                                   int width,
                                   int height,
                                   bool fast,
                                   RgbaImage& image) {
  if (width < 0 || height < 0)
    return fail(MZPlayer::VORTA_MODULE_PLAYBACK, MZPlayer::VORTA_ERROR_PLAYBACK_FAILED, AVERROR(EINVAL));
  auto report = std::make_unique<MediaReport>();
  const ThumbnailRequest request{positionMs, width, height, fast};
  if (auto bad = describe(path, true, &request, *report); bad.majorError)
    return bad;
  if (report->thumbnailFailure.majorError)
    return report->thumbnailFailure;
  image = std::move(*report->thumbnail);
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
  fitSize(srcWidth, srcHeight, width, height);
  const std::uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  const int strides[4] = {srcStride, 0, 0, 0};
  return scaleInto(planes, strides, bgrx ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGBA, srcWidth, srcHeight, width,
                   height, FrameColour{}, image);
}

}  // namespace vxengine
