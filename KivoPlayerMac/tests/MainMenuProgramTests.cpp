// The main menu of the built program, used as a user uses it on a display of its own: keys pressed in the
// playing window (space, arrows, Up and Down, Control+Shift+S, Control with comma, O and F) and items
// chosen with the mouse in the menu bar's menus, the rebuilt audio-track and subtitle lists included.
// What they did is read where a user (or a support engineer) would see it: the picture, new windows, the
// window's size, saved screenshots, the program's log and the playlist it keeps after quitting.
//
// The menu bar's items are GActions of an action group on the bar widget, which the application does
// not export on the session bus, so the tests click the menus as a hand does: the title in the bar, then
// the row in the menu that opens (menus are popup windows of their own; their rows are found in a
// screenshot of the popup).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/ui/PNGCodec.h"
#include "tests/support/MediaClip.h"

extern char** environ;

using namespace std::chrono_literals;
using programtest::count;
using programtest::loggedNumbers;
using programtest::luma;
using programtest::pressKeys;
using programtest::ProgramSession;
using programtest::quitProgram;
using programtest::videoSettles;
using programtest::waitUntil;

namespace {

std::filesystem::path menuMediaFolder() {
  return programtest::mediaFolder("menu-program-tests");
}

// Moving colour bars with a tone, long enough to be paused, sought and quit while playing.
std::string movingClip(const std::string& name) {
  const auto path = menuMediaFolder() / name;
  return testsupport::makeClip(path, {.picture = "testsrc2=size=320x240", .tones = {440}, .seconds = 90});
}

// A flat blue picture with two audio tracks ("Low" and "High") and an embedded subtitle ("Words") shown
// for the whole of the clip, so its white letters are the only white in the picture.
std::string tracksClip(const std::string& name) {
  const auto path = menuMediaFolder() / name;
  if (!std::filesystem::exists(path)) {
    const auto subtitles = menuMediaFolder() / "words.srt";
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:01:25,000\nSUBTITLE SUBTITLE SUBTITLE\n";
    vxtest::runFFmpeg({"-f",
                       "lavfi",
                       "-i",
                       "color=c=0x336699:size=640x360:rate=25:duration=90",
                       "-f",
                       "lavfi",
                       "-i",
                       "sine=frequency=440:duration=90",
                       "-f",
                       "lavfi",
                       "-i",
                       "sine=frequency=880:duration=90",
                       "-i",
                       subtitles.string(),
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
                       "-c:a",
                       "aac",
                       "-c:s",
                       "srt",
                       "-metadata:s:a:0",
                       "title=Low",
                       "-metadata:s:a:1",
                       "title=High",
                       "-metadata:s:s:0",
                       "title=Words",
                       path.string()});
  }
  return path.string();
}

// tracksClip's picture and subtitle as an MP4 whose subtitle has no title and is shown from the start.
std::string untitledSubtitleClip(const std::string& name) {
  const auto path = menuMediaFolder() / name;
  if (!std::filesystem::exists(path)) {
    vxtest::runFFmpeg({"-i", tracksClip("Untitled Source.mkv"), "-map", "0:v", "-map", "0:s", "-c:v", "copy",
                       "-c:s", "mov_text", "-metadata:s:s:0", "title=", "-disposition:s:0", "default",
                       path.string()});
  }
  return path.string();
}

// Bands of text, top to bottom or left to right: runs of lines holding a darker pixel, split where
// more than `gap` lines hold none.
struct Band {
  int from;
  int to;  // inclusive
  int middle() const { return (from + to) / 2; }
};
std::vector<Band> bands(const std::vector<bool>& inked, int gap) {
  std::vector<Band> found;
  int blank = gap + 1;
  for (int i = 0; i < static_cast<int>(inked.size()); ++i) {
    if (!inked[i]) {
      ++blank;
      continue;
    }
    if (blank > gap || found.empty()) {
      found.push_back(Band{i, i});
    } else {
      found.back().to = i;
    }
    blank = 0;
  }
  return found;
}

// Text is darker than 170 on the menus' light grounds (disabled rows included); the grey of a
// highlighted row and of separators is lighter.
constexpr int kInk = 170;
constexpr int kMargin = 12;

using Geometry = programtest::WindowGeometry;

class MenuDriver {
 public:
  MenuDriver(ProgramSession& session, std::string window) : session_(session), window_(std::move(window)) {}

