// Clearing the playlist in the built program as a user does it: with two entries on the playlist page, a
// right click on the gap between two cells opens the grid's menu with only its clear row, choosing it
// asks in a modal dialog over the window, and the answer decides: Cancel keeps the list (also in the
// archive after quitting), OK empties it, shows the welcome scene and quitting keeps it empty. No answer
// shows the player's error: stopping and clearing load nothing, and that is not a failure. Nor does
// quitting on a terminate signal while a file plays. A subtitle file beside the media is loaded with a
// tip that goes away once it has loaded. A cell dragged along the grid moves its entry, and the new order
// is saved.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/tests/ReferencePicture.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::count;
using programtest::luma;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

fs::path playlistMediaFolder() {
  return programtest::mediaFolder("playlist-clear-tests");
}

// A flat grey picture with a tone; its thumbnail on the playlist page is one flat grey box.
std::string greyPlaylistClip(const std::string& name) {
  const auto path = playlistMediaFolder() / name;
  return testsupport::makeClip(
      path, {.picture = "color=c=gray:size=640x360", .tones = {440}, .seconds = 60, .fast = true});
}

using programtest::savedPlaylist;

using programtest::gapBetweenTwoCells;
using programtest::greyRuns;
using programtest::GridGap;
using programtest::Run;

// Where the grid shows so many thumbnails side by side: the row through them and their runs.
struct GridRow {
  int y = 0;
  std::vector<Run> thumbnails;
};
std::optional<GridRow> gridRowOf(ProgramSession& session, const std::string& window, std::size_t cells) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return std::nullopt;
  }
  for (int y = shot->height() / 4; y < shot->height() * 3 / 4; y += 2) {
    auto runs = greyRuns(*shot, y);
    if (runs.size() == cells) {
      return GridRow{y, std::move(runs)};
    }
  }
  return std::nullopt;
}

std::vector<std::string> titlesOf(const pal::Ref<ZNPPlaylist>& playlist) {
  std::vector<std::string> titles;
  for (const auto& item : playlist ? playlist->allItems() : std::vector<pal::Ref<ZNPPlayerItem>>{}) {
    titles.push_back(item->title());
  }
  return titles;
}

// Visible windows of the program of an X window type (_NET_WM_WINDOW_TYPE_MENU, ..._DIALOG).
std::vector<std::string> windowsOfType(ProgramSession& session, const std::string& type) {
  std::string list;
  session.run({"xdotool", "search", "--onlyvisible", "--name", ""}, &list);
  std::vector<std::string> found;
  std::istringstream lines(list);
  for (std::string id; std::getline(lines, id);) {
    std::string property;
    if (!id.empty() && session.run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}, &property) == 0 &&
        property.find(type) != std::string::npos) {
      found.push_back(id);
    }
  }
  return found;
}

using Geometry = programtest::WindowGeometry;
// The page behind the grid is light near its top; the welcome scene is dark all over.
bool showsTheWelcomeScene(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  if (!shot) {
    return false;
  }
  long sum = 0;
  for (int x = shot->width() / 8; x < shot->width() * 3 / 8; ++x) {
    sum += luma(shot->pixelAt(x, 80));
  }
  return sum / (shot->width() / 4) < 90;
}

