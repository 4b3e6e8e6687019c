/*
 * Drives a built player program from the outside, inside a private X server and session bus, and
 * reads back what a user would see. Constructing a session brings up Xvfb and then the bus.
 * Programs and tools started later get both through the environment and write their output to
 * numbered logs in the session's scratch folder. Windows are found, clicked and captured by
 * running command-line tools to their end, and the answers are parsed from those logs. The free
 * functions build on this: they poll until a picture or geometry holds still, or measure pixels in
 * a screenshot.
 */
#include "KivoPlayerMac/tests/ProgramSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "pal/ui/PNGCodec.h"

// POSIX defines this variable but leaves its declaration to the program.
extern char** environ;

namespace programtest {

namespace {

// mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
// string and holds the folder's path afterwards.
std::filesystem::path makeScratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "program-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    return std::filesystem::temp_directory_path();
  }
  return pattern;
}

// Starts argv[0], looked up on PATH, with exactly the variables in env and nothing inherited
// beside them. Returns the child's pid without waiting for it, or -1 when it could not be started.
// The caller has to reap the pid.
pid_t spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& env,
            const std::filesystem::path& output,
            int extraFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Input comes from /dev/null so that a tool that reads it meets the end at once and does not
  // wait on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order they were added: descriptor 1 must already be the log when it is
  // copied to 2, or errors would go to the test's own output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  (void)extraFd;
  // The pointers refer into the strings of argv and env, which outlive the call. Both arrays must
  // end in a null pointer, as exec expects.
  std::vector<char*> args;
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A file that does not exist yet reads as an empty string, which lets callers poll for a log that
// is still to be written.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Tests the condition before each sleep and once more after the deadline, so even a zero timeout
// checks once. The time is not a hard limit: a condition that runs a slow command is not
// interrupted.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) {
      return true;
    }
    std::this_thread::sleep_for(interval);
  }
  // Catches a change that came during the last sleep.
  return condition();
}

// Asks without blocking and reaps the process when it has ended. A pid can be reaped only once, so
// the result is kept in ended_ and later calls answer from it.
bool Process::isRunning() {
  if (ended_) {
    return false;
  }
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    Exit exit;
    // A normal exit with code 3 becomes exited true, status 3, signal 0; a process ended by
    // SIGKILL becomes exited false, status -1, signal 9.
    exit.exited = WIFEXITED(status);
    exit.status = exit.exited ? WEXITSTATUS(status) : -1;
    exit.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended_ = exit;
    return false;
  }
  return true;
}

// On a timeout the process is left running and a default Exit comes back, so callers check exited
// before they rely on the status.
Exit Process::wait(std::chrono::milliseconds timeout) {
  waitUntil([this] { return !isRunning(); }, timeout);
  return ended_.value_or(Exit{});
}

std::string Process::output() const {
  return readAll(output_);
}

void Process::kill(int signal) {
  // Once a process is reaped the system may give its number to another one, so a signal goes out
  // only while this one is known to run.
  if (isRunning()) {
    ::kill(pid_, signal);
  }
}

