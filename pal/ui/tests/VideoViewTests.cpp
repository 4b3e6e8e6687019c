// The video view keeps the newest presented frame, thread-safely, and tells renderers its pixel size.

#include <gtest/gtest.h>

#include <thread>

#include "pal/ui/VideoView.h"

namespace {

TEST(VideoViewTest, DrawableSizeFollowsTheFrame) {
  pal::VideoView view(pal::Rect(0, 0, 64.4, 47.6));
  int w = 0, h = 0;
  view.drawableSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  view.setFrameSize(pal::Size{320, 180});
  view.drawableSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  view.setFrameSize(pal::Size{0, 10});
  view.drawableSize(w, h);
  EXPECT_EQ(w, 0);
}

TEST(VideoViewTest, PresentedFramesAreCopiedRowByRowWithoutPadding) {
  pal::VideoView view;
  EXPECT_FALSE(view.currentFrame());
  // Two rows of two pixels with four bytes of padding after each row.
  const std::vector<std::uint8_t> padded = {1, 2,  3,  4,  5,  6,  7,  8,  0xEE, 0xEE, 0xEE, 0xEE,
                                            9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_TRUE(view.presentFrame(2, 2, 12, padded.data()));
  auto frame = view.currentFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->stride, 8);
  EXPECT_EQ(frame->pixels,
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(frame->serial, 1u);
}

TEST(VideoViewTest, MalformedFramesAreRefusedAndLeaveTheNewestOne) {
  pal::VideoView view;
  const std::vector<std::uint8_t> pixels(16, 7);
  ASSERT_TRUE(view.presentFrame(2, 2, 8, pixels.data()));
  EXPECT_FALSE(view.presentFrame(2, 2, 7, pixels.data()));  // stride shorter than a row
  EXPECT_FALSE(view.presentFrame(0, 2, 8, pixels.data()));
  EXPECT_FALSE(view.presentFrame(2, -1, 8, pixels.data()));
  EXPECT_FALSE(view.presentFrame(2, 2, 8, nullptr));
  EXPECT_EQ(view.frameCount(), 1u);
  EXPECT_EQ(view.currentFrame()->pixels, pixels);
}

TEST(VideoViewTest, FramesFromAnotherThreadReachTheHandlerAndTheReader) {
  pal::VideoView view;
  std::atomic<int> handled{0};
  view.setFrameHandler([&](pal::VideoView& v) {
    EXPECT_EQ(&v, &view);
    ++handled;
  });
  std::thread renderer([&] {
    std::vector<std::uint8_t> pixels(4 * 4 * 4);
    for (int i = 0; i < 50; ++i) {
      std::fill(pixels.begin(), pixels.end(), static_cast<std::uint8_t>(i));
      view.presentFrame(4, 4, 16, pixels.data());
    }
  });
  for (int i = 0; i < 50; ++i) {
    if (auto frame = view.currentFrame()) {
      // A frame is never torn: every byte comes from the same presentation.
      EXPECT_EQ(std::count(frame->pixels.begin(), frame->pixels.end(), frame->pixels[0]), 64);
    }
  }
  renderer.join();
  EXPECT_EQ(handled.load(), 50);
  EXPECT_EQ(view.frameCount(), 50u);
  EXPECT_EQ(view.currentFrame()->pixels[0], 49);
}

TEST(VideoViewTest, ARendererDrawsIntoTwoBuffersThatItReusesFrameAfterFrame) {
  pal::VideoView view;
  std::vector<std::uint8_t*> buffers;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t* pixels = view.beginFrame(2, 1);
    ASSERT_NE(pixels, nullptr);
    buffers.push_back(pixels);
    // B, G, R and an unused byte: Cairo's RGB24.
    const std::uint8_t bgrx[8] = {10, 20, static_cast<std::uint8_t>(30 + i), 0, 1, 2, 3, 0};
    std::copy(std::begin(bgrx), std::end(bgrx), pixels);
    view.endFrame(pal::VideoPixelFormat::Bgrx);
  }
  // Steady playback allocates nothing: the third and fourth frames reuse the first two buffers.
  EXPECT_EQ(buffers[2], buffers[0]);
  EXPECT_EQ(buffers[3], buffers[1]);
  EXPECT_EQ(view.frameCount(), 4u);
  // Painters get the frame as it is; readers of a copy get R, G, B, A.
  EXPECT_TRUE(view.withCurrentFrame([](const pal::VideoFrame& frame) {
    EXPECT_EQ(frame.format, pal::VideoPixelFormat::Bgrx);
    EXPECT_EQ(frame.pixels[2], 33);
  }));
  auto copy = view.currentFrame();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->format, pal::VideoPixelFormat::Rgba);
  EXPECT_EQ(copy->pixels, (std::vector<std::uint8_t>{33, 20, 10, 255, 3, 2, 1, 255}));
  EXPECT_EQ(view.beginFrame(0, 1), nullptr);
}

}  // namespace
