#pragma once
// What the program's tests need to drive the real executable as a user would: a virtual display and a
// session bus of their own (so tests run in parallel without meeting each other's windows or instances),
// starting the program with files, finding its window, taking screenshots of it, and quitting it.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "pal/ui/Image.h"

namespace programtest {

// Asks the condition every `interval` until it holds or the timeout has passed; answers it once more at the
// end. The program runs on its own, so its state can only be polled.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

struct Exit {
  bool exited = false;  // false: still running at the deadline, or killed by a signal
  int status = -1;      // the exit status when exited
  int signal = 0;       // the signal that ended it, if any
};

class Process {
 public:
  Process(pid_t pid, std::filesystem::path output) : pid_(pid), output_(std::move(output)) {}
  pid_t pid() const { return pid_; }
  bool isRunning();
  // Waits up to the timeout for the process to end.
  Exit wait(std::chrono::milliseconds timeout);
  // What it wrote on standard output and standard error.
  std::string output() const;
  void kill(int signal);

 private:
  pid_t pid_;
  std::filesystem::path output_;
  std::optional<Exit> ended_;
};

class ProgramSession {
 public:
  // scale: the desktop's scale factor (GDK_SCALE); the screen grows with it, so windows keep their room.
  explicit ProgramSession(int scale = 1);
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  const std::string& display() const { return display_; }
  // The address of this session's bus, for services a test offers the program there.
  const std::string& busAddress() const { return busAddress_; }
  // Starts the program with the arguments, on this session's display and bus (display false: with no
  // display at all), with the extra environment entries ("NAME=value") on top.
  Process start(const std::vector<std::string>& arguments,
                bool withDisplay = true,
                const std::vector<std::string>& extraEnvironment = {});
  // The first window whose title matches the regular expression, waiting up to the timeout.
  std::optional<std::string> findWindow(const std::string& titlePattern,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(60));
  std::optional<std::string> windowTitle(const std::string& window);
  // Width and height of the window.
  std::optional<std::pair<int, int>> windowSize(const std::string& window);
  pal::Ref<pal::Image> screenshot(const std::string& window);
  // The program's quit command over the session bus.
  bool sendQuit();
  // Starts a command with this session's display and bus and leaves it running (another program's window).
  Process startCommand(const std::vector<std::string>& command);
  // Runs a command with this session's display and bus; answers its exit status and output.
  int run(const std::vector<std::string>& command, std::string* output = nullptr);

  // Whether the display's pointer shows no pixel now (a hidden cursor); empty when the display cannot be
  // read.
  std::optional<bool> pointerIsBlank();
  // A small window manager (openbox) on this display, so that full screen and window placement are granted
  // as on a desktop; it runs until the session ends. Answers whether it came up.
  bool startWindowManager();

  // Files the program keeps under the test's home folder.
  static std::optional<std::filesystem::path> findFile(const std::string& name);

 private:
  std::vector<std::string> environment(bool withDisplay) const;

  int scale_ = 1;
  pid_t xvfb_ = -1;
  pid_t bus_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
  std::string busAddress_;
  std::filesystem::path scratch_;
};

// Where a window stands on the display and how large it is.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int bottom() const { return y + height; }
};
std::optional<WindowGeometry> windowGeometry(ProgramSession& session, const std::string& window);

// The playlist the program saved under the test's home folder, read as the next start reads it; null when
// there is none.
pal::Ref<ZNPPlaylist> savedPlaylist();

// How long a started program may take to show its window on a busy machine.
inline constexpr std::chrono::seconds kStartTimeout{60};

// A folder of its own for the test media of one test file and process (<temp>/<prefix>-<pid>), made when
// missing.
std::filesystem::path mediaFolder(const std::string& prefix);

// The visible windows of a process.
std::vector<std::string> windowsOf(ProgramSession& session, pid_t pid);

// How many pixels of the rectangle are near white.
long whitePixels(const pal::Image& image, int x, int y, int width, int height);

// The rectangle of the image (clipped to it) as an image of its own.
pal::Ref<pal::Image> cropped(const pal::Image& image, int x, int y, int width, int height);

// Runs of flat grey (the thumbnails of grey clips on the playlist page) along a row of a screenshot:
// [first, last] pixel columns, each 80 to 200 pixels long.
struct Run {
  int first = 0;
  int last = 0;
};
std::vector<Run> greyRuns(const pal::Image& shot, int y);

// Where the playlist grid shows two grey thumbnails side by side: the row through them, the middle of the
// gap between the two cells (the cells are as far from their thumbnails on both sides) and the two
// thumbnails' columns along that row.
struct GridGap {
  int x = 0;
  int y = 0;
  Run left;
  Run right;
};
std::optional<GridGap> gapBetweenTwoCells(ProgramSession& session, const std::string& window);

// How many distinct colours, and how far apart the darkest and brightest pixels are, in a rectangle.
struct PixelSpread {
  std::size_t distinctColours = 0;
  int lumaRange = 0;
};
PixelSpread spreadIn(const pal::Image& image, int x, int y, int width, int height);

// Presses the keys (xdotool names) in the window, with the pointer resting over its video (the X server's
// focus follows the pointer when no window manager runs).
void pressKeys(ProgramSession& session, const std::string& window, const std::vector<std::string>& keys);
// Sends the quit command and expects the program to end by itself with status 0.
void quitProgram(ProgramSession& session, Process& program);

// How often `what` stands in the text.
std::size_t count(const std::string& text, const std::string& what);
// The numbers the program logged right after the text, in order ("call Seek.<time: " gives the seek targets).
std::vector<double> loggedNumbers(const std::string& log, const std::string& before);
// A pixel's brightness (0-255) from its red, green and blue.
int luma(const std::array<std::uint8_t, 4>& pixel);

// How many pixels of the window's middle quarter differ by more than 32 in a channel between two
// screenshots taken `interval` apart; -1 when a screenshot fails.
long middleChangeOver(ProgramSession& session, const std::string& window, std::chrono::milliseconds interval);
// Takes screenshots of the window until two in a row, 700 ms apart, are the same (the screen has settled)
// or the timeout has passed; answers the last one.
pal::Ref<pal::Image> settledScreenshot(ProgramSession& session,
                                       const std::string& window,
                                       std::chrono::milliseconds timeout);
// Reads the window's geometry until two reads 200 ms apart agree (a window manager has placed it).
std::optional<WindowGeometry> settledGeometry(ProgramSession& session,
                                              const std::string& window,
                                              std::chrono::milliseconds timeout);

// Waits until the video stands still (still: true) or moves (still: false) over a second.
bool videoSettles(ProgramSession& session,
                  const std::string& window,
                  bool still,
                  std::chrono::seconds timeout);

}  // namespace programtest
