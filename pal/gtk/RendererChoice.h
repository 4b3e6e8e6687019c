#pragma once
// pal::gtk::RendererChoice: picks how GTK draws the program's windows on a display, and how video reaches
// the screen there. GTK's OpenGL renderer uploads and composites every window frame as textures; on a
// software rasteriser (a machine or virtual display without a GPU) that costs far more processor time than
// GTK's Cairo renderer drawing the same frame, so there the display is given the Cairo renderer. A
// GSK_RENDERER set by the user stands. Video is drawn with OpenGL where the display gives hardware GL and
// as software frames otherwise; PLAYER_VIDEO_OUTPUT=gl or =software forces either.
//
// Where the machine has no GPU device at all, OpenGL could only be a software rasteriser, and the choice
// is known before the display opens: GTK's own OpenGL set-up at display open (loading Mesa and its
// compiler, making an EGL and then a GLX context, a good part of the program's start) is switched off
// then, unless video is forced onto OpenGL, and the windows draw with Cairo without a probe.

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pal/ui/VideoOutput.h"

namespace pal::gtk {

class RendererChoice {
 public:
  // Before GTK opens the display (before gtk_init): switches GTK's OpenGL off when there is no GPU device,
  // GSK_RENDERER is unset or asks for Cairo, and video is not forced onto OpenGL. Answers whether it did.
  static bool skipOpenGLWithoutGpu();
  // After GTK has opened the display: gives back the environment as it was, so programs started from
  // this one are not told to do without OpenGL.
  static void restoreEnvironment();

  // Before the display's first window is realised (main thread): chooses GTK's renderer and sets
  // VideoOutput's choice. Returns true when it chose Cairo.
  static bool apply(GdkDisplay* display);

  // Whether the device folder holds a device a GPU driver draws through: a DRM node (dri/card*,
  // dri/renderD*), NVIDIA's control device or WSL's GPU device.
  static bool hasGpuDevice(const std::filesystem::path& devices = "/dev");

  // Whether an OpenGL renderer string names a rasteriser that runs on the processor.
  static bool isSoftwareRenderer(std::string_view glRenderer);

  // The video path for a forced value (PLAYER_VIDEO_OUTPUT, null when unset) and the renderer of a GL
  // context the display realised (none when it realised none).
  static VideoOutputChoice chooseVideoOutput(const char* forced,
                                             const std::optional<std::string>& glRenderer);

  // The renderer string of a GL context the display realises now; none when it cannot realise one.
  static std::optional<std::string> probeGlRenderer(GdkDisplay* display);
};

}  // namespace pal::gtk
