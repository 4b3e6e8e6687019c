#pragma once
// pal::VideoView: the view a playback engine draws video into. A renderer on any thread presents frames;
// the view keeps the newest one (headless it is only kept in memory) for drawing and tests. A renderer may
// instead draw with OpenGL (VideoGlDrawer): a host that can, gives it a GL surface where the view lies.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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

// A renderer that draws the video with OpenGL. Every call comes on the main thread with the GL context
// the host made for it current; the host calls attachGl once that context exists, drawGl for each picture
// it shows, and detachGl before the context goes.
class VideoGlDrawer {
 public:
  struct Environment {
    // Looks up an OpenGL function of the context (null when it has none).
    void* (*procAddress)(void* data, const char* name) = nullptr;
    void* procData = nullptr;
    void* x11Display = nullptr;      // the display's Xlib Display, if it is an X11 one
    void* waylandDisplay = nullptr;  // its wl_display, if it is a Wayland one
    std::string error;               // why the host has no GL context (then nothing else is set)
  };
  virtual ~VideoGlDrawer() = default;
  // false when it cannot draw with this context (the view then goes back to presented frames).
  // `frameDue` may be called on any thread whenever a new picture waits; it must only ask for a redraw.
  virtual bool attachGl(const Environment& environment, std::function<void()> frameDue) = 0;
  // After frameDue: whether a new picture is there to draw.
  virtual bool takeFrameDue() = 0;
  // Draws the picture into the bound framebuffer `framebuffer` of that pixel size (GL's bottom-up rows).
  virtual void drawGl(int framebuffer, int width, int height) = 0;
  virtual void detachGl() = 0;

  // The host's way to take the drawer off its GL surface at once (set while it holds one). The renderer
  // calls releaseFromHost on the main thread before its player goes, also when the view went first.
  void setHostRelease(std::function<void()> release) { hostRelease_ = std::move(release); }
  void releaseFromHost() {
    if (auto release = std::exchange(hostRelease_, nullptr))
      release();
  }

 private:
  std::function<void()> hostRelease_;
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

  // The GL drawer that replaces presented frames, or null. Main thread; the handler (the host's) hears
  // each change at once, so a drawer taken away is detached from its GL context before this returns.
  void setGlDrawer(std::shared_ptr<VideoGlDrawer> drawer);
  const std::shared_ptr<VideoGlDrawer>& glDrawer() const { return glDrawer_; }
  void setGlDrawerHandler(std::function<void(VideoView&)> handler);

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
  std::shared_ptr<VideoGlDrawer> glDrawer_;
  std::function<void(VideoView&)> glDrawerHandler_;
};

}  // namespace pal