  // Clicks the title of the bar's menu at the index (0 the application menu) and answers the popup that
  // opens.
  std::optional<std::string> openMenu(std::size_t index) {
    const auto titles = titles_ = barTitles();
    if (index >= titles.size()) {
      ADD_FAILURE() << "the menu bar shows " << titles.size() << " titles";
      return std::nullopt;
    }
    const auto before = popups();
    session_.run(
        {"xdotool", "mousemove", "--window", window_, std::to_string(titles[index]), "11", "click", "1"});
    return newPopup(before);
  }

  // Rests the pointer on the title of the bar's menu at the index while another menu of the bar is open:
  // the bar opens it without a click. Answers the popup that opens. The titles are where they were found
  // before the open menu highlighted its own.
  std::optional<std::string> slideToMenu(std::size_t index) {
    const auto& titles = titles_;
    if (index >= titles.size()) {
      ADD_FAILURE() << "the menu bar shows " << titles.size() << " titles";
      return std::nullopt;
    }
    const auto before = popups();
    session_.run({"xdotool", "mousemove", "--window", window_, std::to_string(titles[index]), "11"});
    return newPopup(before);
  }

  // The darkest pixel of each row of the popup: an enabled row's text is near black, a greyed row's light.
  std::vector<int> rowInk(const std::string& popup) {
    const auto shot = session_.screenshot(popup);
    std::vector<int> darkest;
    for (const Band& row : shot ? rowsOf(popup) : std::vector<Band>{}) {
      int least = 255;
      for (int y = row.from; y <= row.to; ++y) {
        for (int x = kMargin; x < shot->width() - kMargin; ++x) {
          least = std::min(least, luma(shot->pixelAt(x, y)));
        }
      }
      darkest.push_back(least);
    }
    return darkest;
  }

  // Clicks the row at the index of the popup (separators are not rows) and answers the popup that opens
  // from it, if any.
  std::optional<std::string> clickRow(const std::string& popup, std::size_t index) {
    const auto rows = rowsOf(popup);
    const auto where = programtest::windowGeometry(session_, popup);
    if (index >= rows.size() || !where) {
      ADD_FAILURE() << "the menu shows " << rows.size() << " rows";
      return std::nullopt;
    }
    const auto before = popups();
    session_.run({"xdotool", "mousemove", std::to_string(where->x + where->width / 2),
                  std::to_string(where->y + rows[index].middle()), "click", "1"});
    return newPopup(before, 2s);
  }

  // The rows of the popup, and which of them carries a tick: its ink starts further left than the
  // others', where the tick is drawn.
  std::vector<Band> rowsOf(const std::string& popup) {
    const auto shot = session_.screenshot(popup);
    if (!shot) {
      return {};
    }
    // The popup's margin around its rounded card is black on a display without a compositor: only
    // the inside of the card is read.
    std::vector<bool> inked(shot->height(), false);
    for (int y = kMargin; y < shot->height() - kMargin; ++y) {
      for (int x = kMargin; x < shot->width() - kMargin && !inked[y]; ++x) {
        inked[y] = luma(shot->pixelAt(x, y)) < kInk;
      }
    }
    // Keep bands of text height.
    std::vector<Band> rows;
    for (const Band& band : bands(inked, 4)) {
      if (band.to - band.from >= 5 && band.to - band.from <= 24) {
        rows.push_back(band);
      }
    }
    return rows;
  }
  std::optional<std::size_t> tickedRow(const std::string& popup) {
    const auto shot = session_.screenshot(popup);
    const auto rows = rowsOf(popup);
    if (!shot || rows.empty()) {
      return std::nullopt;
    }
    std::vector<int> starts;
    for (const Band& row : rows) {
      int start = shot->width();
      for (int y = row.from; y <= row.to; ++y) {
        for (int x = kMargin; x < start; ++x) {
          if (luma(shot->pixelAt(x, y)) < kInk) {
            start = x;
            break;
          }
        }
      }
      starts.push_back(start);
    }
    const auto first = std::min_element(starts.begin(), starts.end());
    const int latest = *std::max_element(starts.begin(), starts.end());
    if (latest - *first < 6) {
      return std::nullopt;  // no row starts apart from the others: nothing ticked
    }
    return static_cast<std::size_t>(first - starts.begin());
  }