// A scale below 1 counts as 1. The scratch folder is made before the body runs because the logs of
// the server and the bus go there.
ProgramSession::ProgramSession(int scale) : scale_(std::max(1, scale)), scratch_(makeScratch()) {
  // The display: Xvfb tells the number it took on a pipe once it accepts clients. -noreset: by default the
  // server resets whenever its last client leaves (an xdotool run before the program connects, the first
  // program quitting before the second starts), and a client that connects during the reset is dropped
  // ("cannot open a display"); a reset also forgets the root window's properties.
  int pipeFds[2];
  if (pipe(pipeFds) == 0) {
    const std::string log = (scratch_ / "xvfb.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child drops the reading end but keeps the writing end, whose number it is given as
    // -displayfd.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string fd = std::to_string(pipeFds[1]);
    // The screen grows with the scale, so the room in scaled units stays the same: scale 2 gives
    // 3200x2000x24.
    const std::string screen = std::to_string(1600 * scale_) + "x" + std::to_string(1000 * scale_) + "x24";
    std::vector<std::string> argv = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> args;
    for (auto& a : argv) {
      args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the writing end. Otherwise the read below would never see
    // the end of the pipe, and would hang if the server died before writing a number.
    close(pipeFds[1]);
    char number[16] = {};
    ssize_t got = 0;
    // Reads byte by byte up to the newline and keeps the last place for the terminator. "99\n"
    // stores two digits, turns the newline into 0 and gives the display ":99". An interrupted read
    // is tried again; the end of the pipe or an error stops it.
    for (std::size_t at = 0; at < sizeof(number) - 1;) {
      got = read(pipeFds[0], number + at, 1);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0 || number[at] == '\n') {
        number[at] = 0;
        break;
      }
      ++at;
    }
    close(pipeFds[0]);
    if (number[0] == 0) {
      // Without a number every start would fail alike; say why once, in the test's output.
      std::fprintf(stderr, "Xvfb gave no display number:\n%s\n", readAll(log).c_str());
    }
    display_ = std::string(":") + number;
  }
  // The session bus.
  const auto busOutput = scratch_ / "bus-address";
  // --nofork keeps the daemon under the pid that spawn returns, which the destructor needs to end
  // it. The address goes to descriptor 1, which spawn has pointed at the file.
  const std::vector<std::string> busArgs = {"dbus-daemon", "--session", "--nofork", "--print-address=1"};
  // The test's own variables are passed as they are: environment() adds the bus address, which is
  // not known until this daemon has printed it.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    env.emplace_back(*e);
  }
  bus_ = spawn(busArgs, env, busOutput);
  // A loaded machine can take many seconds to start it; the wait ends as soon as the address is written.
  waitUntil([&] { return readAll(busOutput).find('\n') != std::string::npos; }, std::chrono::seconds(60));
  busAddress_ = readAll(busOutput);
  // Keeps the first line without its newline, since the text goes straight into an environment
  // variable.
  busAddress_ = busAddress_.substr(0, busAddress_.find('\n'));
}

