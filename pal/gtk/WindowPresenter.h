#pragma once
// pal::gtk::WindowPresenter: the desktop host of every pal::Window of the GUI. The first time the program
// orders a window in, a HostWindow is made for it (joined to the running GtkApplication); later orders show
// the same one again. Closing, minimising, retitling and program-side resizes go to the GtkWindow; the screen
// frames come from the monitor the window is on. Main thread only.

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "pal/gtk/HostWindow.h"
#include "pal/ui/WindowHost.h"

namespace pal::gtk {

class WindowPresenter : public WindowHost {
 public:
  explicit WindowPresenter(GtkApplication* application) : application_(application) {}
  ~WindowPresenter() override;

  // The host of a window, made when missing.
  HostWindow& hostFor(Window& window);

  void orderFront(Window& window) override;
  void close(Window& window) override;
  void miniaturize(Window& window) override;
  void titleChanged(Window& window) override;
  void contentSizeChanged(Window& window) override;
  std::optional<Rect> screenVisibleFrame(const Window* window) override;
  std::optional<Rect> screenFrame(const Window* window) override;
  std::optional<Rect> contentFrameOnScreen(const Window& window) override;
  void frameOriginChanged(Window& window, Point origin) override;

  // Lets every host go (their GtkWindows are destroyed).
  void closeAll();

 private:
  GdkMonitor* monitorFor(const Window* window) const;

  GtkApplication* application_;
  std::map<const Window*, std::unique_ptr<HostWindow>> hosts_;
};

}  // namespace pal::gtk
