// VectorAnimationView's pictures: frames of solid shapes drawn as paths on the calling thread look as
// rlottie's own rasteriser draws them, and start none of its threads; other content is still drawn.

#include <gtest/gtest.h>

#include <rlottie.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "pal/dispatch/ManualClock.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Image.h"
#include "pal/ui/VectorAnimationView.h"
#include "pal/ui/Window.h"
#include "tests/support/TempDir.h"

namespace {

std::size_t threadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// Premultiplied R, G, B, A bytes, rows top first: the view's frame as the view draws it in a window.
std::vector<std::uint8_t> viewPixels(pal::VectorAnimationView& view, std::size_t frame) {
  pal::ManualClock clock;
  pal::Clock::Scope scope(clock);
  auto window = pal::Window::make(view.frame().size);
  window->contentView()->addSubview(view.sharedFrom<pal::View>());
  view.play();
  const auto interval = std::chrono::ceil<pal::Clock::Duration>(std::chrono::duration<double>(1 / view.frameRate()));
  for (std::size_t i = 0; i < frame; ++i) {
    clock.advance(interval);
  }
  EXPECT_EQ(view.currentFrame(), frame);
  const pal::Ref<pal::Image> image = view.cacheDisplayInRect(view.bounds());
  view.stop();
  view.removeFromSuperview();
  return image->pixels();
}

// The same frame from rlottie's rasteriser, in the same byte order.
std::vector<std::uint8_t> rasterPixels(const std::string& path, std::size_t frame, int width, int height) {
  auto animation = rlottie::Animation::loadFromFile(path, false);
  std::vector<std::uint32_t> argb(std::size_t(width) * height, 0);
  rlottie::Surface surface(argb.data(), width, height, std::size_t(width) * 4);
  animation->renderSync(frame, surface);
  std::vector<std::uint8_t> rgba;
  for (const std::uint32_t word : argb) {
    rgba.insert(rgba.end(), {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word),
                             std::uint8_t(word >> 24)});
  }
  return rgba;
}

struct Difference {
  double worstBlock = 0;     // the largest difference of a channel's mean over a block of 4 x 4 pixels
  double worstTotal = 0;     // the largest difference of a channel's sum over the picture, as a fraction
};

// Edges are smoothed a little differently by the two rasterisers, so pixels are compared in small blocks
// and in total: a shape in the wrong place, of the wrong width or colour, or painted in the wrong order
// shows in both.
Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width, int height) {
  Difference difference;
  for (int channel = 0; channel < 4; ++channel) {
    double totalA = 0;
    double totalB = 0;
    for (int by = 0; by + 4 <= height; by += 4) {
      for (int bx = 0; bx + 4 <= width; bx += 4) {
        double blockA = 0;
        double blockB = 0;
        for (int y = by; y < by + 4; ++y) {
          for (int x = bx; x < bx + 4; ++x) {
            const std::size_t at = (std::size_t(y) * width + x) * 4 + channel;
            blockA += a[at];
            blockB += b[at];
          }
        }
        totalA += blockA;
        totalB += blockB;
        difference.worstBlock = std::max(difference.worstBlock, std::abs(blockA - blockB) / 16);
      }
    }
    if (totalA + totalB > 0) {
      difference.worstTotal = std::max(difference.worstTotal, std::abs(totalA - totalB) / std::max(totalA, totalB));
    }
  }
  return difference;
}

}  // namespace

TEST(VectorAnimationView, SolidShapesDrawnAsPathsMatchTheRasteriserWithoutItsThreads) {
  const auto resources = pal::Bundle::mainBundle()->resourcePath();
  struct Case {
    std::filesystem::path file;
    std::vector<std::size_t> frames;
  };
  // A stroked ring under a filled and stroked mark, trimmed as it grows; rings fading as they widen.
  const std::vector<Case> cases = {
      {resources / "logoAnimation.json", {0, 10, 25, 59}},
      {resources / "animation/circlewaveAnimation/data.json", {0, 20, 45, 89}},
  };
  const std::size_t threadsBefore = threadCount();
  std::vector<std::vector<std::uint8_t>> drawn;
  for (const Case& c : cases) {
    auto view = pal::VectorAnimationView::animationFromFile(c.file.string());
    ASSERT_TRUE(view->hasAnimation()) << c.file;
    for (const std::size_t frame : c.frames) {
      drawn.push_back(viewPixels(*view, frame));
    }
  }
  EXPECT_EQ(threadCount(), threadsBefore) << "drawing the frames started threads";

  std::size_t next = 0;
  for (const Case& c : cases) {
    auto view = pal::VectorAnimationView::animationFromFile(c.file.string());
    const int width = int(view->animationSize().width);
    const int height = int(view->animationSize().height);
    for (const std::size_t frame : c.frames) {
      const Difference difference =
          compare(drawn[next++], rasterPixels(c.file.string(), frame, width, height), width, height);
      EXPECT_LE(difference.worstBlock, 12) << c.file.filename() << " frame " << frame;
      EXPECT_LE(difference.worstTotal, 0.06) << c.file.filename() << " frame " << frame;
    }
  }
}