  void closeMenus() {
    for (int i = 0; i < 4; ++i) {
      const std::size_t open = popups().size();
      if (open == 0) {
        return;
      }
      session_.run({"xdotool", "key", "Escape"});
      waitUntil([&] { return popups().size() < open; }, 1s, 100ms);
    }
  }

  std::set<std::string> popups() {
    std::string output;
    session_.run({"xdotool", "search", "--onlyvisible", "--name", "^KivoPlayer$"}, &output);
    std::set<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line != window_) {
        found.insert(line);
      }
    }
    return found;
  }

 private:
  // The middles of the titles in the bar across the top of the window.
  std::vector<int> barTitles() {
    const auto shot = session_.screenshot(window_);
    if (!shot) {
      return {};
    }
    std::vector<bool> inked(shot->width(), false);
    for (int x = 0; x < shot->width(); ++x) {
      for (int y = 3; y < 20 && !inked[x]; ++y) {
        inked[x] = luma(shot->pixelAt(x, y)) < 120;
      }
    }
    std::vector<int> middles;
    for (const Band& band : bands(inked, 7)) {
      middles.push_back(band.middle());
    }
    return middles;
  }

  std::optional<std::string> newPopup(const std::set<std::string>& before,
                                      std::chrono::milliseconds timeout = 10s) {
    std::optional<std::string> opened;
    waitUntil(
        [&] {
          for (const auto& popup : popups()) {
            if (!before.contains(popup)) {
              opened = popup;
              return true;
            }
          }
          return false;
        },
        timeout, 100ms);
    if (opened) {
      // Drawn once mapped: give it a moment to paint its rows.
      std::this_thread::sleep_for(300ms);
    }
    return opened;
  }

  ProgramSession& session_;
  std::string window_;
  std::vector<int> titles_;  // as the last menu opened with a click found them
};

// The white of the subtitle's letters in the band just above the bottom of the window, below the
// control bar.
long subtitleInk(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return -1;
  }
  return programtest::whitePixels(*shot, shot->width() / 5, shot->height() * 88 / 100, shot->width() * 3 / 5,
                                  shot->height() * 10 / 100);
}

// A PNG under the test's home folder whose name starts with the prefix.
std::optional<std::filesystem::path> screenshotFile(const std::string& prefix) {
  const char* home = std::getenv("HOME");
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(home ? home : "/nonexistent", error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 && it->path().extension() == ".png") {
      return it->path();
    }
  }
  return std::nullopt;
}

using programtest::savedPlaylist;

using programtest::kStartTimeout;

// The window of the started program titled `title`, once the clip's subtitle shows on its picture.
std::optional<std::string> windowShowingSubtitle(ProgramSession& session,
                                                 programtest::Process& program,
                                                 const std::string& title) {
  const auto window = session.findWindow("^" + title + "$", kStartTimeout);
  if (!window || !waitUntil([&] { return subtitleInk(session, *window) > 200; }, 20s, 100ms)) {
    ADD_FAILURE() << "no subtitle shown in '" << title << "'\n" << program.output();
    return std::nullopt;
  }
  return window;
}

// Titles in the bar, in order.
enum BarMenu : std::size_t {
  kApplicationMenu = 0,
  kFileMenu = 1,
  kPlaybackMenu = 2,
  kPictureMenu = 3,
  kAudioMenu = 4,
  kSubtitlesMenu = 5
};

// The mean brightness (0-255) of the middle of the window, where the picture is; -1 without a screenshot.
double middleLuma(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return -1;
  }
  const int x0 = shot->width() * 3 / 8;
  const int y0 = shot->height() * 3 / 8;
  long sum = 0;
  long pixels = 0;
  for (int y = y0; y < shot->height() * 5 / 8; ++y) {
    for (int x = x0; x < shot->width() * 5 / 8; ++x) {
      sum += luma(shot->pixelAt(x, y));
      ++pixels;
    }
  }
  return pixels ? static_cast<double>(sum) / pixels : -1;
}

}  // namespace

