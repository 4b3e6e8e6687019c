#pragma once
// pal::gtk::WindowPresenter: the desktop host of every pal::Window of the GUI. The first time the program
// orders a window in, a HostWindow is made for it (joined to the running GtkApplication); later orders show
// the same one again. Closing, minimising, retitling and program-side resizes go to the GtkWindow; the screen
// frames come from the monitor the window is on. A child window is kept where its parent wants it on the
// desktop (placed through X11, followed on each move or resize of either window) and goes with its parent.
// Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "pal/gtk/HostWindow.h"
#include "pal/ui/WindowHost.h"

namespace pal::gtk {

class WindowPresenter : public WindowHost {
 public:
  explicit WindowPresenter(GtkApplication* application) : application_(application) {}
  ~WindowPresenter() override;

  // The host of a window, made when missing.
  HostWindow& hostFor(Window& window);

  // Whether the X window is one of the hosts' now, or was one the desktop destroyed: an X error naming it
  // says the window is gone, nothing else.
  bool isOwnX11Window(unsigned long xid) const;

  void orderFront(Window& window) override;
  void close(Window& window) override;
  void miniaturize(Window& window) override;
  void zoom(Window& window) override;
  void beginWindowMove(Window& window) override;
  void titleChanged(Window& window) override;
  void contentSizeChanged(Window& window) override;
  std::optional<Rect> screenVisibleFrame(const Window* window) override;
  std::optional<Rect> screenFrame(const Window* window) override;
  void addChildWindow(Window& parent, Window& child, std::function<Point()> anchor) override;
  void removeChildWindow(Window& child) override;

  // The parent of a child window, or nullptr.
  const Window* parentOf(const Window& child) const;
  // Puts each child of the window (or the child itself) where its anchor says now.
  void placeChildrenOf(const Window& parent);
  void placeChild(const Window& child);
  std::optional<Rect> contentFrameOnScreen(const Window& window) override;
  void frameOriginChanged(Window& window, Point origin) override;
  Size sizeAroundFrame(const Window& window) override;
  bool canKeepWindowAbove(const Window& window) override;

  // Lets every host go (their GtkWindows are destroyed).
  void closeAll();

 private:
  GdkMonitor* monitorFor(const Window* window) const;
  void followParentGeometry(HostWindow& parent);
  // From the first window on: X11 tells of windows moved by the desktop (children follow their parent)
  // and of windows unmapped (the keyboard may need a new home).
  void watchDesktopEvents();
  // Without a window manager nobody gives the keyboard back when the window that had it goes (a menu's
  // popup, a panel): it fell to the desktop's root, and the player ignored keys until a click. The window
  // of ours that was active last takes it again.
  void scheduleKeyboardCheck();
  static gboolean keyboardCheckDue(gpointer self);
  void schedulePlacement();
  static void parentResized(GtkDrawingArea* area, int width, int height, gpointer self);
  static gboolean desktopEvent(GdkDisplay* display, gpointer xevent, gpointer self);
  static gboolean placementDue(gpointer self);
  // The desktop destroyed X windows of ours: their windows close (see HostWindow::closeDestroyedByDesktop)
  // before GDK hears of it, which aborts when it finds a window destroyed under its renderer.
  static gboolean destroyedWindowsDue(gpointer self);
  // Whether a host has the X window now.
  bool hostHasX11Window(unsigned long xid) const;

  struct ChildLink {
    const Window* parent = nullptr;
    std::function<Point()> anchor;
  };

  GtkApplication* application_;
  std::map<const Window*, std::unique_ptr<HostWindow>> hosts_;
  std::map<const Window*, ChildLink> children_;
  std::set<const Window*> released_;      // former children whose host goes once they have closed
  GdkDisplay* watchedDisplay_ = nullptr;  // whose X events tell of windows moved or unmapped
  guint placementIdle_ = 0;
  guint keyboardIdle_ = 0;
  // X windows destroyed by the desktop, with the event that told of it, whose windows close at the next
  // turn; the event then goes on to GDK.
  struct DesktopDestroy {
    const Window* window = nullptr;
    std::shared_ptr<void> event;  // the XEvent
  };
  std::vector<DesktopDestroy> destroyed_;
  std::set<unsigned long> destroyedX11Windows_;  // every X window of ours the desktop destroyed
  std::set<unsigned long> replayed_;             // destroy events handed on to GDK, not seen again
  guint destroyedIdle_ = 0;
};

}  // namespace pal::gtk
