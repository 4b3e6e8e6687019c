#pragma once
// pal::gtk::RendererChoice: picks how GTK draws the program's windows on a display. GTK's OpenGL renderer
// uploads and composites every window frame as textures; on a software rasteriser (a machine or virtual
// display without a GPU) that costs far more processor time than GTK's Cairo renderer drawing the same
// frame, so there the display is given the Cairo renderer. A GSK_RENDERER set by the user stands.

#include <gtk/gtk.h>

#include <string_view>

namespace pal::gtk {

class RendererChoice {
 public:
  // Before the display's first window is realised (main thread). Returns true when it chose Cairo.
  static bool apply(GdkDisplay* display);

  // Whether an OpenGL renderer string names a rasteriser that runs on the processor.
  static bool isSoftwareRenderer(std::string_view glRenderer);
};

}  // namespace pal::gtk
