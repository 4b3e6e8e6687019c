// The preferences window of the built program on a display of its own, used as a user uses it: opened with
// Control+comma, its pages switched by clicking the items of the toolbar band above them. What changed is
// read where a user sees it: the window's title, the band's picture and the page below it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::luma;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

// The band's height in the window: the preferences toolbar's.
constexpr int kBandHeight = 56;
// Each item is a 72-point cell, the items centred as a group.
constexpr int kItemWidth = 72;

std::string preferencesClip() {
  const auto folder = programtest::mediaFolder("preferences-program-tests");
  const auto path = folder / "Settings Clip.mp4";
  return testsupport::makeClip(path, {.picture = "testsrc2=size=320x240", .seconds = 60, .fast = true});
}

// The columns of the band (its top kBandHeight rows) that hold ink, as runs split by more than `gap`
// blank columns: the toolbar's items, left to right.
std::vector<std::pair<int, int>> inkedRuns(const pal::Image& shot, int gap) {
  std::vector<std::pair<int, int>> runs;
  int blank = gap + 1;
  for (int x = 0; x < shot.width(); ++x) {
    bool inked = false;
    for (int y = 0; y < std::min(kBandHeight, shot.height()) && !inked; ++y) {
      inked = luma(shot.pixelAt(x, y)) < 140;
    }
    if (!inked) {
      ++blank;
      continue;
    }
    if (blank > gap || runs.empty()) {
      runs.emplace_back(x, x);
    } else {
      runs.back().second = x;
    }
    blank = 0;
  }
  return runs;
}

// How many pixels differ by more than 32 in a channel in the part below the band (the page), both
// pictures cut to the smaller of the two.
long pageDifference(const pal::Image& a, const pal::Image& b) {
  long differing = 0;
  for (int y = kBandHeight; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const auto p = a.pixelAt(x, y);
      const auto q = b.pixelAt(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > 32) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

}  // namespace

TEST(ProgramPreferences, TheToolbarBandShowsThePagesAndAClickSwitchesToOne) {
  ProgramSession session;
  auto program = session.start({preferencesClip()});
  const auto player = session.findWindow("^Settings Clip$", 60s);
  ASSERT_TRUE(player) << program.output();
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *player, "300", "200", "key", "ctrl+comma"}), 0);
  const auto window = session.findWindow("^General$", 30s);
  ASSERT_TRUE(window) << "no preferences window\n" << program.output();

  // The band across the top shows the three pages' items (icon over label), centred, above the page.
  pal::Ref<pal::Image> general;
  std::vector<std::pair<int, int>> items;
  EXPECT_TRUE(waitUntil(
      [&] {
        general = session.screenshot(*window);
        items = general ? inkedRuns(*general, 12) : decltype(items){};
        return items.size() == 3;
      },
      10s, 100ms))
      << "the band shows " << items.size() << " items, not the toolbar's three";
  ASSERT_TRUE(general);
  ASSERT_EQ(items.size(), 3u);
  const int middle = general->width() / 2;
  EXPECT_NEAR((items.front().first + items.back().second) / 2, middle, 12);
  EXPECT_LT(items.back().second - items.front().first, 3 * kItemWidth);

  // A click on the second item shows its page: the title is its label and the page below is another.
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, std::to_string(middle),
                         std::to_string(kBandHeight / 2), "click", "1"}),
            0);
  const auto play = session.findWindow("^Play$", 10s);
  ASSERT_TRUE(play) << "the second item's page did not come: " << session.windowTitle(*window).value_or("?");
  EXPECT_EQ(*play, *window);
  pal::Ref<pal::Image> second;
  EXPECT_TRUE(waitUntil(
      [&] {
        second = session.screenshot(*window);
        return second && pageDifference(*general, *second) > 500;
      },
      10s, 100ms))
      << "the page below the band did not change";
  ASSERT_TRUE(second);
  EXPECT_EQ(inkedRuns(*second, 12).size(), 3u) << "the band stays over the new page";

  // And the first item brings the first page back.
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, std::to_string(middle - kItemWidth),
                         std::to_string(kBandHeight / 2), "click", "1"}),
            0);
  EXPECT_TRUE(session.findWindow("^General$", 10s)) << session.windowTitle(*window).value_or("?");
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}
