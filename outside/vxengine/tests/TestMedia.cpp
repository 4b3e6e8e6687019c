/*
 * Makes small media files on demand and caches them by file name in one temporary folder. A
 * typical method hands make() a fixed name and an ffmpeg argument list; make() runs the tool only
 * when that file does not exist yet. Damaged variants are cut or overwritten copies of files made
 * this way, cached by the same existence check. The name is the whole cache key, so two recipes
 * must not share one. make() holds a non-recursive mutex while ffmpeg runs, so a source file has
 * to be produced before make() is entered, as it is when srt() or mp4() is called within the
 * argument list.
 */
#include "outside/vxengine/tests/TestMedia.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>

#include "pal/foundation/StringUtils.h"
#include "pal/foundation/URL.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace vxtest {
namespace {

// Two cues of one second each without a gap, so they span the 2 s of the clips they are muxed
// with.
const char* kSubtitles =
    "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n00:00:01,000 --> 00:00:02,000\nWorld\n\n";

}  // namespace

// Blocks until the child process ends. Each argument becomes its own argv entry, so spaces, commas
// and parentheses in filter strings need no quoting.
void runFFmpeg(const std::vector<std::string>& args) {
  // The first entry is argv[0]. -nostdin keeps ffmpeg from reading the test's terminal, and -y
  // lets it overwrite without a prompt nobody would answer.
  std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer to the strings in `all`, which must not change before the spawn call.
  std::vector<char*> argv;
  for (auto& a : all)
    argv.push_back(a.data());
  // posix_spawnp finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is discarded; standard error stays inherited, so ffmpeg's error messages
  // still appear in the test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp looks ffmpeg up in PATH and returns an error number instead of setting errno,
  // hence the comparison with 0.
  const int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error("cannot start ffmpeg");
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal counts as a failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("ffmpeg failed");
}

TestMedia& TestMedia::shared() {
  static TestMedia media;
  return media;
}

TestMedia::TestMedia() {
  // Static, so the folder outlives the constructor and stays until the process exits; dir_ keeps
  // only its path.
  static testsupport::TempDir folder("vxengine-media");
  dir_ = folder.path().string();
}

// The output path is appended last, so args must leave it out, and options after the last input
// apply to that output. Unless -f says otherwise, ffmpeg picks the container from the extension of
// `name`.
std::string TestMedia::make(const std::string& name, const std::vector<std::string>& args) {
  static std::mutex mutex;
  // One lock covers the check and the run: a second caller asking for the same name waits, then
  // finds the finished file.
  std::lock_guard lock(mutex);
  const std::string path = dir_ + "/" + name;
  if (!std::filesystem::exists(path)) {
    std::vector<std::string> full = args;
    full.push_back(path);
    runFFmpeg(full);
  }
  return path;
}

std::string TestMedia::srt() {
  const std::string path = dir_ + "/subs.srt";
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // handed to ffmpeg or a test.
  if (!std::filesystem::exists(path))
    std::ofstream(path) << kSubtitles;
  return path;
}

std::string TestMedia::ass() {
  return make("subs.ass", {"-i", srt()});
}

// -ac 2 is needed because the sine source is mono. With -g 10 at 25 fps, key frames are at most
// 0.4 s apart, which gives seeks several targets within 2 s.
std::string TestMedia::mp4() {
  return make("clip.mp4",
              {"-f",      "lavfi",     "-i",       "testsrc=size=160x120:rate=25:duration=2",
               "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=44100:duration=2",
               "-ac",     "2",         "-c:v",     "libx264",
               "-preset", "ultrafast", "-pix_fmt", "yuv420p",
               "-g",      "10",        "-c:a",     "aac",
               "-b:a",    "64k",       "-shortest"});
}

std::string TestMedia::hd() {
  return make("hd.mp4", {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=1", "-c:v", "libx264",
                         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "10"});
}

// Without the -map options ffmpeg would choose one audio stream and drop the other. Their numbers
// follow the order of the inputs: 0 is the picture, 1 the 440 Hz tone, 2 the 880 Hz tone and 3 the
// subtitles. In the metadata options, s:a:1 counts output streams instead, so it names the second
// audio track.
std::string TestMedia::mkv() {
  return make("tracks.mkv", {"-f",
                             "lavfi",
                             "-i",
                             "testsrc=size=160x120:rate=25:duration=2",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=440:duration=2",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=880:duration=2",
                             "-i",
                             srt(),
                             "-map",
                             "0:v",
                             "-map",
                             "1:a",
                             "-map",
                             "2:a",
                             "-map",
                             "3:s",
                             "-c:v",
                             "libx264",
                             "-preset",
                             "ultrafast",
                             "-pix_fmt",
                             "yuv420p",
                             "-g",
                             "10",
                             "-c:a",
                             "aac",
                             "-b:a",
                             "48k",
                             "-c:s",
                             "srt",
                             "-metadata:s:a:0",
                             "language=eng",
                             "-metadata:s:a:1",
                             "language=fra",
                             "-metadata:s:a:1",
                             "title=Commentary",
                             "-metadata:s:s:0",
                             "language=eng",
                             "-metadata:s:s:0",
                             "title=English"});
}

