#pragma once
// vxengine::MpvVideoRenderer: draws a libmpv player's video with the software renderer of libmpv's
// render API on its own thread, straight into a pal::VideoView's back buffer, and presents it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct mpv_handle;
struct mpv_render_context;

namespace pal {
class VideoView;
}

namespace vxengine {

class MpvVideoRenderer {
 public:
  MpvVideoRenderer() = default;
  ~MpvVideoRenderer();
  MpvVideoRenderer(const MpvVideoRenderer&) = delete;
  MpvVideoRenderer& operator=(const MpvVideoRenderer&) = delete;

  // Creates the render context on the render thread and waits for it; false when libmpv refuses. The
  // video size atomics give the size to draw at when the view has none.
  bool start(mpv_handle* mpv,
             pal::VideoView* view,
             const std::atomic<std::int32_t>* videoWidth,
             const std::atomic<std::int32_t>* videoHeight);
  // Frees the render context (before the player is destroyed) and joins the thread.
  void stop();

 private:
  static void onUpdate(void* self);
  void renderLoop(mpv_handle* mpv);
  void renderFrame();

  pal::VideoView* view_ = nullptr;
  const std::atomic<std::int32_t>* videoWidth_ = nullptr;
  const std::atomic<std::int32_t>* videoHeight_ = nullptr;
  mpv_render_context* context_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool updatePending_ = false;
  bool stopping_ = false;
  int startResult_ = 0;  // 0 pending, 1 running, -1 failed
};

}  // namespace vxengine
