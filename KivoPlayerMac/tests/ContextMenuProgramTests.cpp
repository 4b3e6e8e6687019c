// The player's right-click menu of the built program, read from what the desktop draws: the rows are the
// program's own (an icon beside the title, the row under the pointer highlighted), the rows that stand
// for the current choice show their tick, the tick moves to a new choice, rows that cannot be chosen are
// greyed, submenus open beside their row, and the file-information window it opens carries its title.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::count;
using programtest::luma;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

using programtest::kStartTimeout;

std::string greyMenuClip(const std::string& name) {
  const auto folder = programtest::mediaFolder("context-menu-tests");
  const auto path = folder / name;
  return testsupport::makeClip(
      path, {.picture = "color=c=gray:size=640x360", .tones = {440}, .seconds = 300, .fast = true});
}

// greyMenuClip's picture as an MP4 with one embedded subtitle, untitled and shown from the start.
std::string untitledSubtitleMenuClip(const std::string& name) {
  const auto folder = programtest::mediaFolder("context-menu-tests");
  const auto path = folder / name;
  if (!fs::exists(path)) {
    const auto subtitles = folder / "untitled.srt";
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:04:00,000\nWords\n";
    vxtest::runFFmpeg({"-i", greyMenuClip("Untitled Source.mp4"), "-i", subtitles.string(), "-map", "0:v",
                       "-map", "1:s", "-c:v", "copy", "-c:s", "mov_text", "-disposition:s:0", "default",
                       path.string()});
  }
  return path.string();
}

using Geometry = programtest::WindowGeometry;

std::set<std::string> shownWindows(ProgramSession& session) {
  std::string output;
  session.run({"xdotool", "search", "--onlyvisible", "--name", "."}, &output);
  std::set<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) {
      found.insert(line);
    }
  }
  return found;
}

// A window that was not shown before, once one appears.
std::optional<std::string> newMenuWindow(ProgramSession& session, const std::set<std::string>& before) {
  std::optional<std::string> opened;
  waitUntil(
      [&] {
        for (const auto& each : shownWindows(session)) {
          if (!before.contains(each)) {
            opened = each;
            return true;
          }
        }
        return false;
      },
      10s, 100ms);
  return opened;
}

// One row of a menu popup as drawn: where its middle is, where its first and last ink are (an icon stands
// left of the text, a tick or a submenu arrow at the right edge), its darkest pixel (greyed text is
// lighter) and the width of the popup.
struct MenuRow {
  int middle = 0;
  int firstInk = 0;
  int lastInk = 0;
  int darkest = 255;
  int width = 0;
};

// The rows of a popup, top to bottom: dark text on the menu's light card.
std::vector<MenuRow> contextMenuRows(const pal::Image& shot) {
  constexpr int kMargin = 8;
  constexpr int kInk = 180;
  std::vector<MenuRow> rows;
  auto finish = [&](int from, int to) {
    if (to - from < 5 || to - from > 24) {
      return;
    }
    MenuRow row{(from + to) / 2, shot.width(), 0, 255, shot.width()};
    for (int y = from; y <= to; ++y) {
      for (int x = kMargin; x < shot.width() - kMargin; ++x) {
        const int l = luma(shot.pixelAt(x, y));
        row.darkest = std::min(row.darkest, l);
        if (l < kInk) {
          row.firstInk = std::min(row.firstInk, x);
          row.lastInk = std::max(row.lastInk, x);
        }
      }
    }
    rows.push_back(row);
  };
  int from = -1;
  int blank = 0;
  for (int y = kMargin; y < shot.height() - kMargin; ++y) {
    bool inked = false;
    for (int x = kMargin; x < shot.width() - kMargin && !inked; ++x) {
      inked = luma(shot.pixelAt(x, y)) < kInk;
    }
    if (inked) {
      if (from < 0) {
        from = y;
      }
      blank = 0;
    } else if (from >= 0 && ++blank > 4) {
      finish(from, y - blank);
      from = -1;
    }
  }
  return rows;
}

// The rows with ink at the popup's right edge, where a row draws its tick (or its submenu arrow); only
// the longest titles reach it.
std::vector<std::size_t> markedRows(const std::vector<MenuRow>& rows) {
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].lastInk > rows[i].width - 45) {
      marked.push_back(i);
    }
  }
  return marked;
}

// The ticked rows among the three play modes at the top of Playback (their titles are short).
std::vector<std::size_t> playModeTicks(const std::vector<MenuRow>& rows) {
  std::vector<std::size_t> ticked;
  for (const std::size_t row : markedRows(rows)) {
    if (row < 3) {
      ticked.push_back(row);
    }
  }
  return ticked;
}

