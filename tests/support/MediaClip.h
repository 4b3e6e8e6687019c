#pragma once
// Short media made with the ffmpeg command-line tool from its generated sources (the lavfi device): a
// picture, tones, or both, in H.264 and AAC.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Clip {
  // A video source of the lavfi device without its rate and duration, such as "testsrc2=size=320x240" or
  // "color=c=gray:size=640x360"; empty: no picture.
  std::string picture{};
  int rate = 25;
  // One sine audio track per frequency (Hz), in this order.
  std::vector<int> tones{};
  int seconds = 60;
  // x264's fastest preset: larger files, made sooner.
  bool fast = false;
  // The audio codec; empty: the output container's default.
  std::string audioCodec = "aac";
};

// The ffmpeg arguments that write the clip to `path`: every track mapped, the picture in H.264 (yuv420p),
// and with a picture, the file as long as its shortest track.
std::vector<std::string> clipArguments(const Clip& clip, const std::string& path);

// Makes the clip at `path` unless a file is there already (creating its folder); answers the path.
std::string makeClip(const std::filesystem::path& path, const Clip& clip);

// Runs ffmpeg with the arguments (no shell, its output discarded, existing files overwritten); throws when
// it cannot start or fails.
void runFFmpeg(const std::vector<std::string>& args);

}  // namespace testsupport
