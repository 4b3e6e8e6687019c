/*
 * Turns a Clip into an ffmpeg argument list and runs the program on it. makeClip ties the two
 * steps together and starts ffmpeg only when nothing exists at the path yet. runFFmpeg blocks
 * until the child process ends, so the file is finished when makeClip returns.
 */
#include "tests/support/MediaClip.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

extern char** environ;

namespace testsupport {

std::vector<std::string> clipArguments(const Clip& clip, const std::string& path) {
  const std::string duration = ":duration=" + std::to_string(clip.seconds);
  std::vector<std::string> args;
  if (!clip.picture.empty()) {
    args.insert(args.end(),
                {"-f", "lavfi", "-i", clip.picture + ":rate=" + std::to_string(clip.rate) + duration});
  }
  for (int frequency : clip.tones) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(frequency) + duration});
  }
  const std::size_t inputs = (clip.picture.empty() ? 0 : 1) + clip.tones.size();
  // A picture and two tones make 3 inputs, so the loop adds -map 0, -map 1 and -map 2.
  if (inputs > 2) {
    // Without maps ffmpeg keeps one stream of each kind.
    for (std::size_t input = 0; input < inputs; ++input) {
      args.insert(args.end(), {"-map", std::to_string(input)});
    }
  }
  if (!clip.picture.empty()) {
    args.insert(args.end(), {"-c:v", "libx264"});
    if (clip.fast) {
      args.insert(args.end(), {"-preset", "ultrafast"});
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p"});
  }
  if (!clip.tones.empty() && !clip.audioCodec.empty()) {
    args.insert(args.end(), {"-c:a", clip.audioCodec});
  }
  if (!clip.picture.empty() && !clip.tones.empty()) {
    args.push_back("-shortest");
  }
  // The path comes last because ffmpeg applies options to the next file named.
  args.push_back(path);
  return args;
}

std::string makeClip(const std::filesystem::path& path, const Clip& clip) {
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path());
  }
  // A file already there is reused whatever the clip asks for, so different settings need a
  // different path.
  if (!std::filesystem::exists(path)) {
    runFFmpeg(clipArguments(clip, path.string()));
  }
  return path.string();
}

void runFFmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of all, which must stay unchanged until the spawn.
  for (auto& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error("cannot start ffmpeg");
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status, so WIFEXITED is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("ffmpeg failed");
}

}  // namespace testsupport