// The program with a clip playing and its right-click menu at hand.
class ContextMenuProgram : public ::testing::Test {
 protected:
  void start(const std::string& clip, const std::string& title) { startWith(greyMenuClip(clip), title); }
  void startWith(const std::string& media, const std::string& title) {
    program_.emplace(session_.start({media}));
    window_ = session_.findWindow("^" + title + "$", kStartTimeout);
    ASSERT_TRUE(window_) << program_->output();
    ASSERT_TRUE(waitUntil([&] { return count(program_->output(), "call Play") > 0; }, 30s, 100ms))
        << program_->output();
    frame_ = *programtest::windowGeometry(session_, *window_);
  }

  void TearDown() override {
    if (program_ && program_->isRunning()) {
      session_.sendQuit();
      if (!program_->wait(30s).exited) {
        program_->kill(SIGKILL);
      }
    }
  }

  int pointAt(int screenX, int screenY, bool click, int button = 1) {
    std::vector<std::string> command{"xdotool", "mousemove", std::to_string(screenX),
                                     std::to_string(screenY)};
    if (click) {
      command.insert(command.end(), {"click", std::to_string(button)});
    }
    return session_.run(command);
  }

  // Right-clicks the video and answers the menu's popup window.
  std::optional<std::string> openMenu() {
    const auto before = shownWindows(session_);
    if (pointAt(frame_.x + 300, frame_.y + 80, true, 3) != 0) {
      return std::nullopt;
    }
    return newMenuWindow(session_, before);
  }

  // Rests the pointer on the row of the popup (the submenu it holds opens beside it) and answers the
  // submenu's popup window.
  std::optional<std::string> openSubmenu(const std::string& popup, const MenuRow& row) {
    const auto before = shownWindows(session_);
    const auto where = programtest::windowGeometry(session_, popup);
    if (!where || pointAt(where->x + where->width / 2, where->y + row.middle, false) != 0) {
      return std::nullopt;
    }
    return newMenuWindow(session_, before);
  }

  // The rows of the popup once it has drawn them.
  std::vector<MenuRow> rowsOf(const std::string& popup, std::size_t atLeast) {
    std::vector<MenuRow> rows;
    waitUntil(
        [&] {
          const auto shot = session_.screenshot(popup);
          rows = shot ? contextMenuRows(*shot) : std::vector<MenuRow>{};
          return rows.size() >= atLeast;
        },
        5s, 100ms);
    return rows;
  }

  int choose(const std::string& popup, const MenuRow& row) {
    const auto where = programtest::windowGeometry(session_, popup);
    return where ? pointAt(where->x + where->width / 2, where->y + row.middle, true) : -1;
  }

  bool closed(const std::string& popup) {
    return waitUntil([&] { return !shownWindows(session_).contains(popup); }, 5s, 100ms);
  }

  ProgramSession session_;
  std::optional<programtest::Process> program_;
  std::optional<std::string> window_;
  Geometry frame_;
};

// Top level: Open, full screen, pin, Playback, Picture, Audio, Subtitles, Media Information.
constexpr std::size_t kTopRows = 8;
constexpr std::size_t kPlaybackRow = 3;
constexpr std::size_t kSubtitlesRow = 6;
constexpr std::size_t kMediaInfoRow = 7;
// Playback: three play modes, the speed, Faster, Slower, Normal, Screenshot, the screenshot folder.
constexpr std::size_t kPlaybackRows = 9;
constexpr std::size_t kSpeedLabelRow = 3;
constexpr std::size_t kFasterRow = 4;

}  // namespace

