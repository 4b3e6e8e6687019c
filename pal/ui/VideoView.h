#pragma once
// pal::VideoView: the view a playback engine draws video into. A renderer on any thread presents frames;
// the view keeps the newest one (headless it is only kept in memory) for drawing and tests.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "pal/ui/View.h"

namespace pal {

enum class VideoPixelFormat {
  Rgba,  // bytes R, G, B, A
  Bgrx,  // bytes B, G, R and one unused: Cairo's RGB24 words on a little-endian machine, painted as is
};

struct VideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;                    // bytes per row, width * 4
  std::vector<std::uint8_t> pixels;  // rows top first, in format
  std::uint64_t serial = 0;          // 1 for the first frame presented, then counting up
  VideoPixelFormat format = VideoPixelFormat::Rgba;
};

class VideoView : public View {
 public:
  explicit VideoView(Rect frame = {});

  // The pixel size a renderer should draw at: the bounds size rounded, or 0 x 0 when the view is empty
  // (the renderer then uses the video's own size). Safe from any thread.
  void drawableSize(int& width, int& height) const;

  // Copies one frame (stride bytes per row, at least width * 4) and makes it the newest. Any thread;
  // refused (false) for an empty size or a short stride.
  bool presentFrame(int width, int height, int stride, const std::uint8_t* pixels);

  // The renderer's own path, without copies: it draws into the back buffer (width * 4 bytes per row,
  // kept between frames so steady playback allocates nothing), then endFrame makes it the newest frame.
  // One renderer thread at a time.
  std::uint8_t* beginFrame(int width, int height);
  void endFrame(VideoPixelFormat format);

  // A copy of the newest frame as R, G, B, A bytes, if any frame was presented.
  std::optional<VideoFrame> currentFrame() const;
  // Runs paint with the newest frame as it is, under the view's lock (a painter's path: nothing is
  // copied; the renderer's next endFrame waits). false when no frame was presented.
  bool withCurrentFrame(const std::function<void(const VideoFrame&)>& paint) const;
  std::uint64_t frameCount() const;

  // Called on the presenting thread after each frame; hosts hop to the main thread to redraw.
  void setFrameHandler(std::function<void(VideoView&)> handler);

  void setFrameSize(Size size) override;
  void setBoundsSize(Size size) override;

 private:
  void updateDrawableSize();

  mutable std::mutex mutex_;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  VideoFrame frame_;
  std::vector<std::uint8_t> back_;  // the renderer's; swapped with frame_.pixels by endFrame
  int backWidth_ = 0;
  int backHeight_ = 0;
  std::function<void(VideoView&)> frameHandler_;
};

}  // namespace pal