TEST(VectorAnimationView, AGradientIsLeftToTheRasteriser) {
  testsupport::TempDir folder;
  const auto file = testsupport::writeFile(
      folder / "gradient.json",
      R"({"v":"5.5.2","fr":10,"ip":0,"op":2,"w":40,"h":40,"nm":"g","ddd":0,"assets":[],"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"s","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[20,20,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[30,30]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},{"ty":"gf","o":{"a":0,"k":100},"r":1,"t":1,"s":{"a":0,"k":[-15,0]},"e":{"a":0,"k":[15,0]},"g":{"p":2,"k":{"a":0,"k":[0,1,0,0,1,0,0,1]}}},{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}],"ip":0,"op":2,"st":0,"bm":0}]})");
  auto view = pal::VectorAnimationView::animationFromFile(file.string());
  ASSERT_TRUE(view->hasAnimation());
  const std::vector<std::uint8_t> drawn = viewPixels(*view, 0);
  const std::vector<std::uint8_t> raster = rasterPixels(file.string(), 0, 40, 40);
  ASSERT_GT(std::count_if(raster.begin(), raster.end(), [](std::uint8_t b) { return b > 0; }), 0);
  EXPECT_EQ(drawn, raster);
}

// Frames nobody can see are not advanced and keep no timer (nothing wakes for them); the animation goes on
// from where it stood once it is drawn again or comes back into its window.
TEST(VectorAnimationView, StandsStillWithNoTimerWhileItCannotBeSeen) {
  struct Case {
    const char* name;
    std::function<void(pal::Window&, pal::VectorAnimationView&)> hide;
    std::function<void(pal::Window&, pal::VectorAnimationView&)> show;
  };
  const Case cases[] = {
      {"its window minimised", [](pal::Window& w, pal::VectorAnimationView&) { w.noteMiniaturized(); },
       [](pal::Window& w, pal::VectorAnimationView&) {
         w.deminiaturize();
         w.display();
       }},
      {"its window closed", [](pal::Window& w, pal::VectorAnimationView&) { w.noteClosed(); },
       [](pal::Window& w, pal::VectorAnimationView&) {
         w.orderFront();
         w.display();
       }},
      {"the view hidden", [](pal::Window&, pal::VectorAnimationView& v) { v.setHidden(true); },
       [](pal::Window& w, pal::VectorAnimationView& v) {
         v.setHidden(false);
         w.displayIfNeeded();
       }},
      {"the view out of its window", [](pal::Window&, pal::VectorAnimationView& v) { v.removeFromSuperview(); },
       [](pal::Window& w, pal::VectorAnimationView& v) { w.contentView()->addSubview(v.sharedFrom<pal::View>()); }},
  };
  const auto file = pal::Bundle::mainBundle()->resourcePath() / "animation/circlewaveAnimation/data.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pal::ManualClock clock;
    pal::Clock::Scope scope(clock);
    auto window = pal::Window::make({400, 400});
    auto view = pal::VectorAnimationView::animationFromFile(file.string());
    window->contentView()->addSubview(view);
    view->setLoopAnimation(true);
    view->play();
    const auto interval = std::chrono::ceil<pal::Clock::Duration>(std::chrono::duration<double>(1 / view->frameRate()));
    clock.advance(interval * 2);
    ASSERT_EQ(view->currentFrame(), 2u);

    c.hide(*window, *view);
    clock.advance(interval);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(view->currentFrame(), 2u);
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
    EXPECT_TRUE(view->isAnimationPlaying());

    c.show(*window, *view);
    clock.advance(interval);
    EXPECT_EQ(view->currentFrame(), 3u);
    view->stop();
  }
}