class PlaylistClearProgram : public ::testing::Test {
 protected:
  // Plays one file, hands the others to the running program as the desktop does, stops, and waits for
  // the playlist page with a cell for each.
  void openThePlaylistPageWithTwoEntries() { openThePlaylistPage({"Clear One", "Clear Two"}); }
  void openThePlaylistPage(const std::vector<std::string>& titles) {
    program_.emplace(session_.start({greyPlaylistClip(titles[0] + ".mp4")}));
    const auto found = session_.findWindow("^" + titles[0] + "$", 60s);
    ASSERT_TRUE(found) << program_->output();
    window_ = *found;
    std::vector<std::string> others;
    for (std::size_t i = 1; i < titles.size(); ++i) {
      others.push_back(greyPlaylistClip(titles[i] + ".mp4"));
    }
    auto second = session_.start(others);
    const auto handedOver = second.wait(60s);
    ASSERT_TRUE(handedOver.exited);
    ASSERT_EQ(handedOver.status, 0) << second.output();
    ASSERT_TRUE(waitUntil([&] { return session_.windowTitle(window_) == titles[1]; }, 30s, 100ms))
        << program_->output();
    // Stop (Control and full stop) with the pointer over the video, where the keyboard focus follows it;
    // pressed again until the page shows, as the focus may take a moment to follow the pointer (on the
    // playlist page the key does nothing).
    ASSERT_EQ(session_.run({"xdotool", "mousemove", "--window", window_, "400", "200"}), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
          if ((row_ = gridRowOf(session_, window_, titles.size()))) {
            gap_ = GridGap{(row_->thumbnails[0].last + row_->thumbnails[1].first + 1) / 2, row_->y,
                           row_->thumbnails[0], row_->thumbnails[1]};
            return true;
          }
          session_.run({"xdotool", "key", "ctrl+period"});
          return false;
        },
        30s, 1s))
        << "the playlist page with a cell for each file\n"
        << program_->output();
    // Stopped, the window no longer bears the name of what it played.
    EXPECT_TRUE(waitUntil([&] { return session_.windowTitle(window_) == "KivoPlayer"; }, 10s, 100ms))
        << session_.windowTitle(window_).value_or("(none)");
  }

  // Right-clicks the gap between the cells and chooses the menu's one row; answers the dialog it opens.
  std::string chooseClearInTheGridMenu() {
    std::string dialog;
    [&] {
      ASSERT_EQ(session_.run({"xdotool", "mousemove", "--window", window_, std::to_string(gap_->x),
                              std::to_string(gap_->y), "click", "3"}),
                0);
      std::vector<std::string> menus;
      ASSERT_TRUE(
          waitUntil([&] { return (menus = windowsOfType(session_, "_NET_WM_WINDOW_TYPE_MENU")).size() == 1; },
                    20s, 100ms));
      const auto menu = programtest::windowGeometry(session_, menus.front());
      ASSERT_TRUE(menu);
      // One row only: nothing is selected, so play, remove and reveal are hidden (four rows stand well
      // over 100 pixels high).
      EXPECT_LT(menu->height, 80) << "the menu has more rows than the clear row";
      ASSERT_EQ(session_.run({"xdotool", "mousemove", std::to_string(menu->x + menu->width / 2),
                              std::to_string(menu->y + menu->height / 2), "click", "1"}),
                0);
      std::vector<std::string> dialogs;
      ASSERT_TRUE(waitUntil(
          [&] { return (dialogs = windowsOfType(session_, "_NET_WM_WINDOW_TYPE_DIALOG")).size() == 1; }, 20s,
          100ms))
          << program_->output();
      std::string transient;
      session_.run({"xprop", "-id", dialogs.front(), "WM_TRANSIENT_FOR"}, &transient);
      std::stringstream hex;
      hex << std::hex << std::stoul(window_);
      EXPECT_NE(transient.find("0x" + hex.str()), std::string::npos)
          << "a dialog over the window: " << transient;
      dialog = dialogs.front();
    }();
    return dialog;
  }

  void quit() {
    ASSERT_TRUE(session_.sendQuit());
    const auto exit = program_->wait(30s);
    EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program_->output();
    EXPECT_EQ(exit.status, 0);
  }

  ProgramSession session_;
  std::optional<programtest::Process> program_;
  std::string window_;
  std::optional<GridGap> gap_;
  std::optional<GridRow> row_;
};

}  // namespace

