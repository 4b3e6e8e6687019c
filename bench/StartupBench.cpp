// Start-up to the first video frame: the player program started with a 1080p file on a virtual display, from
// the process start to the first frame painted in its window, beside the mpv program started on the same
// file with its plain X11 output (process start to its first frame shown) and beside the same file's
// open-to-first-frame in raw libmpv (software renderer, one frame rendered to memory). Each round runs the
// three one after the other (in a rotating order, so none always goes first); the ratios are the medians
// of the rounds' own ratios, so a round slowed by other work on the machine is compared with itself.
//
// Usage: bench_startup [player executable] (default: the one built beside this bench); BENCH_ROUNDS=<n>.
// The player chooses its own renderer, as it does when a user starts it.

#include <fcntl.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDefaultRounds = 7;

// stdout and stderr go to outputFd when it is given, else to /dev/null.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int outputFd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    env.emplace_back(*e);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args;
  for (auto& a : argv) {
    args.push_back(a.data());
  }
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// libmpv alone: create, open, and render the first frame into memory.
double rawLibmpvFirstFrame(const std::string& file) {
  const auto start = Clock::now();
  mpv_handle* mpv = mpv_create();
  mpv_set_option_string(mpv, "vo", "libmpv");
  mpv_set_option_string(mpv, "ao", "null");
  mpv_set_option_string(mpv, "config", "no");
  mpv_initialize(mpv);
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context* render = nullptr;
  mpv_render_context_create(&render, mpv, params);
  std::mutex mutex;
  std::condition_variable changed;
  bool update = false;
  mpv_render_context_set_update_callback(
      render,
      [](void* data) {
        auto* state = static_cast<std::pair<std::mutex*, std::pair<bool*, std::condition_variable*>>*>(data);
        std::lock_guard lock(*state->first);
        *state->second.first = true;
        state->second.second->notify_all();
      },
      new std::pair<std::mutex*, std::pair<bool*, std::condition_variable*>>(&mutex, {&update, &changed}));
  const char* command[] = {"loadfile", file.c_str(), nullptr};
  mpv_command(mpv, command);
  int size[2] = {1920, 1080};
  std::vector<unsigned char> pixels(1920 * 1080 * 4);
  std::size_t stride = 1920 * 4;
  mpv_render_param frame[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                              {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("0bgr")},
                              {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                              {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return update; });
      update = false;
    }
    if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) {
      mpv_render_context_render(render, frame);
      break;
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  mpv_render_context_free(render);
  mpv_terminate_destroy(mpv);
  return ms;
}

struct Session {
  pid_t xvfb = -1;
  pid_t bus = -1;
  std::string display;
  std::string busAddress;
};