ProgramSession::~ProgramSession() {
  // Clients go before the server they are connected to. Each is waited for, so none is left as a
  // zombie and none still writes into the scratch folder when it is removed.
  for (pid_t pid : {windowManager_, bus_, xvfb_}) {
    // The check matters: kill with 0 signals the test's own process group, and with -1 every
    // process it may signal.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

// Starts from the test's variables, takes out those that would lead to the user's own display, bus
// or scale, and adds the session's. Without a display neither DISPLAY nor WAYLAND_DISPLAY remains,
// which lets a test start the program with none.
std::vector<std::string> ProgramSession::environment(bool withDisplay) const {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 || entry.rfind("GDK_SCALE=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  if (withDisplay) {
    env.push_back("DISPLAY=" + display_);
  }
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress_);
  // The X11 backend makes GTK use the session's server, and the cairo renderer draws in software,
  // so no graphics hardware is needed.
  env.push_back("GDK_BACKEND=x11");
  env.push_back("GSK_RENDERER=cairo");
  env.push_back("PLAYER_AUDIO_OUTPUT=null");
  // No accessibility bus: it would outlive the program and this session's bus.
  env.push_back("GTK_A11Y=none");
  if (scale_ > 1) {
    env.push_back("GDK_SCALE=" + std::to_string(scale_));
  }
  return env;
}

Process ProgramSession::start(const std::vector<std::string>& arguments,
                              bool withDisplay,
                              const std::vector<std::string>& extraEnvironment) {
  // The counter is static and so runs on across sessions; each start gets a log of its own, and
  // output() of one program does not mix with another's.
  static int count = 0;
  const auto output = scratch_ / ("program-" + std::to_string(++count) + ".log");
  std::vector<std::string> argv = {PLAYER_PROGRAM_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = environment(withDisplay);
  // An extra entry replaces the one of the same name the test process had.
  for (const std::string& extra : extraEnvironment) {
    // The name keeps its equals sign, so "FOO=1" replaces "FOO=0" but leaves "FOOBAR=0" alone.
    // Entries must have the form NAME=value. Variables that environment() set, such as GDK_SCALE,
    // are replaced in the same way.
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  return Process(spawn(argv, env, output), output);
}

// Unlike run(), this returns at once and leaves the command going; the caller follows it through
// the Process.
Process ProgramSession::startCommand(const std::vector<std::string>& command) {
  static int count = 0;
  const auto output = scratch_ / ("started-" + std::to_string(++count) + ".log");
  return Process(spawn(command, environment(true), output), output);
}

// Blocks until the command ends and returns its exit code, or -1 when it did not start, was ended
// by a signal or ran out of time. The output holds both what it printed and its errors.
int ProgramSession::run(const std::vector<std::string>& command, std::string* output) {
  static int count = 0;
  const auto path = scratch_ / ("command-" + std::to_string(++count) + ".log");
  const pid_t pid = spawn(command, environment(true), path);
  // -1 does not read as a normal exit in the wait encoding, since its low seven bits are all set.
  // A command that never started and one that was ended here therefore both reach the -1 of the
  // last line.
  int status = -1;
  if (pid > 0) {
    // A tool can wait for ever on a window that went away (import on a window of a program that died):
    // it is ended after a minute and the command counts as failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        // Reaps the killed tool; its status is then overwritten so that even one that finished
        // just before the signal counts as failed.
        waitpid(pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (output) {
    *output = readAll(path);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Repeats the search until a visible window matches and returns its id as text, the form the other
// methods take. The pattern is a regular expression, so "^Play$" matches only the whole title. Of
// several matches the first one printed is taken.
std::optional<std::string> ProgramSession::findWindow(const std::string& titlePattern,
                                                      std::chrono::milliseconds timeout) {
  std::optional<std::string> found;
  waitUntil(
      [&] {
        std::string output;
        if (run({"xdotool", "search", "--onlyvisible", "--name", titlePattern}, &output) != 0) {
          return false;
        }
        std::istringstream lines(output);
        std::string line;
        if (std::getline(lines, line) && !line.empty()) {
          found = line;
          return true;
        }
        return false;
      },
      timeout);
  return found;
}

std::optional<std::string> ProgramSession::windowTitle(const std::string& window) {
  std::string output;
  if (run({"xdotool", "getwindowname", window}, &output) != 0) {
    return std::nullopt;
  }
  // The tool ends its answer with a newline, which would spoil a comparison. An empty title comes
  // back as an empty string, unlike a failed query.
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
    output.pop_back();
  }
  return output;
}

std::optional<std::pair<int, int>> ProgramSession::windowSize(const std::string& window) {
  std::string output;
  if (run({"xdotool", "getwindowgeometry", "--shell", window}, &output) != 0) {
    return std::nullopt;
  }
  std::smatch width;
  std::smatch height;
  // The --shell form prints one NAME=value to a line: WIDTH=640 and HEIGHT=480 give the pair 640,
  // 480.
  if (!std::regex_search(output, width, std::regex("WIDTH=(\\d+)")) ||
      !std::regex_search(output, height, std::regex("HEIGHT=(\\d+)"))) {
    return std::nullopt;
  }
  return std::make_pair(std::stoi(width[1]), std::stoi(height[1]));
}

// Has the picture written to a new file and decodes that. It is null when the capture fails, as it
// can when the window has just closed, so callers test it before use.
pal::Ref<pal::Image> ProgramSession::screenshot(const std::string& window) {
  static int count = 0;
  const auto path = scratch_ / ("shot-" + std::to_string(++count) + ".png");
  if (run({"import", "-window", window, path.string()}) != 0) {
    return nullptr;
  }
  const std::string bytes = readAll(path);
  return pal::PNGCodec::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ProgramSession::startWindowManager() {
  // A second call finds the manager already started and does not launch another.
  if (windowManager_ > 0) {
    return true;
  }
  windowManager_ = spawn({"openbox"}, environment(true), scratch_ / "openbox.log");
  return windowManager_ > 0 && waitUntil(
                                   [&] {
                                     return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}) == 0;
                                   },
                                   std::chrono::seconds(20), std::chrono::milliseconds(200));
}

// Activates the program's "quit" action over the session bus. True means the call was answered,
// not that the program has ended; wait for the process afterwards, as quitProgram does.
bool ProgramSession::sendQuit() {
  const std::string id = "com.wexmoor.kivoplayermac";
  std::string objectPath = "/" + id;
  // GTK exports the actions at a path made from the application id, with dots turned into slashes:
  // "a.b.c" becomes "/a/b/c".
  for (char& c : objectPath) {
    if (c == '.') {
      c = '/';
    }
  }
  return run({"gdbus", "call", "--session", "--dest", id, "--object-path", objectPath, "--method",
              "org.gtk.Actions.Activate", "quit", "[]", "{}"}) == 0;
}

// Fetches the pointer's current picture and calls it blank when each pixel has zero alpha. No
// value means it could not be told: no connection, no XFixes extension or no cursor image.
std::optional<bool> ProgramSession::pointerIsBlank() {
  Display* connection = XOpenDisplay(display_.c_str());
  if (!connection) {
    return std::nullopt;
  }
  std::optional<bool> blank;
  int eventBase = 0;
  int errorBase = 0;
  if (XFixesQueryExtension(connection, &eventBase, &errorBase)) {
    if (XFixesCursorImage* cursor = XFixesGetCursorImage(connection)) {
      bool anyPixel = false;
      for (int i = 0; i < cursor->width * cursor->height; ++i) {
        anyPixel = anyPixel || (cursor->pixels[i] >> 24) != 0;  // alpha in the top byte
      }
      blank = !anyPixel;
      XFree(cursor);
    }
  }
  XCloseDisplay(connection);
  return blank;
}

void pressKeys(ProgramSession& session, const std::string& window, const std::vector<std::string>& keys) {
  // The pointer is put inside the window first because X can send keys to the window under it. The
  // keys go out in one command, 150 ms apart, so the program can handle one before the next.
  std::vector<std::string> command{"xdotool", "mousemove", "--window", window, "500",
                                   "200",     "key",       "--delay",  "150"};
  command.insert(command.end(), keys.begin(), keys.end());
  // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for the
  // failure itself.
  ASSERT_EQ(session.run(command), 0);
}

void quitProgram(ProgramSession& session, Process& program) {
  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(std::chrono::seconds(20));
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0) << program.output();
}

// Walks the test process's HOME and returns the first entry of that name. The order of the walk is
// unspecified, so the name should occur once.
std::optional<std::filesystem::path> ProgramSession::findFile(const std::string& name) {
  const char* home = std::getenv("HOME");
  if (!home) {
    return std::nullopt;
  }
  // With an error code the walk does not throw: a folder that cannot be opened yields no entries,
  // and an error on the way ends the search.
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(home, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) {
      break;
    }
    if (it->path().filename() == name) {
      return it->path();
    }
  }
  return std::nullopt;
}

pal::Ref<pal::Image> cropped(const pal::Image& image, int x, int y, int width, int height) {
  // The rectangle is cut to the picture, not moved into it. In a picture 320 wide, x 300 with
  // width 50 gives columns 300 to 319, and x -10 with width 30 gives columns 0 to 19.
  const int left = std::clamp(x, 0, image.width());
  const int top = std::clamp(y, 0, image.height());
  const int right = std::clamp(x + width, left, image.width());
  const int bottom = std::clamp(y + height, top, image.height());
  std::vector<std::uint8_t> part;
  for (int row = top; row < bottom; ++row) {
    // Counts on four bytes a pixel and rows packed without padding.
    const auto* start = image.pixels().data() + (static_cast<std::size_t>(row) * image.width() + left) * 4;
    part.insert(part.end(), start, start + static_cast<std::size_t>(right - left) * 4);
  }
  return pal::Image::makeWithPixels(right - left, bottom - top, static_cast<std::size_t>(right - left) * 4,
                                    part.data(), part.size());
}

// Finds the stretches of neutral mid-grey in one row, with both ends of a Run included.
std::vector<Run> greyRuns(const pal::Image& shot, int y) {
  std::vector<Run> runs;
  std::optional<int> start;
  // Goes one column past the edge, where grey is false, so that a run reaching the right border is
  // closed too.
  for (int x = 0; x <= shot.width(); ++x) {
    bool grey = false;
    if (x < shot.width()) {
      const auto pixel = shot.pixelAt(x, y);
      // Little spread between the channels means no tint: 120, 124, 122 passes, while 120, 140,
      // 120 does not, although its brightness alone would.
      const int spread = std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]});
      grey = spread < 8 && luma(pixel) > 110 && luma(pixel) < 140;
    }
    if (grey && !start) {
      start = x;
    } else if (!grey && start) {
      // A thumbnail, not the page's gradient (which is as wide as the window where it crosses this grey).
      if (x - *start >= 80 && x - *start <= 200) {
        runs.push_back({*start, x - 1});
      }
      start.reset();
    }
  }
  return runs;
}