TEST_F(PlaylistClearProgram, CancelInTheConfirmDialogKeepsTheList) {
  ASSERT_NO_FATAL_FAILURE(openThePlaylistPageWithTwoEntries());
  const std::string dialog = chooseClearInTheGridMenu();
  ASSERT_FALSE(dialog.empty());
  const auto size = programtest::windowGeometry(session_, dialog);
  ASSERT_TRUE(size);
  // A dialog with room around its text and buttons (it was a cramped 343 x 60 window).
  EXPECT_GE(size->width, 400);
  EXPECT_GE(size->height, 100);
  const auto shot = session_.screenshot(dialog);
  ASSERT_TRUE(shot);
  referencepicture::expectMatches(
      shot, pal::Bundle::mainBundleRoot() / "KivoPlayerMac/tests/reference", "clear-confirmation-dialog",
      {.channel = 48, .share = 0.015, .tile = 16, .tileShare = 0.2, .keptLevels = 16});
  // OK and then Cancel share the row of buttons at the bottom of the dialog.
  ASSERT_EQ(session_.run({"xdotool", "mousemove", "--window", dialog, std::to_string(size->width * 3 / 4),
                          std::to_string(size->height - 34), "click", "1"}),
            0);
  EXPECT_TRUE(
      waitUntil([&] { return windowsOfType(session_, "_NET_WM_WINDOW_TYPE_DIALOG").empty(); }, 20s, 100ms));
  // The page still shows both cells a while after the answer.
  EXPECT_FALSE(waitUntil([&] { return !gapBetweenTwoCells(session_, window_); }, 2s, 200ms));
  quit();
  const auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->count(), 2u);
  EXPECT_EQ(count(program_->output(), "player error:"), 0u) << program_->output();
}

TEST_F(PlaylistClearProgram, OkInTheConfirmDialogEmptiesTheListForGood) {
  ASSERT_NO_FATAL_FAILURE(openThePlaylistPageWithTwoEntries());
  const std::string dialog = chooseClearInTheGridMenu();
  ASSERT_FALSE(dialog.empty());
  // Return chooses the first button, OK.
  ASSERT_EQ(session_.run({"xdotool", "windowfocus", "--sync", dialog, "key", "Return"}), 0);
  EXPECT_TRUE(
      waitUntil([&] { return windowsOfType(session_, "_NET_WM_WINDOW_TYPE_DIALOG").empty(); }, 20s, 100ms));
  EXPECT_TRUE(waitUntil([&] { return showsTheWelcomeScene(session_, window_); }, 20s, 200ms))
      << program_->output();
  quit();
  const auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->count(), 0u);
  EXPECT_EQ(count(program_->output(), "player error:"), 0u) << program_->output();

  // Started again with no file, the program finds the list empty and shows the welcome scene.
  program_.emplace(session_.start({}));
  const auto again = session_.findWindow("^KivoPlayer$", 60s);
  ASSERT_TRUE(again) << program_->output();
  window_ = *again;
  EXPECT_TRUE(waitUntil([&] { return showsTheWelcomeScene(session_, window_); }, 20s, 200ms));
  quit();
}

// A polite kill while a file plays ends the program as its quit command does: it stops playback on the
// way out, which is no failure to show or log.
TEST(QuitWhilePlayingProgram, ATerminateSignalQuitsCleanlyWithoutAPlayerError) {
  ProgramSession session;
  auto program = session.start({greyPlaylistClip("Clear Quit.mp4")});
  ASSERT_TRUE(session.findWindow("^Clear Quit$", 60s)) << program.output();
  ASSERT_TRUE(waitUntil([&] { return program.output().find("call Play") != std::string::npos; }, 30s, 100ms))
      << program.output();
  program.kill(SIGTERM);
  const auto exit = program.wait(30s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0);
  const std::string output = program.output();
  EXPECT_NE(output.find("call Stop"), std::string::npos) << "playback stopped on the way out\n" << output;
  EXPECT_EQ(count(output, "player error:"), 0u) << output;
  EXPECT_EQ(count(output, "-103"), 0u) << output;
}

