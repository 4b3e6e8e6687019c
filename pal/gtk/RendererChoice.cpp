#include "pal/gtk/RendererChoice.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "pal/gtk/GObjectPtr.h"

namespace pal::gtk {

namespace {

// The variable that switched GTK's OpenGL off, with the value it had before (unset when nullopt).
struct SavedVariable {
  const char* name = nullptr;
  std::optional<std::string> value;
};
SavedVariable saved;
bool openGLSkipped = false;

}  // namespace

bool RendererChoice::hasGpuDevice(const std::filesystem::path& devices) {
  std::error_code error;
  for (const char* name : {"nvidiactl", "dxg"}) {
    if (std::filesystem::exists(devices / name, error)) {
      return true;
    }
  }
  for (std::filesystem::directory_iterator it(devices / "dri", error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) {
      return true;
    }
  }
  return false;
}

bool RendererChoice::skipOpenGLWithoutGpu() {
  const char* renderer = g_getenv("GSK_RENDERER");
  if ((renderer && std::string_view(renderer) != "cairo") || hasGpuDevice()) {
    return false;
  }
  // GTK 4.16 reads the switch from GDK_DISABLE; earlier versions from GDK_DEBUG.
  const bool disableVariable = gtk_get_major_version() > 4 || gtk_get_minor_version() >= 16;
  saved.name = disableVariable ? "GDK_DISABLE" : "GDK_DEBUG";
  const char* flag = disableVariable ? "gl" : "gl-disable";
  std::string value = flag;
  if (const char* before = g_getenv(saved.name)) {
    saved.value = before;
    if (*before) {
      value = std::string(before) + "," + flag;
    }
  }
  g_setenv(saved.name, value.c_str(), TRUE);
  openGLSkipped = true;
  return true;
}

void RendererChoice::restoreEnvironment() {
  if (!saved.name) {
    return;
  }
  if (saved.value) {
    g_setenv(saved.name, saved.value->c_str(), TRUE);
  } else {
    g_unsetenv(saved.name);
  }
  saved = {};
}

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
  if (openGLSkipped) {
    g_object_set_data(G_OBJECT(display), "gsk-renderer", const_cast<char*>("cairo"));
    return true;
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
