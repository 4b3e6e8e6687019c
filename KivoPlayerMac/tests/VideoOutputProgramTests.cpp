// The two ways video reaches the window, each forced on the virtual display (OpenGL through Mesa's software
// rasteriser here): both show the clip's picture the right way up and in its own colours.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

namespace {

using namespace std::chrono_literals;
using programtest::ProgramSession;

// Red, green and blue bands from top to bottom, each darkest at the left and brightest at the right.
std::string stripesClip() {
  return testsupport::makeClip(programtest::mediaFolder("video-output-program-tests") / "RGB Stripes.mp4",
                               {.picture = "rgbtestsrc=size=320x240", .seconds = 60, .fast = true});
}

// Which band colour a pixel is (0 red, 1 green, 2 blue), or -1 for none: one channel clearly lit, the others
// dark.
int bandOf(const std::array<std::uint8_t, 4>& pixel) {
  for (int channel = 0; channel < 3; ++channel) {
    const int lit = pixel[channel];
    const int others = pixel[(channel + 1) % 3] + pixel[(channel + 2) % 3];
    if (lit > 60 && others < 40) {
      return channel;
    }
  }
  return -1;
}

struct Bands {
  std::array<int, 3> rows{};   // how many rows of the middle column show each band
  std::array<int, 3> first{};  // the topmost row of each
  std::array<int, 3> last{};   // the lowest
  bool inOrder() const { return last[0] < first[1] && last[1] < first[2]; }
};

Bands bandsDownTheMiddle(const pal::Image& shot) {
  Bands bands;
  bands.first.fill(-1);
  const int x = shot.width() / 2;
  for (int y = 0; y < shot.height(); ++y) {
    const int band = bandOf(shot.pixelAt(x, y));
    if (band < 0) {
      continue;
    }
    ++bands.rows[band];
    if (bands.first[band] < 0) {
      bands.first[band] = y;
    }
    bands.last[band] = y;
  }
  return bands;
}

struct OutputCase {
  const char* forced;
  const char* logged;  // what the program's log says of the path it took
};

TEST(VideoOutputProgram, GlAndSoftwareVideoBothShowTheClipsColoursUpright) {
  const std::string clip = stripesClip();
  const OutputCase cases[] = {
      {"gl", "video output: OpenGL drawing in the view's GL area"},
      {"software", "video output: software (forced by PLAYER_VIDEO_OUTPUT=software)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forced);
    ProgramSession session;
    auto program = session.start({clip}, true, {std::string("PLAYER_VIDEO_OUTPUT=") + c.forced});
    const auto window = session.findWindow("^RGB Stripes$", 60s);
    ASSERT_TRUE(window) << program.output();
    Bands bands;
    int height = 0;
    const bool shown = programtest::waitUntil(
        [&] {
          const auto shot = session.screenshot(*window);
          if (!shot) {
            return false;
          }
          height = shot->height();
          bands = bandsDownTheMiddle(*shot);
          // Each band a good part of the picture (the controls may cover some of the lowest).
          return bands.rows[0] > height / 8 && bands.rows[1] > height / 8 && bands.rows[2] > height / 16;
        },
        30s, 300ms);
    EXPECT_TRUE(shown) << "rows red " << bands.rows[0] << ", green " << bands.rows[1] << ", blue "
                       << bands.rows[2] << " of " << height << "\n"
                       << program.output();
    EXPECT_TRUE(bands.inOrder()) << "red " << bands.first[0] << "-" << bands.last[0] << ", green "
                                 << bands.first[1] << "-" << bands.last[1] << ", blue " << bands.first[2]
                                 << "-" << bands.last[2];
    EXPECT_NE(program.output().find(c.logged), std::string::npos) << program.output();
    programtest::quitProgram(session, program);
  }
}

}  // namespace