TEST(ProgramMainMenu, SpaceArrowsAndVolumeKeysActOnThePlayingFile) {
  ProgramSession session;
  auto program = session.start({movingClip("Keys Clip.mp4")});
  const auto window = session.findWindow("^Keys Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(videoSettles(session, *window, /*still=*/false, 20s)) << program.output();

  pressKeys(session, *window, {"space"});
  EXPECT_TRUE(videoSettles(session, *window, /*still=*/true, 15s)) << "paused by space";
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "call Pause") == 1; }, 5s, 100ms))
      << program.output();

  // Quick presses add up: each Right goes 5 s past the last target, Left 5 s back.
  pressKeys(session, *window, {"Right", "Right", "Right", "Left"});
  std::vector<double> seeks;
  EXPECT_TRUE(waitUntil(
      [&] {
        seeks = loggedNumbers(program.output(), "call Seek.<time:");
        return seeks.size() == 4;
      },
      5s, 100ms))
      << program.output();
  ASSERT_EQ(seeks.size(), 4u);
  EXPECT_DOUBLE_EQ(seeks[1] - seeks[0], 5000);
  EXPECT_DOUBLE_EQ(seeks[2] - seeks[1], 5000);
  EXPECT_DOUBLE_EQ(seeks[3] - seeks[2], -5000);
  EXPECT_GE(seeks[0], 5000);

  // Up and Down step the volume by 5 of its 0 to 100 range (the engine takes it as a percentage).
  pressKeys(session, *window, {"Up", "Up", "Down"});
  std::vector<double> volumes;
  EXPECT_TRUE(waitUntil(
      [&] {
        volumes = loggedNumbers(program.output(), "SetVolume =");
        return volumes.size() >= 3;
      },
      5s, 100ms))
      << program.output();
  ASSERT_GE(volumes.size(), 3u);
  const std::vector<double> steps(volumes.end() - 3, volumes.end());
  EXPECT_NEAR(steps[0], 105, 1);
  EXPECT_NEAR(steps[1], 110, 1);
  EXPECT_NEAR(steps[2], 105, 1);

  // Control+Shift+S saves the picture in the screenshot folder, named after the entry.
  pressKeys(session, *window, {"ctrl+shift+s"});
  std::optional<std::filesystem::path> saved;
  EXPECT_TRUE(waitUntil(
      [&] {
        saved = screenshotFile("Keys Clip_");
        return saved.has_value();
      },
      15s, 100ms))
      << program.output();
  if (saved) {
    std::ifstream in(*saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto picture =
        pal::PNGCodec::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(picture) << *saved;
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 240);
    EXPECT_GT(programtest::spreadIn(*picture, 0, 0, 320, 240).distinctColours, 50u);
  }

  pressKeys(session, *window, {"space"});
  EXPECT_TRUE(videoSettles(session, *window, /*still=*/false, 15s)) << "playing again after space";
  quitProgram(session, program);
  // Played on from the last target: the kept position is past it.
  const auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_GE(PlayAttributes::progress(*playlist->allItems()[0]), seeks.back());
}