std::string TestMedia::audioOnly() {
  return make("tone.wav",
              {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", "-c:a", "pcm_s16le"});
}

std::string TestMedia::subtitleOnly() {
  return make("subtitles-only.mkv", {"-i", srt(), "-c:s", "srt"});
}

std::string TestMedia::randomBytes() {
  const std::string path = dir_ + "/noise.mp4";
  if (!std::filesystem::exists(path)) {
    // The seed is fixed and the standard defines the mt19937 sequence, so the bytes are the same
    // in every run.
    std::mt19937 random(20261217);
    std::string bytes(64 * 1024, '\0');
    for (char& c : bytes)
      c = static_cast<char>(random() & 0xFF);
    testsupport::writeFile(path, bytes);
  }
  return path;
}

// +faststart moves the index ahead of the media data. truncated() and zeroedMiddle() depend on
// this: with the index at the end, cutting the file would remove it.
std::string TestMedia::longMp4() {
  return make("long.mp4", {"-f",       "lavfi",   "-i",        "testsrc=size=160x120:rate=25:duration=4",
                           "-f",       "lavfi",   "-i",        "sine=frequency=440:duration=4",
                           "-c:v",     "libx264", "-preset",   "ultrafast",
                           "-pix_fmt", "yuv420p", "-g",        "10",
                           "-c:a",     "aac",     "-movflags", "+faststart"});
}

std::string TestMedia::truncated() {
  const std::string path = dir_ + "/truncated.mp4";
  if (!std::filesystem::exists(path)) {
    const std::string whole = testsupport::readFile(longMp4());
    testsupport::writeFile(path, whole.substr(0, whole.size() / 2));
  }
  return path;
}

// A rate of 1/3 over 9 s gives three frames, at 0, 3 and 6 s.
std::string TestMedia::slowFrames() {
  return make("slides.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=1/3:duration=9", "-c:v",
                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

// -shortest is left out on purpose: it would end the video with the 1 s audio.
std::string TestMedia::shortAudioTrack() {
  return make("short-audio.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-f",
                                  "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

std::string TestMedia::zeroedMiddle() {
  const std::string path = dir_ + "/zeroed-middle.mp4";
  if (!std::filesystem::exists(path)) {
    std::string bytes = testsupport::readFile(longMp4());
    // For 1000 bytes the range is 400 up to but not including 600. Overwriting in place keeps the
    // file size, so the offsets in the index still point where they did.
    const std::size_t from = bytes.size() * 2 / 5;
    const std::size_t to = bytes.size() * 3 / 5;
    std::fill(bytes.begin() + from, bytes.begin() + to, '\0');
    testsupport::writeFile(path, bytes);
  }
  return path;
}

std::string TestMedia::longSubtitle(const std::string& kind) {
  // Both kinds share this cue file, which is written once.
  const std::string cues = dir_ + "/long-cue.srt";
  if (!std::filesystem::exists(cues))
    testsupport::writeFile(cues,
                           "1\n00:00:00,200 --> 00:00:00,800\nHello\n\n"
                           "2\n00:00:01,000 --> 00:00:16,000\nStill here\n\n");
  const std::vector<std::string> streams = {
      "-f",       "lavfi",   "-i",      "testsrc=size=160x120:rate=25:duration=4",
      "-f",       "lavfi",   "-i",      "sine=frequency=440:duration=4",
      "-i",       cues,      "-map",    "0:v",
      "-map",     "1:a",     "-map",    "2:s",
      "-c:v",     "libx264", "-preset", "ultrafast",
      "-pix_fmt", "yuv420p", "-g",      "10",
      "-c:a",     "aac"};
  // Appends the subtitle codec to a copy of the common arguments, since Matroska takes SubRip
  // while MP4 needs mov_text.
  auto with = [&](const char* codec) {
    std::vector<std::string> all = streams;
    all.insert(all.end(), {"-c:s", codec});
    return all;
  };
  if (kind == "mkv")
    return make("long-cue.mkv", with("srt"));
  if (kind == "mp4")
    return make("long-cue.mp4", with("mov_text"));
  throw std::invalid_argument("no long-subtitle media of kind " + kind);
}

std::string TestMedia::truncatedLongSubtitle() {
  const std::string path = dir_ + "/truncated-long-cue.mkv";
  if (!std::filesystem::exists(path)) {
    const std::string whole = testsupport::readFile(longSubtitle("mkv"));
    testsupport::writeFile(path, whole.substr(0, whole.size() / 2));
  }
  return path;
}

// Written anew on each call, because the port may differ; a repeated name replaces the earlier
// list. The 2 in the local entry matches the length of mp4().
std::string TestMedia::playlist(const std::string& name, int port) {
  const std::string path = dir_ + "/" + name;
  testsupport::writeFile(path, "#EXTM3U\n#EXTINF:2,remote\nhttp://127.0.0.1:" + std::to_string(port) +
                                   "/remote.mp4\n#EXTINF:2,local\n" + mp4() + "\n");
  return path;
}

std::string TestMedia::numberedFrames(const std::string& kind) {
  // N is the frame number: frame 25 has luma 66, and the last of the 100 frames, 99, has 214,
  // still below the limited-range white of 235. Steps of 2 let a reader round away an error of
  // less than one luma level. The format filter comes before geq so that the expression sets YUV
  // values directly.
  const std::vector<std::string> source = {
      "-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=4,format=yuv420p,geq=lum=16+2*N:cb=128:cr=128"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = source;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // -qp 0 makes x264 lossless here, so the luma that carries the frame number survives encoding.
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-qp", "0", "-g", "25", "-bf", "2"};
  if (kind == "mp4")
    return make("numbered.mp4", with(h264));
  if (kind == "mkv")
    return make("numbered.mkv", with(h264));
  if (kind == "ts")
    return make("numbered.ts", with(h264));
  if (kind == "offset-mkv") {
    auto args = with(h264);
    args.insert(args.end(), {"-output_ts_offset", "10"});
    return make("numbered-offset.mkv", args);
  }
  if (kind == "offset-mp4") {
    // An MP4 begins its timeline with an empty edit: the video shows from 10 s.
    auto args = with(h264);
    args.insert(args.end(), {"-output_ts_offset", "10"});
    return make("numbered-offset.mp4", args);
  }
  if (kind == "intra-avi")
    return make("numbered-intra.avi", with({"-c:v", "mjpeg", "-q:v", "1"}));
  if (kind == "wmv")
    return make("numbered.wmv", with({"-c:v", "wmv2", "-q:v", "1", "-g", "12"}));
  // The GOP limit exceeds the 100 frames and scene-cut detection is off, so frame 0 is the only
  // key frame and any seek must decode from there.
  if (kind == "long-gop-ts") {
    return make("numbered-long-gop.ts", with({"-c:v", "libx264", "-qp", "0", "-g", "1000", "-keyint_min",
                                              "1000", "-sc_threshold", "0", "-bf", "2"}));
  }
  // -f vob overrides the muxer that the .mpg extension would select.
  if (kind == "ps") {
    return make("numbered.mpg",
                with({"-c:v", "mpeg2video", "-q:v", "1", "-g", "12", "-bf", "2", "-f", "vob"}));
  }
  throw std::invalid_argument("no numbered media of kind " + kind);
}

// The scale filter converts the pixels to BT.709, while the -color options only label the stream;
// a decoder needs both to agree to get the colour back.
std::string TestMedia::solidBt709() {
  return make("solid-bt709.mp4", {"-f", "lavfi", "-i", "color=c=0x20C040:s=64x48:r=25:d=1", "-vf",
                                  "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-colorspace",
                                  "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range",
                                  "tv", "-c:v", "libx264", "-qp", "0"});
}

// Made in two steps: the second copies the encoded stream and adds only rotation metadata, so the
// coded picture stays 64x48 while it is displayed as 48x64.
std::string TestMedia::rotated() {
  const std::string plain = make("unturned.mp4", {"-f", "lavfi", "-i",
                                                  "color=c=red:s=64x48:r=25:d=1,drawbox=x=0:y=0:w=32:h=24:"
                                                  "color=blue:t=fill",
                                                  "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  return make("turned.mp4", {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=270"});
}

std::string TestMedia::defaultSubtitle() {
  return make("default-subtitle.mkv", {"-i", mp4(), "-i", srt(), "-map", "0:v", "-map", "1:s", "-c:v", "copy",
                                       "-c:s", "srt", "-disposition:s:0", "default"});
}

std::string TestMedia::defaultSubtitleMp4() {
  // -map 0 takes every stream of the Matroska file. The picture is copied, but the subtitle has to
  // be converted for MP4.
  return make("default-subtitle.mp4", {"-i", defaultSubtitle(), "-map", "0", "-c:v", "copy", "-c:s",
                                       "mov_text", "-disposition:s:0", "default"});
}

std::string TestMedia::missing() {
  return dir_ + "/no-such-file.mp4";
}

std::string TestMedia::folder() {
  return dir_;
}

std::u32string TestMedia::openURL(const std::string& path, long startSeconds) {
  // Escaping the path keeps an & or = inside it from being read as a further parameter. A start of
  // zero or less adds no startpos.
  std::string url =
      "kivolive://sso/localfile=" + pal::percentEscape(path, pal::unreservedCharacters()) + "&pathencoded=1";
  if (startSeconds > 0)
    url += "&startpos=" + std::to_string(startSeconds);
  return pal::utf32FromUtf8(url);
}

}  // namespace vxtest
