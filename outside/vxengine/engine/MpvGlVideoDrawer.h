#pragma once
// vxengine::MpvGlVideoDrawer: draws a libmpv player's video with the OpenGL renderer of libmpv's render
// API, in the GL context a host gives a pal::VideoView. Every render call comes from the host on the main
// thread with that context current; libmpv's update callback only asks the host for a redraw.

#include <functional>
#include <mutex>
#include <string>

#include "pal/ui/VideoView.h"

struct mpv_handle;
struct mpv_render_context;

namespace vxengine {

class MpvGlVideoDrawer : public pal::VideoGlDrawer {
 public:
  // `attached` hears, on the main thread inside attachGl, whether libmpv's OpenGL renderer came up (and
  // why not when it did not). The player outlives the render context: detachGl runs before it goes.
  MpvGlVideoDrawer(mpv_handle* mpv, std::function<void(bool ok, const std::string& why)> attached);
  ~MpvGlVideoDrawer() override;

  bool attachGl(const Environment& environment, std::function<void()> frameDue) override;
  bool takeFrameDue() override;
  void drawGl(int framebuffer, int width, int height) override;
  void detachGl() override;
  bool isAttached() const { return context_ != nullptr; }

 private:
  static void onUpdate(void* self);

  mpv_handle* mpv_;
  std::function<void(bool, const std::string&)> attached_;
  mpv_render_context* context_ = nullptr;
  std::mutex frameDueMutex_;  // libmpv calls onUpdate on its own threads
  std::function<void()> frameDue_;
};

}  // namespace vxengine
