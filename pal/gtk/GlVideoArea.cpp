/*
 * Connects a video drawer to the GL context of a GtkGLArea and repaints when the drawer has a new
 * frame. Realising the area attaches the drawer, and unrealising it or destroying this object
 * detaches it. In between, a frame notice travels from the drawer's callback through a post to the
 * main thread into frameDue, which queues a render, and GTK then calls render. attached_ guards
 * each of these steps.
 */
#include "pal/gtk/GlVideoArea.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstdio>
#include <cstdlib>

#include "pal/dispatch/MainThread.h"

namespace pal::gtk {

namespace {

void* eglProc(void*, const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

#ifdef GDK_WINDOWING_X11
void* glxProc(void*, const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
#endif

// How the context's functions are found and which display libmpv may share pictures with: GDK draws with
// EGL on Wayland and on X11 where it can, with GLX on X11 otherwise.
VideoGlDrawer::Environment environmentFor(GdkDisplay* display) {
  VideoGlDrawer::Environment environment;
  environment.procAddress = &eglProc;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    environment.x11Display = gdk_x11_display_get_xdisplay(display);
    // Without an EGL display GDK is using GLX here, and the functions must be looked up through
    // the same interface that made the context.
    if (!gdk_x11_display_get_egl_display(display)) {
      environment.procAddress = &glxProc;
    }
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    environment.waylandDisplay = gdk_wayland_display_get_wl_display(display);
  }
#endif
  return environment;
}

}  // namespace

GlVideoArea::GlVideoArea(const Ref<VideoView>& view, std::shared_ptr<VideoGlDrawer> drawer)
    : view_(view), drawer_(std::move(drawer)), alive_(std::make_shared<GlVideoArea*>(this)) {
  area_ = GTK_WIDGET(g_object_ref_sink(gtk_gl_area_new()));
  // Drawn when libmpv has a new picture (and when resized), not at every repaint of the window.
  gtk_gl_area_set_auto_render(GTK_GL_AREA(area_), FALSE);
  // The content over it takes the input.
  gtk_widget_set_can_target(area_, FALSE);
  gtk_widget_set_focusable(area_, FALSE);
  // Connected to run after GtkGLArea's own realize handling, which creates the context that attach
  // makes current.
  g_signal_connect_after(area_, "realize", G_CALLBACK(&GlVideoArea::realized), this);
  g_signal_connect(area_, "unrealize", G_CALLBACK(&GlVideoArea::unrealized), this);
  g_signal_connect(area_, "render", G_CALLBACK(&GlVideoArea::render), this);
}

// The shared pointer is cleared first, so a notice already posted finds nothing to call. Detaching
// needs the widget alive, and the handlers go before the unref so that none can run on a destroyed
// object.
GlVideoArea::~GlVideoArea() {
  *alive_ = nullptr;
  detach();
  g_signal_handlers_disconnect_by_data(area_, this);
  g_object_unref(area_);
}

void GlVideoArea::realized(GtkWidget*, gpointer data) {
  static_cast<GlVideoArea*>(data)->attach();
}

void GlVideoArea::unrealized(GtkWidget*, gpointer data) {
  // Before GtkGLArea's own handler lets the context go.
  static_cast<GlVideoArea*>(data)->detach();
}

void GlVideoArea::attach() {
  if (attached_) {
    return;
  }
  GtkGLArea* area = GTK_GL_AREA(area_);
  gtk_gl_area_make_current(area);
  if (const GError* error = gtk_gl_area_get_error(area)) {
    VideoGlDrawer::Environment none;
    none.error = error->message;
    // The drawer is told why there is no GL; attached_ stays false, so nothing is drawn or
    // detached later.
    drawer_->attachGl(none, nullptr);
    return;
  }
  std::weak_ptr<GlVideoArea*> alive = alive_;
  std::shared_ptr<std::atomic<bool>> asked = renderAsked_;
  attached_ = drawer_->attachGl(environmentFor(gtk_widget_get_display(area_)), [alive, asked] {
    // Three notices before the main loop turns give one post: the first sets the flag and the
    // others return here.
    if (asked->exchange(true)) {
      return;
    }
    MainThread::post([alive, asked] {
      // Cleared before frameDue runs, so that a notice arriving meanwhile posts again and is not
      // lost.
      asked->store(false);
      auto area = alive.lock();
      if (area && *area) {
        (*area)->frameDue();
      }
    });
  });
}

void GlVideoArea::detach() {
  // After an unrealize the destructor's call ends here, with no context left to make current.
  if (!attached_) {
    return;
  }
  attached_ = false;
  gtk_gl_area_make_current(GTK_GL_AREA(area_));
  drawer_->detachGl();
}

void GlVideoArea::frameDue() {
  if (attached_ && drawer_->takeFrameDue()) {
    gtk_gl_area_queue_render(GTK_GL_AREA(area_));
  }
}

gboolean GlVideoArea::render(GtkGLArea*, GdkGLContext*, gpointer data) {
  auto* self = static_cast<GlVideoArea*>(data);
  if (!self->attached_) {
    return FALSE;
  }
  // GtkGLArea draws into a framebuffer of its own, so the bound one is asked for and not taken to
  // be 0.
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  // Widget sizes are in logical units: 640 by 360 at scale 2 is drawn as 1280 by 720 pixels.
  const int scale = gtk_widget_get_scale_factor(self->area_);
  self->drawer_->drawGl(framebuffer, gtk_widget_get_width(self->area_) * scale,
                        gtk_widget_get_height(self->area_) * scale);
  // For measurements (bench/): as the software path reports its paints of video frames.
  static const bool timing = std::getenv("PLAYER_FRAME_TIMING") != nullptr;
  if (timing) {
    if (self->framesDrawn_ == 0) {
      std::fprintf(stderr, "first video frame painted\n");
    }
    std::fprintf(stderr, "video frame %llu painted\n",
                 static_cast<unsigned long long>(self->framesDrawn_ + 1));
  }
  // Counts renders, including those caused by a resize, whether or not timing is on.
  ++self->framesDrawn_;
  return TRUE;
}

}  // namespace pal::gtk
