#pragma once
// pal::WindowHost: what shows windows on a desktop. Headless (no host installed) a window only records its
// state; with a host, ordering a window in, closing, minimising, retitling and resizing it from the program
// reach the real window. The desktop host installs one for the process (Window::setHost).

#include <functional>
#include <optional>
#include <string>

#include "pal/ui/Geometry.h"

namespace pal {

class Window;

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // The window comes on screen (shown the first time it is asked) and becomes key.
  virtual void orderFront(Window& window) = 0;
  // The window leaves the screen as a close does: will-close is posted first.
  virtual void close(Window& window) = 0;
  virtual void miniaturize(Window& window) = 0;
  // The window is zoomed (maximised) or given its size back, as Window::isZoomed now says.
  virtual void zoom(Window& /*window*/) {}
  // The user drags the window's title area with the button still held from the window's last press: the
  // desktop moves the window from here on, until the button is released.
  virtual void beginWindowMove(Window& /*window*/) {}
  virtual void titleChanged(Window& window) = 0;
  // The program changed the content size (a host's own resize does not come back here).
  virtual void contentSizeChanged(Window& window) = 0;
  // The visible part of the screen the window is on (or of the primary screen), in points with the origin
  // at the screen's bottom left; nothing when there is no screen.
  virtual std::optional<Rect> screenVisibleFrame(const Window* window) = 0;
  virtual std::optional<Rect> screenFrame(const Window* window) = 0;
  // A child window (a panel of a window): it stays above its parent, keeps the bottom-left corner of its
  // frame at the point `anchor` answers (in the parent's base coordinates) whenever either window moves or
  // changes size, and goes when the parent closes. A host that places no windows ignores it.
  virtual void addChildWindow(Window& /*parent*/, Window& /*child*/, std::function<Point()> /*anchor*/) {}
  virtual void removeChildWindow(Window& /*child*/) {}

  // Placement, for windows that keep a frame origin of their own (screen points, origin at the screen's
  // bottom left). Where the desktop shows the window's content now: nothing while it is not on screen or
  // the desktop cannot tell.
  virtual std::optional<Rect> contentFrameOnScreen(const Window&) { return std::nullopt; }
  // The program put the window's frame at the origin (the bottom-left corner of its content, as
  // contentFrameOnScreen reads it): the desktop moves it there.
  virtual void frameOriginChanged(Window&, Point) {}
  // How much wider and taller than its frame the desktop shows the window (what the host puts around the
  // content: a menu bar, a frame drawn by the toolkit); 0 x 0 when nothing or not known.
  virtual Size sizeAroundFrame(const Window&) { return {}; }
  // Whether the desktop can keep the window above the others (a level above the normal one); a desktop
  // that gives no way to do it answers false, and the program should not claim it did.
  virtual bool canKeepWindowAbove(const Window&) { return true; }
};

}  // namespace pal