std::optional<GridGap> gapBetweenTwoCells(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return std::nullopt;
  }
  // Tries every second row of the middle half and takes the first that crosses exactly two runs; a
  // row with one or three is passed over.
  for (int y = shot->height() / 4; y < shot->height() * 3 / 4; y += 2) {
    const auto runs = greyRuns(*shot, y);
    if (runs.size() == 2) {
      // The middle of the gap: runs 100 to 219 and 240 to 359 leave columns 220 to 239 free, and
      // (219 + 240 + 1) / 2 gives 230.
      return GridGap{(runs[0].last + runs[1].first + 1) / 2, y, runs[0], runs[1]};
    }
  }
  return std::nullopt;
}

PixelSpread spreadIn(const pal::Image& image, int x, int y, int width, int height) {
  std::set<std::uint32_t> colours;
  int darkest = 255;
  int brightest = 0;
  for (int row = std::max(0, y); row < std::min(image.height(), y + height); ++row) {
    for (int column = std::max(0, x); column < std::min(image.width(), x + width); ++column) {
      const auto p = image.pixelAt(column, row);
      // Packs the three colour channels into one number and leaves alpha out, so pixels that
      // differ only in alpha count as one colour.
      colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
      const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
      darkest = std::min(darkest, luma);
      brightest = std::max(brightest, luma);
    }
  }
  // When the rectangle lies outside the picture no pixel was seen and darkest is still 255 and
  // brightest 0; the spread is then 0, not -255.
  return PixelSpread{colours.size(), brightest >= darkest ? brightest - darkest : 0};
}

