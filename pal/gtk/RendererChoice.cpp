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
  const char* video = g_getenv("PLAYER_VIDEO_OUTPUT");
  if ((renderer && std::string_view(renderer) != "cairo") || (video && std::string_view(video) == "gl") ||
      hasGpuDevice()) {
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

std::optional<std::string> RendererChoice::probeGlRenderer(GdkDisplay* display) {
  GError* error = nullptr;
  auto context = GObjectPtr<GdkGLContext>::adopt(gdk_display_create_gl_context(display, &error));
  if (!context || !gdk_gl_context_realize(context.get(), &error)) {
    g_clear_error(&error);
    return std::nullopt;
  }
  gdk_gl_context_make_current(context.get());
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  gdk_gl_context_clear_current();
  return renderer;
}

VideoOutputChoice RendererChoice::chooseVideoOutput(const char* forced,
                                                    const std::optional<std::string>& glRenderer) {
  const std::string_view force = forced ? forced : "";
  if (force == "gl") {
    return {VideoOutputPath::Gl, "forced by PLAYER_VIDEO_OUTPUT=gl"};
  }
  if (force == "software") {
    return {VideoOutputPath::Software, "forced by PLAYER_VIDEO_OUTPUT=software"};
  }
  std::string unknown;
  if (!force.empty()) {
    unknown = " (PLAYER_VIDEO_OUTPUT=" + std::string(force) + " is neither gl nor software)";
  }
  if (!glRenderer) {
    return {VideoOutputPath::Software, "the display gives no OpenGL" + unknown};
  }
  if (isSoftwareRenderer(*glRenderer)) {
    return {VideoOutputPath::Software,
            "OpenGL renderer " + *glRenderer + " is a software rasteriser" + unknown};
  }
  return {VideoOutputPath::Gl, "hardware OpenGL renderer " + *glRenderer + unknown};
}

bool RendererChoice::apply(GdkDisplay* display) {
  if (!display) {
    return false;
  }
  const char* forced = g_getenv("PLAYER_VIDEO_OUTPUT");
  const bool gskForced = g_getenv("GSK_RENDERER") != nullptr;
  const bool videoForced =
      forced && (std::string_view(forced) == "gl" || std::string_view(forced) == "software");
  // Realising a GL context costs start-up time: only when something depends on its answer. Without a GPU
  // device GTK's OpenGL was switched off before the display opened, so there is none to probe.
  const std::optional<std::string> renderer =
      openGLSkipped || (gskForced && videoForced) ? std::nullopt : probeGlRenderer(display);
  VideoOutput::setChoice(chooseVideoOutput(forced, renderer));
  const bool softwareGl = openGLSkipped || (renderer && isSoftwareRenderer(*renderer));
  if (gskForced || !softwareGl) {
    // No OpenGL at all: GTK falls back to Cairo by itself.
    return false;
  }
  // GSK reads the display's "gsk-renderer" before its environment when it makes a window's renderer.
  g_object_set_data(G_OBJECT(display), "gsk-renderer", const_cast<char*>("cairo"));
  return true;
}

}  // namespace pal::gtk
