#pragma once
// pal::Window: the headless window every view tree lives in. It owns the content view and a backing
// bitmap it renders the tree into, delivers events to the view under the mouse (or to the first
// responder for keys), and turns mouse motion into entered, exited and moved events of tracking areas. A
// desktop host feeds it events and shows its bitmap; tests drive it directly. Main thread only.

#include <functional>
#include <vector>

#include "pal/ui/Event.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Responder.h"
#include "pal/ui/View.h"

namespace pal {

class Window : public Responder {
 public:
  // A window whose content area is size points; the content view is a plain view filling it.
  static Ref<Window> make(Size contentSize, double backingScaleFactor = 1);
  ~Window() override;

  View* contentView() const { return contentView_.get(); }
  // The view takes the whole content area (its frame becomes {0, 0, content size}). nullptr is refused.
  void setContentView(const Ref<View>& view);
  Size contentSize() const { return contentSize_; }
  // Resizes the content view by its autoresizing rules and redraws.
  void setContentSize(Size size);
  // Pixels per point of the backing bitmap: 1 or 2 (other values are taken as the nearer of the two).
  double backingScaleFactor() const { return backingScale_; }
  void setBackingScaleFactor(double scale);

  // Drawing: the whole content area, or the part of it (in base coordinates) that rect covers.
  void display();
  void displayRect(Rect rectInBase);
  // Redraws the union of the views' needs-display marks, then clears them; false when nothing was marked.
  bool displayIfNeeded();
  // The backing bitmap as last drawn (content size x scale pixels; transparent until drawn).
  Ref<Image> backingImage() const;
  cairo_surface_t* backingSurface() const { return context_ ? cairo_get_target(context_->cairo()) : nullptr; }
  // Called (at most once until the next display) when a view of the tree asks to be redrawn, so that a
  // host can schedule a display.
  void setNeedsDisplayHandler(std::function<void()> handler) { needsDisplayHandler_ = std::move(handler); }
  bool viewsNeedDisplay() const { return viewsNeedDisplay_; }

  // Key and activation state: tracking areas active in the key window or the active application follow
  // these.
  bool isKeyWindow() const { return isKey_; }
  void makeKeyWindow();
  void resignKeyWindow();
  bool isApplicationActive() const { return appActive_; }
  void setApplicationActive(bool active) { appActive_ = active; }

  // The responder that gets key events (the window itself when none was chosen).
  Responder* firstResponder() const;
  // Asks the current first responder to resign and the new one to accept and become; nullptr makes the
  // window first responder. false when either refuses (the old one then stays).
  bool makeFirstResponder(Responder* responder);

  // Delivers an event: presses go to the view under the mouse (and later drags and the release to the
  // same view), scrolls to the view under the mouse, keys to the first responder; mouse motion updates
  // the tracking areas first. A mouse-exited event without a tracking area means the mouse left the
  // window.
  void sendEvent(const Event& event);
  // Where the mouse was last seen, in base coordinates (no value before the first mouse event or after
  // it left the window).
  std::optional<Point> mouseLocationOutsideOfEventStream() const { return mouseLocation_; }

  // Views say that their geometry, tree or tracking areas changed: updateTrackingAreas runs on every view
  // before the next mouse event is tracked.
  void setNeedsTrackingUpdate() { trackingNeedsUpdate_ = true; }
  void noteNeedsDisplay();

  std::string className() const override { return "pal::Window"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  Window(PrivateTag, Size contentSize, double backingScaleFactor);

 private:
  struct Tracked {
    Ref<TrackingArea> area;
    Weak<View> view;
  };

  void makeBacking();
  void updateTrackingAreasOfTree(View& view);
  std::vector<Tracked> collectTrackingAreas();
  bool isActive(const TrackingArea& area, const View& view) const;
  bool contains(const TrackingArea& area, const View& view, Point base) const;
  void trackMouse(const Event& event, bool mouseLeftWindow);
  void deliver(const Ref<TrackingArea>& area, EventType type, const Event& cause);
  View* viewUnder(Point base) const;

  Size contentSize_;
  double backingScale_ = 1;
  Ref<View> contentView_;
  std::unique_ptr<GraphicsContext> context_;
  std::function<void()> needsDisplayHandler_;
  bool viewsNeedDisplay_ = false;
  bool isKey_ = false;
  bool appActive_ = true;
  Weak<Responder> firstResponder_;
  Weak<View> mouseDownView_;
  Weak<View> rightMouseDownView_;
  bool leftButtonDown_ = false;
  std::optional<Point> mouseLocation_;
  bool trackingNeedsUpdate_ = true;
};

}  // namespace pal