TEST(ProgramMainMenu, ControlCommaOpensThePreferencesAndControlOTheOpenPanel) {
  ProgramSession session;
  auto program = session.start({movingClip("Windows Clip.mp4")});
  const auto window = session.findWindow("^Windows Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  EXPECT_FALSE(session.findWindow("^General$", 500ms));

  pressKeys(session, *window, {"ctrl+comma"});
  const auto preferences = session.findWindow("^General$", 30s);
  ASSERT_TRUE(preferences) << "no preferences window\n" << program.output();
  // The window shows its first page: check boxes and texts on the light ground.
  const auto shot = session.screenshot(*preferences);
  ASSERT_TRUE(shot);
  EXPECT_GT(programtest::spreadIn(*shot, 0, 0, shot->width(), shot->height()).lumaRange, 100);

  pressKeys(session, *window, {"ctrl+o"});
  EXPECT_TRUE(session.findWindow("^Open$", 30s)) << "no open panel\n" << program.output();
  session.run({"xdotool", "key", "Escape"});
  quitProgram(session, program);
}

TEST(ProgramMainMenu, ControlFTakesTheWindowToFullScreenAndBackAndEscapeLeavesIt) {
  ProgramSession session;
  // Full screen is the window manager's to grant: a small one runs on this display.
  ASSERT_TRUE(session.startWindowManager());

  auto program = session.start({movingClip("Full Clip.mp4")});
  const auto window = session.findWindow("^Full Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window}), 0);
  const auto before = session.windowSize(*window);
  ASSERT_TRUE(before);
  EXPECT_LT(before->first, 1600);

  ASSERT_EQ(session.run({"xdotool", "key", "ctrl+f"}), 0);
  EXPECT_TRUE(
      waitUntil([&] { return session.windowSize(*window) == std::make_pair(1600, 1000); }, 10s, 100ms))
      << "not full screen";
  ASSERT_EQ(session.run({"xdotool", "key", "ctrl+f"}), 0);
  EXPECT_TRUE(waitUntil([&] { return session.windowSize(*window) == before; }, 10s, 100ms))
      << "still full screen";

  // Escape leaves full screen as well, and outside it changes nothing.
  ASSERT_EQ(session.run({"xdotool", "key", "ctrl+f"}), 0);
  ASSERT_TRUE(
      waitUntil([&] { return session.windowSize(*window) == std::make_pair(1600, 1000); }, 10s, 100ms))
      << "not full screen";
  ASSERT_EQ(session.run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(waitUntil([&] { return session.windowSize(*window) == before; }, 10s, 100ms))
      << "Escape left the window in full screen";
  ASSERT_EQ(session.run({"xdotool", "key", "Escape"}), 0);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(session.windowSize(*window), before) << "Escape outside full screen changed the window";
  quitProgram(session, program);
}

TEST(ProgramMainMenu, ChoosingTheOtherAudioTrackInTheMenuBarSwitchesTheEnginesTrack) {
  ProgramSession session;
  auto program = session.start({tracksClip("Tracks Clip.mkv")});
  const auto window = windowShowingSubtitle(session, program, "Tracks Clip");
  ASSERT_TRUE(window);
  MenuDriver menus(session, *window);

  // Audio > Audio Track: the list the engine reports, its first track in use.
  auto audio = menus.openMenu(kAudioMenu);
  ASSERT_TRUE(audio) << program.output();
  auto tracks = menus.clickRow(*audio, 0);
  ASSERT_TRUE(tracks) << "no audio-track list";
  ASSERT_EQ(menus.rowsOf(*tracks).size(), 2u);
  EXPECT_EQ(menus.tickedRow(*tracks), std::optional<std::size_t>(0));
  EXPECT_FALSE(menus.clickRow(*tracks, 1));
  EXPECT_TRUE(menus.popups().empty()) << "the menus close once a track is chosen";

  // Opened again, the list is rebuilt from the engine's current track.
  std::optional<std::size_t> ticked;
  EXPECT_TRUE(waitUntil(
      [&] {
        menus.closeMenus();
        audio = menus.openMenu(kAudioMenu);
        tracks = audio ? menus.clickRow(*audio, 0) : std::nullopt;
        ticked = tracks ? menus.tickedRow(*tracks) : std::nullopt;
        return ticked == std::optional<std::size_t>(1);
      },
      10s, 100ms));
  menus.closeMenus();

  quitProgram(session, program);
  // The entry keeps the chosen track for the next time it plays.
  const auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_EQ(PlayAttributes::selectedAudioTrackIndex(*playlist->allItems()[0]), 1);
}

TEST(ProgramMainMenu, ChoosingNoSubtitleAndThenTheEmbeddedOneInTheMenuBarHidesAndShowsIt) {
  ProgramSession session;
  auto program = session.start({tracksClip("Subtitle Clip.mkv")});
  const auto window = windowShowingSubtitle(session, program, "Subtitle Clip");
  ASSERT_TRUE(window);
  MenuDriver menus(session, *window);

  // Subtitles > Subtitle: the embedded subtitle (ticked), then "No subtitle".
  auto subtitles = menus.openMenu(kSubtitlesMenu);
  ASSERT_TRUE(subtitles) << program.output();
  // Load, list, the delay display and its three commands.
  EXPECT_EQ(menus.rowsOf(*subtitles).size(), 6u);
  auto list = menus.clickRow(*subtitles, 1);
  ASSERT_TRUE(list) << "no subtitle list";
  ASSERT_EQ(menus.rowsOf(*list).size(), 2u);
  EXPECT_EQ(menus.tickedRow(*list), std::optional<std::size_t>(0));
  menus.clickRow(*list, 1);
  EXPECT_TRUE(waitUntil([&] { return subtitleInk(session, *window) < 20; }, 10s, 100ms)) << "still shown";

  subtitles = menus.openMenu(kSubtitlesMenu);
  ASSERT_TRUE(subtitles);
  list = menus.clickRow(*subtitles, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(menus.tickedRow(*list), std::optional<std::size_t>(1));
  menus.clickRow(*list, 0);
  EXPECT_TRUE(waitUntil([&] { return subtitleInk(session, *window) > 200; }, 10s, 100ms))
      << "not shown again";
  quitProgram(session, program);
}

TEST(ProgramMainMenu, WithNothingLoadedThePlayerKeysAndDisabledItemsDoNothing) {
  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  // The welcome window is named as the popups are: tell them apart by size.
  MenuDriver menus(session, *window);
  pressKeys(session, *window, {"space", "Right", "alt+Right", "Up", "ctrl+shift+s", "bracketright"});
  // Playback > Play is disabled: a click on it closes nothing and plays nothing.
  const auto playback = menus.openMenu(kPlaybackMenu);
  ASSERT_TRUE(playback) << program.output();
  const auto rows = menus.rowsOf(*playback);
  ASSERT_GE(rows.size(), 10u);
  menus.clickRow(*playback, 0);
  EXPECT_TRUE(menus.popups().contains(*playback)) << "a disabled row closed its menu";
  menus.closeMenus();
  std::this_thread::sleep_for(1s);
  const std::string log = program.output();
  for (const char* call :
       {"call Play", "call Pause", "call Seek", "SetVolume", "call Capture", "SetSpeedRate"}) {
    EXPECT_EQ(count(log, call), 0u) << call << "\n" << log;
  }
  quitProgram(session, program);
}

// While a file plays, Playback's Pause and Stop are enabled however the menu is reached: from the window in
// use, slid to from another menu of the bar (each menu's keyboard grab takes the window's activity for a
// moment), or with another window of the program in front (Media Information), where a click in the
// bar came before the desktop said which window was in use: the rows asked for a controller of the window
// in the background, found none, and greyed out.
TEST(ProgramMainMenu, PauseAndStopAreEnabledWhilePlayingHoweverThePlaybackMenuIsReached) {
  ProgramSession session;
  auto program = session.start({movingClip("Stop Clip.mp4")});
  const auto window = session.findWindow("^Stop Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") == 1; }, 30s, 100ms))
      << program.output();
  MenuDriver menus(session, *window);
  // Pause, Stop, Forward 5 Seconds: the first two as dark as the third, which the menu itself validates.
  auto expectEnabled = [&](const std::optional<std::string>& playback, const char* how) {
    ASSERT_TRUE(playback) << how << "\n" << program.output();
    const auto ink = menus.rowInk(*playback);
    ASSERT_GE(ink.size(), 3u) << how;
    EXPECT_LT(ink[2], 80) << how;
    EXPECT_LT(ink[0], ink[2] + 40) << how << ": Pause greyed";
    EXPECT_LT(ink[1], ink[2] + 40) << how << ": Stop greyed";
  };
  // The window in use, as a user's is: the pointer over its picture gives it the keyboard.
  session.run({"xdotool", "mousemove", "--window", *window, "300", "200"});
  expectEnabled(menus.openMenu(kPlaybackMenu), "opened with a click");
  menus.closeMenus();
  for (const BarMenu from : {kFileMenu, kPictureMenu}) {
    ASSERT_TRUE(menus.openMenu(from)) << program.output();
    expectEnabled(menus.slideToMenu(kPlaybackMenu), "slid to from another menu");
    menus.closeMenus();
  }

  pressKeys(session, *window, {"ctrl+i"});
  ASSERT_TRUE(session.findWindow("^Media Information$", 15s)) << program.output();
  expectEnabled(menus.openMenu(kPlaybackMenu), "with Media Information in front");
  menus.closeMenus();
  quitProgram(session, program);
}

// Picture > Brightness Up brightens what the user sees, also while paused: the picture stands still and
// the pixels of its middle (a flat colour) are compared before and after.
TEST(ProgramMainMenu, BrightnessUpInThePictureMenuBrightensTheShownPictureWhilePaused) {
  ProgramSession session;
  auto program = session.start({tracksClip("Colour Clip.mkv")});
  const auto window = windowShowingSubtitle(session, program, "Colour Clip");
  ASSERT_TRUE(window);
  pressKeys(session, *window, {"space"});
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Pause") == 1; }, 5s, 100ms))
      << program.output();
  // The flat picture and its still frame: two readings a moment apart agree.
  double before = -1;
  ASSERT_TRUE(waitUntil(
      [&] {
        const double first = middleLuma(session, *window);
        before = middleLuma(session, *window);
        return first > 20 && std::abs(first - before) < 1;
      },
      10s, 300ms));

  MenuDriver menus(session, *window);
  const auto picture = menus.openMenu(kPictureMenu);
  ASSERT_TRUE(picture) << program.output();
  menus.clickRow(*picture, 3);  // Brightness Up: +20 of -100..100
  double after = before;
  EXPECT_TRUE(waitUntil(
      [&] {
        after = middleLuma(session, *window);
        return after > before + 20;
      },
      10s, 200ms))
      << "before " << before << ", after " << after << "\n"
      << program.output();
  quitProgram(session, program);
}

// Mute is the user's until the user takes it back: stopping and opening the entry again keeps it, so the
// next press of the mute key unmutes.
TEST(ProgramMainMenu, MuteStaysThroughStopAndOpeningTheEntryAgain) {
  ProgramSession session;
  const std::string clip = movingClip("Mute Clip.mp4");
  auto program = session.start({clip});
  const auto window = session.findWindow("^Mute Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") == 1; }, 30s, 100ms))
      << program.output();
  pressKeys(session, *window, {"ctrl+shift+m"});
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "<mute: 1>") == 1; }, 5s, 100ms))
      << program.output();

  pressKeys(session, *window, {"ctrl+period"});
  ASSERT_TRUE(session.findWindow("^KivoPlayer$", 15s)) << "not stopped\n" << program.output();
  // Opened again as from the file manager: the running program takes the file.
  auto second = session.start({clip});
  EXPECT_TRUE(second.wait(30s).exited);
  ASSERT_TRUE(session.findWindow("^Mute Clip$", 30s)) << program.output();
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") == 2; }, 30s, 100ms))
      << program.output();
  pressKeys(session, *window, {"ctrl+shift+m"});
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "<mute: 0>") == 1; }, 5s, 100ms))
      << "the mute key did not unmute: the program had lost the mute\n"
      << program.output();
  EXPECT_EQ(count(program.output(), "<mute: 1>"), 1u);
  quitProgram(session, program);
}