// The current play mode is ticked; choosing another moves the tick there. The speed row, which only
// shows the rate, is greyed, and follows a speed chosen in the same menu.
TEST_F(ContextMenuProgram, PlayModeTickMovesAndTheSpeedRowIsGreyedAndFollowsTheRate) {
  ASSERT_NO_FATAL_FAILURE(start("Tick Clip.mp4", "Tick Clip"));

  auto openPlayback = [&](std::string& top, std::string& playback, std::vector<MenuRow>& rows) {
    const auto menu = openMenu();
    ASSERT_TRUE(menu) << "no menu opened\n" << program_->output();
    top = *menu;
    const auto topRows = rowsOf(top, kTopRows);
    ASSERT_EQ(topRows.size(), kTopRows);
    // The four submenus' arrows (a title as long as Media Information reaches that far too).
    const auto marked = markedRows(topRows);
    for (const std::size_t row : {3, 4, 5, 6}) {
      EXPECT_NE(std::find(marked.begin(), marked.end(), row), marked.end()) << "no arrow on row " << row;
    }
    EXPECT_EQ(std::find(marked.begin(), marked.end(), 0u), marked.end()) << "Open File has no arrow";
    const auto submenu = openSubmenu(top, topRows[kPlaybackRow]);
    ASSERT_TRUE(submenu) << "Playback opened no submenu";
    playback = *submenu;
    rows = rowsOf(playback, kPlaybackRows);
    ASSERT_EQ(rows.size(), kPlaybackRows) << "the submenu shows all its rows";
    EXPECT_GE(programtest::windowGeometry(session_, playback)->height, rows.back().middle + 10);
  };

  std::string top;
  std::string playback;
  std::vector<MenuRow> rows;
  ASSERT_NO_FATAL_FAILURE(openPlayback(top, playback, rows));
  const auto ticked = playModeTicks(rows);
  ASSERT_EQ(ticked.size(), 1u) << "one play mode is ticked";
  // Greyed: the label's darkest ink is well lighter than the text of the rows around it.
  EXPECT_GT(rows[kSpeedLabelRow].darkest, rows[kFasterRow].darkest + 40);
  EXPECT_GT(rows[kSpeedLabelRow].darkest, rows[0].darkest + 40);
  const auto labelBefore = session_.screenshot(playback);
  ASSERT_TRUE(labelBefore);

  // Another mode: the menu closes, and the next time the tick stands on it alone.
  const std::size_t other = (ticked[0] + 1) % 3;
  ASSERT_EQ(choose(playback, rows[other]), 0);
  EXPECT_TRUE(closed(top));
  ASSERT_NO_FATAL_FAILURE(openPlayback(top, playback, rows));
  EXPECT_EQ(playModeTicks(rows), std::vector<std::size_t>{other});

  // Faster: the engine plays at 1.1, and the speed row reads differently afterwards.
  const std::size_t before = count(program_->output(), "SetSpeedRate = 1.10");
  ASSERT_EQ(choose(playback, rows[kFasterRow]), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program_->output(), "SetSpeedRate = 1.10") > before; }, 5s, 100ms))
      << program_->output();
  EXPECT_TRUE(closed(top));
  ASSERT_NO_FATAL_FAILURE(openPlayback(top, playback, rows));
  const auto labelAfter = session_.screenshot(playback);
  ASSERT_TRUE(labelAfter);
  long changed = 0;
  const int y0 = rows[kSpeedLabelRow].middle - 6;
  for (int y = y0; y < y0 + 12; ++y) {
    for (int x = 0; x < std::min(labelBefore->width(), labelAfter->width()); ++x) {
      changed += std::abs(luma(labelBefore->pixelAt(x, y)) - luma(labelAfter->pixelAt(x, y))) > 60 ? 1 : 0;
    }
  }
  EXPECT_GT(changed, 5) << "the speed row shows the new rate";
  EXPECT_EQ(playModeTicks(rows), std::vector<std::size_t>{other}) << "the play mode stays";
  ASSERT_EQ(session_.run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(closed(top));
}