// How many pixels of the window's middle quarter differ by more than 32 in a channel between two
// screenshots taken `interval` apart; -1 when a screenshot fails.
long whitePixels(const pal::Image& image, int x, int y, int width, int height) {
  long white = 0;
  for (int row = std::max(0, y); row < std::min(image.height(), y + height); ++row) {
    for (int column = std::max(0, x); column < std::min(image.width(), x + width); ++column) {
      const auto p = image.pixelAt(column, row);
      // Each channel must be above 225, which lets in slightly grey whites but not a light tint:
      // 255, 255, 220 does not count.
      white += p[0] > 225 && p[1] > 225 && p[2] > 225 ? 1 : 0;
    }
  }
  return white;
}

// Null when HOME holds no such file; otherwise whatever the storage restores from it.
pal::Ref<ZNPPlaylist> savedPlaylist() {
  const auto path = ProgramSession::findFile("index.plist");
  return path ? PlaylistStorage::restorePlaylistFromPath(path->string()) : nullptr;
}

std::filesystem::path mediaFolder(const std::string& prefix) {
  // The process id keeps test programs that run at the same time apart. Within one process the
  // same prefix gives the same folder, with the files already in it.
  const auto folder = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

std::vector<std::string> windowsOf(ProgramSession& session, pid_t pid) {
  std::string output;
  session.run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &output);
  std::vector<std::string> windows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      windows.push_back(line);
    }
  }
  return windows;
}

