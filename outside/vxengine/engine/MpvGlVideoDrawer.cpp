/*
 * Renders a libmpv player's video into a framebuffer through a render context that attachGl
 * creates and detachGl frees. libmpv reports news through onUpdate, which forwards it to the
 * stored frameDue_; takeFrameDue then tells whether a new frame waits, and drawGl renders it. A
 * null context_ marks the detached state, in which takeFrameDue, drawGl and detachGl do nothing.
 */
#include "outside/vxengine/engine/MpvGlVideoDrawer.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <utility>

namespace vxengine {

MpvGlVideoDrawer::MpvGlVideoDrawer(mpv_handle* mpv, std::function<void(bool, const std::string&)> attached)
    : mpv_(mpv), attached_(std::move(attached)) {}

// The host detaches before its GL context goes; a drawer never attached has nothing to free.
MpvGlVideoDrawer::~MpvGlVideoDrawer() = default;

bool MpvGlVideoDrawer::attachGl(const Environment& environment, std::function<void()> frameDue) {
  // A repeated attach succeeds without storing the new frameDue or calling attached_ again.
  if (context_) {
    return true;
  }
  if (!environment.error.empty() || !environment.procAddress) {
    if (attached_) {
      attached_(false, "the view's GL area has no OpenGL context: " +
                           (environment.error.empty() ? std::string("no GL functions") : environment.error));
    }
    return false;
  }
  mpv_opengl_init_params gl{environment.procAddress, environment.procData};
  int advancedControl = 0;
  mpv_render_param params[5] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
      {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advancedControl},
  };
  // Slots 0 to 2 are taken: a display goes into 3 and the terminator into 4, or the terminator
  // into 3 when there is no display.
  int next = 3;
  // The display lets libmpv map hardware-decoded pictures straight into GL textures.
  if (environment.x11Display) {
    params[next++] = {MPV_RENDER_PARAM_X11_DISPLAY, environment.x11Display};
  } else if (environment.waylandDisplay) {
    params[next++] = {MPV_RENDER_PARAM_WL_DISPLAY, environment.waylandDisplay};
  }
  params[next] = {MPV_RENDER_PARAM_INVALID, nullptr};
  const int rc = mpv_render_context_create(&context_, mpv_, params);
  if (rc < 0) {
    context_ = nullptr;
    if (attached_) {
      attached_(false, std::string("libmpv's OpenGL renderer failed: ") + mpv_error_string(rc));
    }
    return false;
  }
  {
    // Stored before onUpdate is registered, so that the first update already finds it.
    std::lock_guard lock(frameDueMutex_);
    frameDue_ = std::move(frameDue);
  }
  mpv_render_context_set_update_callback(context_, &MpvGlVideoDrawer::onUpdate, this);
  if (attached_) {
    attached_(true, {});
  }
  return true;
}

void MpvGlVideoDrawer::onUpdate(void* self) {
  auto* drawer = static_cast<MpvGlVideoDrawer*>(self);
  // frameDue_ runs with the mutex held, so it must not call detachGl, which takes the same
  // non-recursive mutex.
  std::lock_guard lock(drawer->frameDueMutex_);
  if (drawer->frameDue_) {
    drawer->frameDue_();
  }
}

bool MpvGlVideoDrawer::takeFrameDue() {
  return context_ && (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME);
}

void MpvGlVideoDrawer::drawGl(int framebuffer, int width, int height) {
  if (!context_ || width <= 0 || height <= 0) {
    return;
  }
  mpv_opengl_fbo fbo{framebuffer, width, height, 0};
  // OpenGL counts framebuffer rows from the bottom, hence the flip.
  int flipY = 1;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
      {MPV_RENDER_PARAM_FLIP_Y, &flipY},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context_render(context_, params);
}

void MpvGlVideoDrawer::detachGl() {
  if (!context_) {
    return;
  }
  // After this returns libmpv calls no update callback any more.
  mpv_render_context_set_update_callback(context_, nullptr, nullptr);
  mpv_render_context_free(context_);
  context_ = nullptr;
  // Locked only after the callback is removed: holding it earlier could deadlock with an onUpdate
  // waiting for it.
  std::lock_guard lock(frameDueMutex_);
  frameDue_ = nullptr;
}

}  // namespace vxengine