// The tips box stands 15 points from the video's left edge, 30 below its top: its white text is the only
// white there on the grey video (the title is in the middle of the title bar).
long tipInk(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  return shot ? programtest::whitePixels(*shot, 25, 70, 180, 45) : -1;
}

TEST(SubtitleTipProgram, ASubtitleFileBesideTheMediaLoadsWithATipThatGoesAwayOnceLoaded) {
  const auto folder = playlistMediaFolder() / "beside";
  fs::create_directories(folder);
  const auto media = folder / "Clear Subtitled.mp4";
  fs::copy_file(greyPlaylistClip("Clear Subtitled Source.mp4"), media, fs::copy_options::overwrite_existing);
  {
    std::ofstream srt(folder / "Clear Subtitled.srt");
    srt << "1\n00:00:00,000 --> 00:00:59,000\nBeside The File\n";
  }
  ProgramSession session;
  auto program = session.start({media.string()});
  const auto window = session.findWindow("^Clear Subtitled$", 60s);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(waitUntil([&] { return tipInk(session, *window) > 20; }, 20s, 100ms)) << program.output();
  // The box closes three seconds after the latest tip ("loaded" replaces "loading" once the engine has it).
  EXPECT_TRUE(waitUntil([&] { return tipInk(session, *window) == 0; }, 8s, 100ms));
  // The subtitle is shown: white letters in the band above the bottom of the window.
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto shot = session.screenshot(*window);
        return shot && programtest::whitePixels(*shot, shot->width() / 5, shot->height() * 80 / 100,
                                                shot->width() * 3 / 5, shot->height() * 18 / 100) > 100;
      },
      10s, 200ms));
  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(30s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0);
}

// Reordering by drag: a cell held down a moment, dragged past the two cells after it and dropped on the
// right half of the last one goes to the end; the new order is what the program keeps.
TEST_F(PlaylistClearProgram, ACellDraggedPastTwoOthersMovesThereAndTheOrderIsSaved) {
  ASSERT_NO_FATAL_FAILURE(openThePlaylistPage({"Drag One", "Drag Two", "Drag Three"}));
  ASSERT_TRUE(waitUntil([&] { return titlesOf(savedPlaylist()).size() == 3; }, 20s, 100ms));
  EXPECT_EQ(titlesOf(savedPlaylist()), (std::vector<std::string>{"Drag One", "Drag Two", "Drag Three"}));
  const auto& cells = row_->thumbnails;
  const int from = (cells[0].first + cells[0].last) / 2;
  const int to = cells[2].last - 10;
  const std::string y = std::to_string(row_->y);
  // The grid starts a drag once the button has stayed down longer than a double click takes (0.4 s); the
  // pointer then goes over in steps, as a hand moves it.
  ASSERT_EQ(session_.run({"xdotool", "mousemove", "--window", window_, std::to_string(from), y, "mousedown",
                          "1", "sleep", "0.8"}),
            0);
  for (int x = from + 30; x < to; x += 30) {
    ASSERT_EQ(session_.run({"xdotool", "mousemove", "--window", window_, std::to_string(x), y}), 0);
  }
  ASSERT_EQ(
      session_.run({"xdotool", "mousemove", "--window", window_, std::to_string(to), y, "mouseup", "1"}), 0);
  EXPECT_TRUE(waitUntil(
      [&] {
        return titlesOf(savedPlaylist()) == std::vector<std::string>{"Drag Two", "Drag Three", "Drag One"};
      },
      20s, 100ms))
      << "saved order: " << ::testing::PrintToString(titlesOf(savedPlaylist())) << "\n"
      << program_->output();
  quit();
  EXPECT_EQ(titlesOf(savedPlaylist()), (std::vector<std::string>{"Drag Two", "Drag Three", "Drag One"}));
}