std::optional<WindowGeometry> windowGeometry(ProgramSession& session, const std::string& window) {
  std::string output;
  if (session.run({"xdotool", "getwindowgeometry", "--shell", window}, &output) != 0) {
    return std::nullopt;
  }
  WindowGeometry g;
  std::smatch m;
  for (auto [key, field] : {std::pair{"X", &g.x}, {"Y", &g.y}, {"WIDTH", &g.width}, {"HEIGHT", &g.height}}) {
    // The word boundary keeps "X" from matching the end of a longer name, and the optional minus
    // takes positions left of or above the screen. One missing value makes the whole geometry
    // absent.
    if (!std::regex_search(output, m, std::regex(std::string("\\b") + key + "=(-?\\d+)"))) {
      return std::nullopt;
    }
    *field = std::stoi(m[1]);
  }
  return g;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  // Moves on by one character, not by the length of the match, so overlapping matches count: "aa"
  // is found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// Collects the number after each place where the given text stands: "t=" in "t= 1.5, t=-2" gives
// 1.5 and -2.
std::vector<double> loggedNumbers(const std::string& log, const std::string& before) {
  std::vector<double> numbers;
  // The text is escaped first, each special character getting a backslash, so that a bracket or
  // dot in it is matched as itself.
  const std::regex pattern(std::regex_replace(before, std::regex(R"([.^$|()\[\]{}*+?\\<>])"), R"(\$&)") +
                           R"(\s*(-?[0-9.]+))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stod((*it)[1]));
  }
  return numbers;
}

int luma(const std::array<std::uint8_t, 4>& pixel) {
  // The weights add up to 1000, so white stays 255 and black 0; pure red gives 76 and pure blue
  // 29.
  return (pixel[0] * 299 + pixel[1] * 587 + pixel[2] * 114) / 1000;
}

// Compares the middle half of the width and height, which leaves out what moves at the window's
// edges. A change of size between the two pictures also gives -1, since their pixels no longer
// correspond.
long middleChangeOver(ProgramSession& session,
                      const std::string& window,
                      std::chrono::milliseconds interval) {
  const auto before = session.screenshot(window);
  std::this_thread::sleep_for(interval);
  const auto after = session.screenshot(window);
  if (!before || !after || before->width() != after->width() || before->height() != after->height()) {
    return -1;
  }
  long changed = 0;
  for (int y = before->height() / 4; y < before->height() * 3 / 4; ++y) {
    for (int x = before->width() / 4; x < before->width() * 3 / 4; ++x) {
      const auto a = before->pixelAt(x, y);
      const auto b = after->pixelAt(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > 32) {
          ++changed;
          // A pixel counts once, however many of its channels changed.
          break;
        }
      }
    }
  }
  return changed;
}

// Returns the first picture that equals the one taken 700 ms before it, byte for byte. If that
// does not happen in time the latest picture is returned all the same, and it may be null.
pal::Ref<pal::Image> settledScreenshot(ProgramSession& session,
                                       const std::string& window,
                                       std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  pal::Ref<pal::Image> last = session.screenshot(window);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    auto next = session.screenshot(window);
    if (last && next && next->width() == last->width() && next->height() == last->height() &&
        next->pixels() == last->pixels()) {
      return next;
    }
    // A failed capture is stored too, so two good ones in a row are needed after it.
    last = next;
  }
  return last;
}

std::optional<WindowGeometry> settledGeometry(ProgramSession& session,
                                              const std::string& window,
                                              std::chrono::milliseconds timeout) {
  auto same = [](const std::optional<WindowGeometry>& a, const std::optional<WindowGeometry>& b) {
    // Two failed queries are not equal here: a window that cannot be read does not pass for one
    // that has settled.
    return a && b && a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
  };
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto last = windowGeometry(session, window);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto next = windowGeometry(session, window);
    if (same(last, next)) {
      return next;
    }
    last = next;
  }
  return last;
}

// Waits until the video stands still (still: true) or moves (still: false) over a second.
bool videoSettles(ProgramSession& session,
                  const std::string& window,
                  bool still,
                  std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    const long changed = middleChangeOver(session, window, std::chrono::milliseconds(1000));
    // A failed comparison, -1, counts neither as still nor as moving. The gap between the limits
    // keeps small changes from deciding: with 200 pixels changed neither answer holds and another
    // second is measured.
    if (changed >= 0 && (still ? changed < 50 : changed > 500)) {
      return true;
    }
  }
  return false;
}

}  // namespace programtest
