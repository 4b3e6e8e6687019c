// The player's entry point: refuses to start without a display (one line, a failing status), then runs the
// desktop application until it quits.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KivoPlayerMac/KVPDesktopApplication.h"
#include "KivoPlayerMac/KVPFileLayoutMigration.h"
#include "pal/gtk/RendererChoice.h"

namespace {
bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    return false;
  }
  // Without a GPU the windows draw with Cairo: GTK need not set OpenGL up while it opens the display.
  pal::gtk::RendererChoice::skipOpenGLWithoutGpu();
  const bool opened = gtk_init_check();
  pal::gtk::RendererChoice::restoreEnvironment();
  return opened;
}
}  // namespace

int main(int argc, char** argv) {
  if (!hasDisplay()) {
    std::fprintf(stderr, "%s: cannot open a display; the player needs a graphical session.\n",
                 argc > 0 && argv[0] ? argv[0] : "player");
    return 1;
  }
  // Before anything reads the user defaults, the preferences, the playlist or the logs.
  for (const auto& line : KVPFileLayoutMigration::run()) {
    std::fprintf(stderr, "Moved %s\n", line.c_str());
  }
  KVPDesktopApplication application;
  return application.run(argc, argv);
}
