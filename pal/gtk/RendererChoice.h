#pragma once
// pal::gtk::RendererChoice: picks how GTK draws the program's windows on a display, and how video reaches
// the screen there. GTK's OpenGL renderer uploads and composites every window frame as textures; on a
// software rasteriser (a machine or virtual display without a GPU) that costs far more processor time than
// GTK's Cairo renderer drawing the same frame, so there the display is given the Cairo renderer. A
// GSK_RENDERER set by the user stands. Video is drawn with OpenGL where the display gives hardware GL and
// as software frames otherwise; PLAYER_VIDEO_OUTPUT=gl or =software forces either.

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

#include "pal/ui/VideoOutput.h"

namespace pal::gtk {

class RendererChoice {
 public:
  // Before the display's first window is realised (main thread): chooses GTK's renderer and sets
  // VideoOutput's choice. Returns true when it chose Cairo.
  static bool apply(GdkDisplay* display);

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