// An embedded subtitle nobody titled is listed by number, and, shown from the start, it is the ticked row.
TEST(ProgramMainMenu, AnUntitledEmbeddedSubtitleShownFromTheStartIsListedByNumberAndTicked) {
  ProgramSession session;
  auto program = session.start({untitledSubtitleClip("Untitled Subtitle Clip.mp4")});
  const auto window = windowShowingSubtitle(session, program, "Untitled Subtitle Clip");
  ASSERT_TRUE(window);
  MenuDriver menus(session, *window);
  std::optional<std::string> list;
  std::optional<std::size_t> ticked;
  // The list follows the player once the embedded subtitles are known.
  EXPECT_TRUE(waitUntil(
      [&] {
        menus.closeMenus();
        auto subtitles = menus.openMenu(kSubtitlesMenu);
        list = subtitles ? menus.clickRow(*subtitles, 1) : std::nullopt;
        ticked = list ? menus.tickedRow(*list) : std::nullopt;
        return list && menus.rowsOf(*list).size() == 2 && ticked == std::optional<std::size_t>(0);
      },
      15s, 100ms))
      << "rows " << (list ? menus.rowsOf(*list).size() : 0) << ", ticked "
      << (ticked ? std::to_string(*ticked) : "none");
  menus.closeMenus();
  quitProgram(session, program);
}
