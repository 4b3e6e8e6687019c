// The program's screens as a user sees them, taken from the running program on a virtual display and
// compared with the pictures kept in tests/reference (ReferencePicture; PLAYER_UPDATE_REFERENCES=1 writes
// them anew): the welcome scene, and the player screen with its controls over a still test picture. At a
// desktop scale of 2 the images are drawn from their double-resolution files, so their edges stay sharp.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "KVPPlatform/tests/ReferencePicture.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;

namespace {

std::filesystem::path referenceFolder() {
  return pal::Bundle::mainBundleRoot() / "KivoPlayerMac/tests/reference";
}

// Screens compared square by square as well as a whole: a blank button or a missing title is a small
// share of a screen, but most of its 16-pixel squares.
// Kept with 16 levels a channel (steps of 17, well within the tolerance of 48), which keeps the files small.
const referencepicture::Tolerance kScreenTolerance{.channel = 48,
                                                   .share = 0.015,
                                                   .tile = 16,
                                                   .tileShare = 0.2,
                                                   .keptLevels = 16};
// The welcome scene's wave keeps moving, so the squares on its rings differ with its phase (up to about a
// fifth of a square); a blank button still moves about 45 % of its square.
const referencepicture::Tolerance kWelcomeTolerance{.channel = 48,
                                                    .share = 0.015,
                                                    .tile = 16,
                                                    .tileShare = 0.35,
                                                    .keptLevels = 16};

// A still picture as a video: colour bars that do not move, so a paused frame is always the same, long
// enough that the progress knob stands where it started whenever the pause lands in the first second.
std::string stillClip(const std::string& name) {
  const auto path = programtest::mediaFolder("look-tests") / name;
  return testsupport::makeClip(path, {.picture = "smptebars=size=640x360", .rate = 5, .seconds = 600});
}

bool showsPicture(const pal::Image& shot) {
  const auto spread =
      programtest::spreadIn(shot, shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
  return spread.distinctColours >= 6 && spread.lumaRange > 60;
}

// Where the control bar's right-hand icons (screenshot, settings, playlist) are, in a screenshot of the
// player window: the bar is centred across the window, the icons 97 to 122 points above its bottom.
struct Region {
  int left, top, width, height;
};
Region controlIcons(const pal::Image& shot, int scale) {
  return Region{shot.width() / 2 + 150 * scale, shot.height() - 122 * scale, 90 * scale, 25 * scale};
}

// The top of the tip box in a window's screenshot: the menu bar, then 50 points of the player view.
constexpr int kTipTop = 60;

bool showsControlIcons(const pal::Image& shot) {
  const int scale = shot.width() >= 1900 ? 2 : 1;
  const Region icons = controlIcons(shot, scale);
  return programtest::spreadIn(shot, icons.left, icons.top, icons.width, icons.height).lumaRange > 100;
}

struct Player {
  std::string window;
  pal::Ref<pal::Image> shot;
};

// Starts the still clip, pauses it with a click on the picture at its start, shows the controls with a
// pointer move and takes a screenshot once they stand still.
std::optional<Player> pausedPlayerWithControls(ProgramSession& session, programtest::Process& program) {
  // A debug build on a busy machine may take a while to show its first window.
  const auto window = session.findWindow("^Still Bars$", 60s);
  if (!window) {
    ADD_FAILURE() << program.output();
    return std::nullopt;
  }
  const auto size = session.windowSize(*window);
  if (!size) {
    ADD_FAILURE() << "no window size";
    return std::nullopt;
  }
  const auto end = std::chrono::steady_clock::now() + 40s;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < end) {
    auto shot = session.screenshot(*window);
    shown = shot && showsPicture(*shot);
    if (!shown) {
      std::this_thread::sleep_for(250ms);
    }
  }
  if (!shown) {
    ADD_FAILURE() << "the picture never showed\n" << program.output();
    return std::nullopt;
  }
  const std::string x = std::to_string(size->first / 2);
  const std::string y = std::to_string(size->second / 3);
  session.run(
      {"xdotool", "mousemove", "--window", *window, x, y, "mousedown", "1", "sleep", "0.1", "mouseup", "1"});
  // Wherever the pause landed, back five minutes is the start.
  session.run({"xdotool", "sleep", "0.5", "key", "ctrl+Left"});
  // Let the tips and the controls time out, then bring the controls back with a move that stays away from
  // the buttons, and wait for them to finish fading in (a busy machine may miss a move: then once more).
  std::this_thread::sleep_for(7s);
  for (int attempt = 0; attempt < 4; ++attempt) {
    session.run({"xdotool", "mousemove", "--window", *window,
                 std::to_string(size->first / 2 + 20 + attempt * 10), y});
    std::this_thread::sleep_for(1500ms);
    auto shot = programtest::settledScreenshot(session, *window, 5s);
    if (shot && showsControlIcons(*shot)) {
      return Player{*window, std::move(shot)};
    }
  }
  ADD_FAILURE() << "the controls did not show";
  return std::nullopt;
}

// How steep the edges of a rectangle are: the mean step between neighbouring pixels, weighted by the step
// (sum of squares over sum), in luma. A picture scaled up from half the pixels spreads each edge over two
// pixels, which halves it.
double edgeSteepness(const pal::Image& image, int left, int top, int width, int height) {
  double sum = 0;
  double squares = 0;
  auto luma = [&](int x, int y) {
    const auto p = image.pixelAt(x, y);
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000.0;
  };
  for (int y = top; y < top + height - 1; ++y) {
    for (int x = left; x < left + width - 1; ++x) {
      for (const double step : {luma(x + 1, y) - luma(x, y), luma(x, y + 1) - luma(x, y)}) {
        sum += std::abs(step);
        squares += step * step;
      }
    }
  }
  return sum > 0 ? squares / sum : 0;
}

// The rectangle of the image twice as large, each pixel between its neighbours as a bilinear scaling makes
// it.
pal::Ref<pal::Image> doubledSmoothly(const pal::Image& whole,
                                     int left,
                                     int top,
                                     int partWidth,
                                     int partHeight) {
  const auto cut = programtest::cropped(whole, left, top, partWidth, partHeight);
  const pal::Image& image = *cut;
  const int width = image.width() * 2;
  const int height = image.height() * 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const double sy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, image.height() - 1.0);
    const int y0 = int(sy);
    const int y1 = std::min(y0 + 1, image.height() - 1);
    for (int x = 0; x < width; ++x) {
      const double sx = std::clamp((x + 0.5) / 2 - 0.5, 0.0, image.width() - 1.0);
      const int x0 = int(sx);
      const int x1 = std::min(x0 + 1, image.width() - 1);
      const double fx = sx - x0;
      const double fy = sy - y0;
      const auto a = image.pixelAt(x0, y0), b = image.pixelAt(x1, y0), c = image.pixelAt(x0, y1),
                 d = image.pixelAt(x1, y1);
      for (int k = 0; k < 4; ++k) {
        const double top = a[k] * (1 - fx) + b[k] * fx;
        const double bottom = c[k] * (1 - fx) + d[k] * fx;
        pixels[(static_cast<std::size_t>(y) * width + x) * 4 + k] =
            static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
  return pal::Image::makeWithPixels(width, height, static_cast<std::size_t>(width) * 4, pixels.data(),
                                    pixels.size());
}

// The top rows of a screenshot.
pal::Ref<pal::Image> topRows(const pal::Image& whole, int rows) {
  const int height = std::min(rows, whole.height());
  const std::size_t stride = static_cast<std::size_t>(whole.width()) * 4;
  return pal::Image::makeWithPixels(whole.width(), height, stride, whole.pixels().data(), stride * height);
}

}  // namespace

// The player window's own title area on a desktop with a window manager (which adds no frame): the menu
// bar, then the title bar over the picture with the window's buttons at its left, the title in the middle
// and the pin at its right.
TEST(ProgramLook, TheMainWindowsOwnTitleArea) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({stillClip("Still Bars.mp4")});
  const auto player = pausedPlayerWithControls(session, program);
  ASSERT_TRUE(player);
  const auto strip = topRows(*player->shot, 80);
  if (std::getenv("PLAYER_LOOK_SHOTS")) {
    referencepicture::writePng(*strip,
                               std::filesystem::path(std::getenv("PLAYER_LOOK_SHOTS")) / "title-area.png");
  }
  referencepicture::expectMatches(strip, referenceFolder(), "main-window-title-area", kScreenTolerance);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

TEST(ProgramLook, WelcomeScene) {
  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$", 60s);
  ASSERT_TRUE(window) << program.output();
  // The logo animation plays once, then the scene stands still but for its wave.
  std::this_thread::sleep_for(6s);
  const auto shot = programtest::settledScreenshot(session, *window, 10s);
  ASSERT_NE(shot, nullptr);
  if (std::getenv("PLAYER_LOOK_SHOTS")) {
    referencepicture::writePng(*shot,
                               std::filesystem::path(std::getenv("PLAYER_LOOK_SHOTS")) / "welcome.png");
  }
  referencepicture::expectMatches(shot, referenceFolder(), "welcome-scene", kWelcomeTolerance);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

TEST(ProgramLook, PlayerScreenWithItsControlsOverAStillPicture) {
  ProgramSession session;
  auto program = session.start({stillClip("Still Bars.mp4")});
  const auto player = pausedPlayerWithControls(session, program);
  ASSERT_TRUE(player);
  const auto& shot = player->shot;
  if (std::getenv("PLAYER_LOOK_SHOTS")) {
    referencepicture::writePng(*shot, std::filesystem::path(std::getenv("PLAYER_LOOK_SHOTS")) / "player.png");
  }
  referencepicture::expectMatches(shot, referenceFolder(), "player-screen", kScreenTolerance);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

// The tip box in a screenshot of the player window: 15 points from the video's left edge, 30 below its top
// (under the menu bar), with room on its right for the longest tip of the test.
Region tipArea() {
  return Region{0, kTipTop, 420, 60};
}

// Takes screenshots of the tip area until two in a row agree and white tip text shows in them.
pal::Ref<pal::Image> settledTip(ProgramSession& session, const std::string& window) {
  pal::Ref<pal::Image> last;
  const auto end = std::chrono::steady_clock::now() + 2500ms;
  const Region area = tipArea();
  while (std::chrono::steady_clock::now() < end) {
    const auto shot = session.screenshot(window);
    if (!shot) {
      continue;
    }
    auto tip = programtest::cropped(*shot, area.left, area.top, area.width, area.height);
    if (last && tip->pixels() == last->pixels() &&
        programtest::whitePixels(*tip, 0, 0, tip->width(), tip->height()) > 20) {
      return tip;
    }
    last = std::move(tip);
  }
  return last;
}

// A tip replacing a longer one leaves nothing of the longer one beside it ("Volume: 105%" once read
// "Volume: 105%1:00"), and a tip replacing a shorter one shows whole (it was cut at the shorter one's
// width). The picture is paused, so nothing else repaints the area.
TEST(ProgramLook, ATipReplacingALongerOrAShorterOneShowsWholeAndAlone) {
  ProgramSession session;
  auto program = session.start({stillClip("Still Bars.mp4")});
  const auto player = pausedPlayerWithControls(session, program);
  ASSERT_TRUE(player);
  // At the start, paused: five seconds on, then the volume up from 100.
  ASSERT_EQ(session.run({"xdotool", "key", "Right", "sleep", "0.3", "key", "Up"}), 0);
  const auto volume = settledTip(session, player->window);
  ASSERT_TRUE(volume);
  // Back to the start: "00:00:00/00:10:00", wider than the volume's tip.
  ASSERT_EQ(session.run({"xdotool", "key", "Left"}), 0);
  const auto seek = settledTip(session, player->window);
  ASSERT_TRUE(seek);
  if (std::getenv("PLAYER_LOOK_SHOTS")) {
    const std::filesystem::path folder = std::getenv("PLAYER_LOOK_SHOTS");
    referencepicture::writePng(*volume, folder / "tip-volume.png");
    referencepicture::writePng(*seek, folder / "tip-seek.png");
  }
  referencepicture::expectMatches(volume, referenceFolder(), "tip-volume-after-a-seek", kScreenTolerance);
  referencepicture::expectMatches(seek, referenceFolder(), "tip-seek-after-the-volume", kScreenTolerance);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

// A flat grey clip: its thumbnail on the playlist page is one grey box.
std::string greyLookClip(const std::string& name) {
  const auto path = programtest::mediaFolder("look-tests") / name;
  return testsupport::makeClip(path, {.picture = "color=c=gray:size=640x360", .seconds = 60, .fast = true});
}

// The picture with its rows [from, to) painted black.
pal::Ref<pal::Image> withRowsBlanked(const pal::Image& image, int from, int to) {
  std::vector<std::uint8_t> pixels = image.pixels();
  for (int y = std::max(0, from); y < std::min(image.height(), to); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
      pixels[at] = pixels[at + 1] = pixels[at + 2] = 0;
      pixels[at + 3] = 255;
    }
  }
  return pal::Image::makeWithPixels(image.width(), image.height(),
                                    static_cast<std::size_t>(image.width()) * 4, pixels.data(),
                                    pixels.size());
}

// Pixels of the selection's blue (#0096FF), pure or blended with the grey thumbnail, in the picture.
long selectionBluePixels(const pal::Image& image) {
  long found = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const auto p = image.pixelAt(x, y);
      // The 1-point border may fall across two pixel columns, each blending the blue with the thumbnail.
      found += p[2] > 140 && p[2] > p[0] + 80 && p[1] > p[0] + 40 ? 1 : 0;
    }
  }
  return found;
}

// The playlist page's cells as the pointer meets them: the cell under it grows its thumbnail to the full
// cell, puts a light backdrop behind its title and shows its play button; a clicked cell keeps a blue
// border once the pointer has gone.
TEST(ProgramLook, PlaylistCellsShowTheirHoverAndTheirSelection) {
  ProgramSession session;
  auto program = session.start({greyLookClip("Cell One.mp4")});
  const auto window = session.findWindow("^Cell One$", 60s);
  ASSERT_TRUE(window) << program.output();
  auto second = session.start({greyLookClip("Cell Two.mp4")});
  ASSERT_EQ(second.wait(60s).status, 0) << second.output();
  ASSERT_TRUE(programtest::waitUntil([&] { return session.windowTitle(*window) == "Cell Two"; }, 30s, 100ms));
  // Stop (Control and full stop) until the playlist page shows both cells.
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "400", "200"}), 0);
  std::optional<programtest::GridGap> gap;
  ASSERT_TRUE(programtest::waitUntil(
      [&] {
        if ((gap = programtest::gapBetweenTwoCells(session, *window))) {
          return true;
        }
        session.run({"xdotool", "key", "ctrl+period"});
        return false;
      },
      30s, 1s))
      << program.output();
  // Both cells with their titles, from a little above the thumbnails (their top rows) to below the titles.
  const int width = gap->right.last - gap->left.first + 1;
  const Region cells{gap->left.first - 12, gap->y - 15, width + 24, 175};
  const auto cellsShot = [&] {
    const auto shot = programtest::settledScreenshot(session, *window, 10s);
    return shot ? programtest::cropped(*shot, cells.left, cells.top, cells.width, cells.height) : nullptr;
  };
  // Away from the cells: neither hovered nor selected.
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "20", "60"}), 0);
  const auto plain = cellsShot();
  ASSERT_TRUE(plain);
  EXPECT_LT(selectionBluePixels(*plain), 20);

  // Over the first cell's thumbnail (the grid's row found runs along its top), away from where the play
  // button comes.
  const std::string overX = std::to_string(gap->left.first + 12);
  const std::string overY = std::to_string(gap->y + 20);
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, overX, overY}), 0);
  ASSERT_TRUE(programtest::waitUntil(
      [&] {
        const auto shot = session.screenshot(*window);
        const auto runs = shot ? programtest::greyRuns(*shot, gap->y) : std::vector<programtest::Run>{};
        return !runs.empty() && runs.front().last - runs.front().first > gap->left.last - gap->left.first + 8;
      },
      10s, 200ms))
      << "the hovered cell's thumbnail grows to the cell's width";
  const auto hovered = cellsShot();
  ASSERT_TRUE(hovered);

  // A click on the second cell selects it; the pointer then leaves the cells.
  const std::string secondX = std::to_string(gap->right.first + 12);
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, secondX, overY, "click", "1", "sleep",
                         "0.3", "mousemove", "--window", *window, "20", "60"}),
            0);
  const auto selected = cellsShot();
  ASSERT_TRUE(selected);
  EXPECT_GT(selectionBluePixels(*selected), 300) << "a blue border around the selected cell's thumbnail";
  if (std::getenv("PLAYER_LOOK_SHOTS")) {
    const std::filesystem::path folder = std::getenv("PLAYER_LOOK_SHOTS");
    referencepicture::writePng(*plain, folder / "cells-plain.png");
    referencepicture::writePng(*hovered, folder / "cells-hovered.png");
    referencepicture::writePng(*selected, folder / "cells-selected.png");
  }
  // How much of each clip was watched depends on when the test stopped it: the overlay texts and progress
  // bars along the thumbnails' bottoms are left out of the comparison.
  const auto steady = [](const pal::Ref<pal::Image>& image) { return withRowsBlanked(*image, 90, 124); };
  referencepicture::expectMatches(steady(hovered), referenceFolder(), "playlist-cell-hovered",
                                  kScreenTolerance);
  referencepicture::expectMatches(steady(selected), referenceFolder(), "playlist-cell-selected",
                                  kScreenTolerance);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

