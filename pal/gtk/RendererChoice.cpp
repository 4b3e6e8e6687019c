#include "pal/gtk/RendererChoice.h"

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "pal/gtk/GObjectPtr.h"

namespace pal::gtk {

bool RendererChoice::isSoftwareRenderer(std::string_view glRenderer) {
  // Mesa's rasterisers (llvmpipe, softpipe, the classic swrast, OpenSWR) and the generic software names.
  static constexpr std::array<std::string_view, 5> kSoftware = {"llvmpipe", "softpipe", "Software Rasterizer",
                                                                "swrast", "SWR"};
  for (std::string_view name : kSoftware) {
    if (glRenderer.find(name) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool RendererChoice::apply(GdkDisplay* display) {
  if (!display || g_getenv("GSK_RENDERER")) {
    return false;
  }
  GError* error = nullptr;
  auto context = GObjectPtr<GdkGLContext>::adopt(gdk_display_create_gl_context(display, &error));
  if (!context || !gdk_gl_context_realize(context.get(), &error)) {
    // No OpenGL at all: GTK falls back to Cairo by itself.
    g_clear_error(&error);
    return false;
  }
  gdk_gl_context_make_current(context.get());
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  gdk_gl_context_clear_current();
  if (!isSoftwareRenderer(renderer)) {
    return false;
  }
  // GSK reads the display's "gsk-renderer" before its environment when it makes a window's renderer.
  g_object_set_data(G_OBJECT(display), "gsk-renderer", const_cast<char*>("cairo"));
  return true;
}

}  // namespace pal::gtk