// A clip without subtitles: Subtitles opens with its track row greyed (nothing to switch to) and the
// loading row available. Media Information opens the file-information window under its title.
TEST_F(ContextMenuProgram, SubtitleRowWithoutSubtitlesIsGreyedAndMediaInformationHasItsTitle) {
  ASSERT_NO_FATAL_FAILURE(start("Info Clip.mp4", "Info Clip"));
  auto top = openMenu();
  ASSERT_TRUE(top) << program_->output();
  const auto topRows = rowsOf(*top, kTopRows);
  ASSERT_EQ(topRows.size(), kTopRows);
  const auto subtitles = openSubmenu(*top, topRows[kSubtitlesRow]);
  ASSERT_TRUE(subtitles) << "Subtitles opened no submenu";
  const auto rows = rowsOf(*subtitles, 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GT(rows[0].darkest, rows[1].darkest + 40) << "Subtitle Track greyed, Load Subtitle File not";

  ASSERT_EQ(choose(*top, topRows[kMediaInfoRow]), 0);
  EXPECT_TRUE(closed(*top));
  const auto info = session_.findWindow("^Media Information$", 10s);
  ASSERT_TRUE(info) << "the file-information window has its title";
  std::string name;
  ASSERT_EQ(session_.run({"xprop", "-id", *info, "_NET_WM_NAME"}, &name), 0);
  EXPECT_NE(name.find("\"Media Information\""), std::string::npos) << name;
}

// The rows are the program's own: each row's icon stands left of its title, the row under the pointer
// turns blue, and a click outside the menu closes it.
TEST_F(ContextMenuProgram, RowsShowTheirIconsTheRowUnderThePointerTurnsBlueAndAClickOutsideCloses) {
  ASSERT_NO_FATAL_FAILURE(start("Icon Clip.mp4", "Icon Clip"));
  const auto top = openMenu();
  ASSERT_TRUE(top) << program_->output();
  const auto rows = rowsOf(*top, kTopRows);
  ASSERT_EQ(rows.size(), kTopRows);
  // Picture, Audio and Subtitles take the effects panel's light icons, which are no ink here: their first
  // ink is their title's, where every title begins.
  const int titles = rows[4].firstInk;
  for (const std::size_t row : {0, 1, 2, 3, 7}) {
    EXPECT_LT(rows[row].firstInk, titles - 20) << "row " << row << " shows its icon left of its title";
  }
  const auto shot = session_.screenshot(*top);
  ASSERT_TRUE(shot);
  for (const std::size_t row : {4, 5, 6}) {
    int shaded = 0;
    for (int y = rows[row].middle - 8; y <= rows[row].middle + 8; ++y) {
      for (int x = titles - 32; x < titles - 8; ++x) {
        shaded += luma(shot->pixelAt(x, y)) < 240 ? 1 : 0;
      }
    }
    EXPECT_GT(shaded, 10) << "row " << row << " shows its icon";
  }

  // The pointer on Open File: its row is the highlight blue across the popup.
  const auto where = programtest::windowGeometry(session_, *top);
  ASSERT_TRUE(where);
  ASSERT_EQ(pointAt(where->x + where->width / 2, where->y + rows[0].middle, false), 0);
  const auto blueAcross = [&](int y) {
    const auto picture = session_.screenshot(*top);
    int blue = 0;
    for (int x = 0; picture && x < picture->width(); ++x) {
      const auto p = picture->pixelAt(x, y);
      blue += (p[0] < 60 && p[1] > 110 && p[1] < 190 && p[2] > 200) ? 1 : 0;
    }
    return picture && blue > picture->width() * 3 / 4;
  };
  EXPECT_TRUE(waitUntil([&] { return blueAcross(rows[0].middle - 12); }, 5s, 100ms))
      << "Open File highlighted";
  EXPECT_FALSE(blueAcross(rows[2].middle - 12)) << "only the row under the pointer";

  // A click on the video, outside the menu, closes it.
  ASSERT_EQ(pointAt(frame_.x + 60, frame_.y + frame_.height - 200, true), 0);
  EXPECT_TRUE(closed(*top));
}

// An embedded subtitle nobody titled is listed by number ("(内嵌)字幕 1"), not as an empty row that only
// carries the tick.
TEST_F(ContextMenuProgram, AnUntitledEmbeddedSubtitleIsListedByNumber) {
  ASSERT_NO_FATAL_FAILURE(startWith(untitledSubtitleMenuClip("Untitled Clip.mp4"), "Untitled Clip"));
  std::vector<MenuRow> list;
  std::optional<std::string> listWindow;
  // Asked again until the embedded subtitles are known and the track row opens its list.
  EXPECT_TRUE(waitUntil(
      [&] {
        session_.run({"xdotool", "key", "Escape"});
        const auto top = openMenu();
        const auto topRows = top ? rowsOf(*top, kTopRows) : std::vector<MenuRow>{};
        const auto subtitles =
            topRows.size() == kTopRows ? openSubmenu(*top, topRows[kSubtitlesRow]) : std::nullopt;
        const auto rows = subtitles ? rowsOf(*subtitles, 2) : std::vector<MenuRow>{};
        const auto tracks = rows.size() == 2 ? openSubmenu(*subtitles, rows[0]) : std::nullopt;
        list = tracks ? rowsOf(*tracks, 2) : std::vector<MenuRow>{};
        listWindow = tracks;
        return list.size() == 2;
      },
      30s, 500ms))
      << program_->output();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(markedRows(list), std::vector<std::size_t>{0});
  // Left of the tick at the right edge, its title is as wide as a title of eight characters, not empty.
  const auto shot = session_.screenshot(*listWindow);
  ASSERT_TRUE(shot);
  int first = shot->width();
  int last = 0;
  for (int y = list[0].middle - 6; y <= list[0].middle + 6; ++y) {
    for (int x = 8; x < list[0].width - 45; ++x) {
      if (luma(shot->pixelAt(x, y)) < 180) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  EXPECT_GT(last - first, 50) << first << " to " << last;
  ASSERT_EQ(session_.run({"xdotool", "key", "Escape"}), 0);
}