// The control bar's right-hand icons (screenshot, settings, playlist) at a desktop scale of 2 are drawn from
// their @2x files: their edges are as steep as at scale 1, where the 1x pictures scaled up would spread each
// edge over two pixels.
TEST(ProgramLook, AtScale2TheControlIconsAreSharp) {
  pal::Ref<pal::Image> shots[2];
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ProgramSession session(scale);
    auto program = session.start({stillClip("Still Bars.mp4")});
    const auto player = pausedPlayerWithControls(session, program);
    ASSERT_TRUE(player);
    shots[scale - 1] = player->shot;
    if (std::getenv("PLAYER_LOOK_SHOTS")) {
      referencepicture::writePng(*shots[scale - 1], std::filesystem::path(std::getenv("PLAYER_LOOK_SHOTS")) /
                                                        ("player-" + std::to_string(scale) + "x.png"));
    }
    ASSERT_TRUE(session.sendQuit());
    EXPECT_EQ(program.wait(20s).status, 0) << program.output();
  }
  const pal::Image& one = *shots[0];
  const pal::Image& two = *shots[1];
  ASSERT_EQ(two.width(), one.width() * 2);
  ASSERT_EQ(two.height(), one.height() * 2);
  const Region icons = controlIcons(one, 1);
  const Region sharper = controlIcons(two, 2);
  const double sharp = edgeSteepness(two, sharper.left, sharper.top, sharper.width, sharper.height);
  const double blurred =
      edgeSteepness(*doubledSmoothly(one, icons.left, icons.top, icons.width, icons.height), 0, 0,
                    sharper.width, sharper.height);
  EXPECT_GT(sharp, 2 * blurred) << "edges at 2x: " << sharp << ", the 1x picture scaled up: " << blurred;
}
