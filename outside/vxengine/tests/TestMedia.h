#pragma once
// Short media files made with the ffmpeg command-line tool the first time a test asks for each one, in a
// temporary folder of the test process.

#include <string>
#include <vector>

namespace vxtest {

class TestMedia {
 public:
  static TestMedia& shared();

  std::string mp4();           // H.264 160x120 25 fps + AAC 44.1 kHz stereo, 2 s
  std::string mkv();           // H.264 160x120 + two AAC tracks (eng, fra) + one subtitle stream, 2 s
  std::string audioOnly();     // PCM s16 mono 22.05 kHz WAV, 1 s
  std::string hd();            // H.264 1280x720 25 fps, 1 s, a key frame every 10 frames
  std::string srt();           // external SubRip subtitles
  std::string ass();           // the same subtitles as ASS
  std::string randomBytes();   // 64 KiB of seeded noise named .mp4
  std::string subtitleOnly();  // a Matroska file with only a subtitle stream
  std::string longMp4();       // H.264 + AAC 4 s, index at the front (readable when cut short)
  std::string truncated();     // the first half of longMp4(): its header still says 4 s
  // Whole files whose streams stop before the container's end: a slide show of one frame every 3 s
  // (its last frame starts at 6 s and lasts to the 9 s end), and an mkv whose audio ends 3 s before its
  // 4 s video track.
  std::string slowFrames();
  std::string shortAudioTrack();
  std::string zeroedMiddle();  // longMp4() with its middle fifth overwritten by zero bytes
  // H.264 + AAC 4 s with a subtitle stream whose last cue, from 1 s, lasts to 16 s: the container says
  // 16 s. kind: "mkv" (SubRip) or "mp4" (mov_text).
  std::string longSubtitle(const std::string& kind);
  std::string truncatedLongSubtitle();  // the first half of longSubtitle("mkv")
  // An M3U list named `name` that names an http address of 127.0.0.1:port, then a local file.
  std::string playlist(const std::string& name, int port);
  // 64x48 grey pictures at 25 fps, 4 s, whose frame n has the luma 16 + 2n. kind: "mp4", "mkv", "ts",
  // "ps" (MPEG-2 program stream, GOP 12), "long-gop-ts" (one key frame), "offset-mkv" (timestamps from
  // 10 s), "offset-mp4" (an empty edit of 10 s first), "intra-avi" (MJPEG, time base 1/25) and "wmv"
  // (WMV 8, GOP 12); GOP 25 with B-frames unless said otherwise.
  std::string numberedFrames(const std::string& kind);
  std::string solidBt709();  // 64x48 of RGB (32, 192, 64) in BT.709 limited-range YUV, 1 s
  // 64x48 red with a blue top-left quadrant, whose display matrix turns it by a quarter turn.
  std::string rotated();
  std::string defaultSubtitle();     // mp4()'s video with a SubRip stream marked default, as Matroska
  std::string defaultSubtitleMp4();  // the same picture and subtitle as MP4 (a mov_text stream)
  std::string missing();             // a path where no file is
  std::string folder();              // the media folder itself (a directory)

  // "kivolive://sso/localfile=<escaped>&pathencoded=1[&startpos=<s>]"
  static std::u32string openURL(const std::string& path, long startSeconds = 0);

 private:
  TestMedia();
  std::string make(const std::string& name, const std::vector<std::string>& args);
  std::string dir_;
};

// Runs ffmpeg with the arguments (no shell); throws on failure.
void runFFmpeg(const std::vector<std::string>& args);

}  // namespace vxtest