Session startSession(const std::filesystem::path& scratch) {
  Session session;
  int fds[2];
  if (pipe(fds) != 0) {
    return session;
  }
  session.xvfb = spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"}, {});
  close(fds[1]);
  char number[16] = {};
  for (std::size_t at = 0; at < sizeof(number) - 1; ++at) {
    if (read(fds[0], number + at, 1) <= 0 || number[at] == '\n') {
      number[at] = 0;
      break;
    }
  }
  close(fds[0]);
  session.display = std::string(":") + number;
  const auto address = scratch / "bus";
  const int fd = open(address.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv = {"dbus-daemon", "--session", "--nofork", "--print-address=2"};
  session.bus = spawn(argv, {}, fd);
  close(fd);
  for (int i = 0; i < 100 && session.busAddress.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(address);
    std::getline(in, session.busAddress);
  }
  return session;
}

// Starts a program with its output on a pipe and answers the milliseconds from its start to the first
// output line holding the marker (-1 when it ended or printed nothing for 30 s); the program is then ended.
double untilMarker(const std::vector<std::string>& argv,
                   const std::vector<std::string>& env,
                   const std::string& marker) {
  int fds[2];
  if (pipe(fds) != 0) {
    return -1;
  }
  const auto start = Clock::now();
  const pid_t pid = spawn(argv, env, fds[1]);
  close(fds[1]);
  std::string seen;
  double ms = -1;
  char buffer[4096];
  while (true) {
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) {
      break;
    }
    const ssize_t got = read(fds[0], buffer, sizeof(buffer));
    if (got <= 0) {
      break;
    }
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.find(marker) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    // Only the unfinished last line is kept for the next read.
    if (const auto newline = seen.rfind('\n'); newline != std::string::npos) {
      seen.erase(0, newline + 1);
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  return ms;
}

std::vector<std::string> sessionEnv(const Session& session, const std::filesystem::path& home) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  return {"DISPLAY=" + session.display,
          "DBUS_SESSION_BUS_ADDRESS=" + session.busAddress,
          "HOME=" + home.string(),
          "XDG_DATA_HOME=" + (home / "data").string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_CACHE_HOME=" + (home / "cache").string(),
          "XDG_STATE_HOME=" + (home / "state").string(),
          "GDK_BACKEND=x11"};
}

// The program from its start to the first frame painted in its window (a new home each time: no
// remembered playlist or position).
double programFirstFrame(const std::string& program,
                         const std::string& file,
                         const Session& session,
                         const std::filesystem::path& home) {
  auto env = sessionEnv(session, home);
  env.insert(env.end(), {"PLAYER_FRAME_TIMING=1", "PLAYER_AUDIO_OUTPUT=null"});
  return untilMarker({program, file}, env, "first video frame painted");
}

// The mpv program with its X11 output, from its start to its first frame shown (its own verbose line).
double mpvFirstFrame(const std::string& file, const Session& session, const std::filesystem::path& home) {
  return untilMarker(
      {"mpv", "--no-config", "--ao=null", "--vo=x11", "--hwdec=no", "--msg-level=all=warn,cplayer=v", file},
      sessionEnv(session, home), "first video frame after restart shown");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string player = argc > 1 ? argv[1] : PLAYER_PROGRAM_PATH;
  const char* roundsText = std::getenv("BENCH_ROUNDS");
  const int rounds = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : kDefaultRounds;
  const auto scratch = std::filesystem::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  const std::string file = (scratch / "clip-1080p.mp4").string();
  const pid_t encoder = spawn({"ffmpeg",    "-hide_banner",
                               "-loglevel", "error",
                               "-nostdin",  "-y",
                               "-f",        "lavfi",
                               "-i",        "testsrc2=size=1920x1080:rate=30:duration=5",
                               "-f",        "lavfi",
                               "-i",        "sine=frequency=440:duration=5",
                               "-c:v",      "libx264",
                               "-preset",   "veryfast",
                               "-pix_fmt",  "yuv420p",
                               "-c:a",      "aac",
                               "-shortest", file},
                              {});
  int status = 0;
  waitpid(encoder, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cannot make the 1080p clip with ffmpeg\n");
    std::filesystem::remove_all(scratch);
    return 1;
  }
  Session session = startSession(scratch);
  std::vector<double> raw, program, mpv, overMpv, overRaw;
  bool failed = false;
  for (int round = 0; round < rounds && !failed; ++round) {
    double times[3] = {};
    for (int step = 0; step < 3; ++step) {
      switch ((round + step) % 3) {
        case 0:
          times[0] = rawLibmpvFirstFrame(file);
          break;
        case 1:
          times[1] = programFirstFrame(player, file, session, scratch / "home");
          break;
        default:
          times[2] = mpvFirstFrame(file, session, scratch / "home");
          break;
      }
    }
    if (times[1] < 0 || times[2] < 0) {
      std::fprintf(stderr, "%s showed no video frame\n", times[1] < 0 ? "the player" : "mpv");
      failed = true;
      break;
    }
    raw.push_back(times[0]);
    program.push_back(times[1]);
    mpv.push_back(times[2]);
    overMpv.push_back(times[1] / times[2]);
    overRaw.push_back(times[1] / times[0]);
  }
  for (pid_t pid : {session.bus, session.xvfb}) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  std::filesystem::remove_all(scratch);
  if (failed) {
    return 1;
  }
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("start-up to first frame, 1080p H.264, median of %d rounds (%ld cores, load %.1f %.1f %.1f):\n",
              rounds, sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2]);
  std::printf("  raw libmpv open to first frame    %8.1f ms  (%.1f-%.1f)\n", median(raw),
              *std::min_element(raw.begin(), raw.end()), *std::max_element(raw.begin(), raw.end()));
  std::printf("  mpv --vo=x11 start to first frame %8.1f ms  (%.1f-%.1f)\n", median(mpv),
              *std::min_element(mpv.begin(), mpv.end()), *std::max_element(mpv.begin(), mpv.end()));
  std::printf("  player start to frame in window   %8.1f ms  (%.1f-%.1f)\n", median(program),
              *std::min_element(program.begin(), program.end()),
              *std::max_element(program.begin(), program.end()));
  std::printf("  ratio player / mpv --vo=x11       %8.2f   (rounds %.2f-%.2f)\n", median(overMpv),
              *std::min_element(overMpv.begin(), overMpv.end()),
              *std::max_element(overMpv.begin(), overMpv.end()));
  std::printf("  ratio player / raw libmpv         %8.2f   (rounds %.2f-%.2f)\n", median(overRaw),
              *std::min_element(overRaw.begin(), overRaw.end()),
              *std::max_element(overRaw.begin(), overRaw.end()));
  return 0;
}
