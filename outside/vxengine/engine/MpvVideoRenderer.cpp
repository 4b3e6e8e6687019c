/*
 * Runs a render thread that creates, uses and frees the libmpv render context itself. start blocks
 * until that thread reports through startResult_; afterwards onUpdate and stop only set flags
 * under mutex_ and wake it. The loop then asks libmpv whether a frame is due and renderFrame draws
 * it into the view.
 */
#include "outside/vxengine/engine/MpvVideoRenderer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include "pal/ui/VideoView.h"

namespace vxengine {

MpvVideoRenderer::~MpvVideoRenderer() {
  stop();
}

bool MpvVideoRenderer::start(mpv_handle* mpv,
                             pal::VideoView* view,
                             const std::atomic<std::int32_t>* videoWidth,
                             const std::atomic<std::int32_t>* videoHeight) {
  // Set before the thread starts, because renderFrame reads these pointers without a lock.
  view_ = view;
  videoWidth_ = videoWidth;
  videoHeight_ = videoHeight;
  thread_ = std::thread([this, mpv] { renderLoop(mpv); });
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return startResult_ != 0; });
  if (startResult_ < 0) {
    lock.unlock();
    // Joining here leaves thread_ unjoinable, so a later stop has nothing to wait for.
    thread_.join();
    return false;
  }
  return true;
}

void MpvVideoRenderer::stop() {
  {
    std::lock_guard lock(mutex_);
    // Never reset, so a stopped renderer cannot be started again.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void MpvVideoRenderer::onUpdate(void* self) {
  auto* renderer = static_cast<MpvVideoRenderer*>(self);
  {
    std::lock_guard lock(renderer->mutex_);
    // A flag, not a count: several updates during one draw lead to a single further pass.
    renderer->updatePending_ = true;
  }
  renderer->wake_.notify_all();
}

void MpvVideoRenderer::renderLoop(mpv_handle* mpv) {
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  const bool created = mpv_render_context_create(&context_, mpv, params) >= 0;
  {
    std::lock_guard lock(mutex_);
    startResult_ = created ? 1 : -1;
  }
  wake_.notify_all();
  if (!created)
    return;
  mpv_render_context_set_update_callback(context_, &MpvVideoRenderer::onUpdate, this);
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || updatePending_; });
      if (stopping_)
        break;
      // Cleared before drawing, so that an update arriving meanwhile sets it again and is not
      // lost.
      updatePending_ = false;
    }
    if (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME)
      renderFrame();
  }
  mpv_render_context_set_update_callback(context_, nullptr, nullptr);
  mpv_render_context_free(context_);
  context_ = nullptr;
}

void MpvVideoRenderer::renderFrame() {
  int width = 0;
  int height = 0;
  view_->drawableSize(width, height);
  if (width <= 0 || height <= 0) {
    width = videoWidth_->load();
    height = videoHeight_->load();
  }
  if (width <= 0 || height <= 0)
    return;
  // libmpv draws straight into the view's back buffer in the format the painter shows as it is: no
  // copy, no conversion and, at a steady size, no allocation per frame.
  int size[2] = {width, height};
  // Four bytes per pixel without padding: a width of 1920 gives 7680.
  std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::uint8_t* pixels = view_->beginFrame(width, height);
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
      {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, pixels},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  // Without a buffer, or when drawing fails, endFrame is skipped and this frame is not presented.
  if (!pixels || mpv_render_context_render(context_, params) < 0)
    return;
  view_->endFrame(pal::VideoPixelFormat::Bgrx);
}

}  // namespace vxengine
