#pragma once
// pal::Window: the headless window every view tree lives in. It owns the content view and a backing
// bitmap it renders the tree into, delivers events to the view under the mouse (or to the first
// responder for keys), and turns mouse motion into entered, exited and moved events of tracking areas. A
// desktop host feeds it events and shows its bitmap; tests drive it directly. Main thread only.

#include <functional>
#include <string_view>
#include <vector>

#include "pal/ui/Control.h"
#include "pal/ui/Event.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Responder.h"
#include "pal/ui/View.h"

namespace pal {

// The platform's style-mask bits (they combine).
enum WindowStyleMask : unsigned {
  WindowStyleMaskBorderless = 0,
  WindowStyleMaskTitled = 1u << 0,
  WindowStyleMaskClosable = 1u << 1,
  WindowStyleMaskMiniaturizable = 1u << 2,
  WindowStyleMaskResizable = 1u << 3,
  WindowStyleMaskFullSizeContentView = 1u << 15,
};

// Notifications a window posts about itself (the window is the notification's object) on the default centre.
inline constexpr const char* kWindowDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
inline constexpr const char* kWindowDidResignKeyNotification = "NSWindowDidResignKeyNotification";
inline constexpr const char* kWindowDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
inline constexpr const char* kWindowDidResignMainNotification = "NSWindowDidResignMainNotification";
inline constexpr const char* kWindowWillBeginSheetNotification = "NSWindowWillBeginSheetNotification";
inline constexpr const char* kWindowDidEndSheetNotification = "NSWindowDidEndSheetNotification";
// A standard title-bar button was hidden or shown (setStandardButtonHidden).
inline constexpr const char* kWindowStandardButtonsDidChangeNotification =
    "PALWindowStandardButtonsDidChangeNotification";

class DraggingDestination;
class WindowButton;
class WindowHost;
enum class WindowButtonKind;

class Window : public Responder, public ActionTarget {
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
  // The smallest content size the user may resize the window to; 0 x 0 (the default) sets no limit and
  // negative sides are kept as 0. A headless window only keeps it; a host applies it and hears each change
  // through the handler.
  Size minSize() const { return minSize_; }
  void setMinSize(Size size);
  void setMinSizeHandler(std::function<void(Size)> handler) { minSizeHandler_ = std::move(handler); }
  // The largest content size the user may make; 0 x 0 (the default) and unlimited sides set no limit.
  Size maxSize() const { return maxSize_; }
  void setMaxSize(Size size);
  void setMaxSizeHandler(std::function<void(Size)> handler) { maxSizeHandler_ = std::move(handler); }

  // Whether the standard title-bar button of the kind (close, miniaturize, zoom) is hidden from view. A
  // headless window only keeps it; a host applies it and hears each change through the handler.
  bool isStandardButtonHidden(WindowButtonKind kind) const;
  void setStandardButtonHidden(WindowButtonKind kind, bool hidden);
  void setStandardButtonsHandler(std::function<void()> handler) {
    standardButtonsHandler_ = std::move(handler);
  }

  // The window's level on the desktop: 0 is the normal level, a higher one keeps the window above the
  // windows of the normal level (a window pinned on top). A headless window only keeps it; a host applies
  // it and hears each change through the handler.
  int level() const { return level_; }
  void setLevel(int level);
  void setLevelHandler(std::function<void(int)> handler) { levelHandler_ = std::move(handler); }

  // The colour the content area is filled with before the view tree draws (clear by default: a window whose
  // views cover it has no use for one).
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color);
  // Drawing: the whole content area, or the part of it (in base coordinates) that rect covers.
  void display();
  void displayRect(Rect rectInBase);
  // Redraws the union of the views' needs-display marks, then clears them; false when nothing was marked.
  bool displayIfNeeded();
  // The union of the views' needs-display marks (base coordinates) that displayIfNeeded would redraw now;
  // empty when nothing is marked.
  Rect needsDisplayRect() const;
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
  // The key and main changes post their notifications when the state changes.
  bool isMainWindow() const { return isMain_; }
  void makeMainWindow();
  void resignMainWindow();

  // Style: which decorations the window has (titled, closable, miniaturizable, resizable by default).
  unsigned styleMask() const { return styleMask_; }
  void setStyleMask(unsigned mask) { styleMask_ = mask; }
  // Whether the window may take the keyboard: one with a title bar or a resize frame may; a borderless one
  // (a floating preview) is shown without taking the keys from the window the user works in.
  virtual bool canBecomeKeyWindow() const {
    return (styleMask_ & (WindowStyleMaskTitled | WindowStyleMaskResizable)) != 0;
  }
  // The height of the title bar that a titled window without a full-size content view has above its
  // content rectangle.
  static constexpr double kTitlebarHeight = 22;
  // The window's frame: the content area, a visible toolbar above it and the title bar, from (0, 0).
  Rect frame() const;
  // The part of a frame that a window of that style gives to content (toolbar included): the frame less
  // the title bar.
  static Rect contentRectForFrameRect(Rect frame, unsigned styleMask);

  // Toolbar: a band of the given height between the title bar and the content view while visible.
  bool hasToolbar() const { return toolbarHeight_ > 0; }
  double toolbarHeight() const { return toolbarHeight_; }
  // 0 removes the toolbar.
  void setToolbarHeight(double height) { toolbarHeight_ = height > 0 ? height : 0; }
  bool isToolbarVisible() const { return hasToolbar() && toolbarVisible_; }
  void setToolbarVisible(bool visible) { toolbarVisible_ = visible; }
  // The view a host shows in the toolbar band (frame width x toolbar height, above the content) while the
  // toolbar is visible; none by default. It is no part of the content view's tree: the host draws it and
  // hands it the presses made on the band.
  virtual View* toolbarBandView() const { return nullptr; }

  // Sheets: one sheet at a time runs on a window; the window posts will-begin and did-end around it.
  // beginSheet answers false when a sheet is already attached.
  bool beginSheet(const Ref<Window>& sheet);
  void endSheet(const Ref<Window>& sheet);
  Ref<Window> attachedSheet() const { return sheet_; }

  // The window's own drop destination (files dragged onto the window), asked when no view under the mouse
  // takes the drop. Borrowed: whoever sets it clears it before it goes.
  DraggingDestination* draggingDestination() const { return draggingDestination_; }
  void setDraggingDestination(DraggingDestination* destination) { draggingDestination_ = destination; }

  // Whether a left press that no view takes (one that comes through the view tree to the window: the
  // window's background) moves the window as a press on the title area does: a drag from it hands the
  // move to the desktop.
  bool isMovableByWindowBackground() const { return movableByWindowBackground_; }
  void setMovableByWindowBackground(bool movable) { movableByWindowBackground_ = movable; }
  void mouseDown(const Event& event) override;

  // Events the window does not handle go on to its window controller when that is a responder.
  Responder* nextResponder() const override {
    return dynamic_cast<Responder*>(windowController_.lock().get());
  }

  // The desktop host of every window of the process; nullptr (the default) keeps windows headless.
  static WindowHost* host();
  static void setHost(std::shared_ptr<WindowHost> host);

  // The title the host shows for the window.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);

  // Brings the window on screen and makes it key (the host shows it; headless only the state changes).
  void orderFront();

  // The standard window actions, also reachable by name as the target of a control ("performClose:",
  // "performMiniaturize:", "performZoom:"). A headless window only records the state; a host shows it.
  bool isVisible() const { return visible_; }
  void performClose();
  // What a host calls once it has closed or minimised the real window: only the recorded state changes.
  void noteClosed() { visible_ = false; }
  void noteMiniaturized() { miniaturized_ = true; }
  bool isMiniaturized() const { return miniaturized_; }
  void performMiniaturize();
  void deminiaturize() { miniaturized_ = false; }
  bool isZoomed() const { return zoomed_; }
  // Zooms the window (the desktop maximises it) or gives it its size back.
  void performZoom();
  // What a host calls when the desktop zoomed the window or gave it its size back on its own.
  void noteZoomed(bool zoomed) { zoomed_ = zoomed; }
  bool performAction(std::string_view action, Control& sender) override;

  // A new standard title-bar button of the kind, for a window of that style: enabled when the style has
  // a use for it (closable, miniaturizable, resizable), disabled otherwise. Its target and action are
  // left to whoever places it.
  static Ref<WindowButton> standardWindowButton(WindowButtonKind kind, unsigned styleMask);

  // The controller that manages the window (held weakly); it follows the window in the responder chain of
  // actions when it is an ActionResponder.
  Ref<Object> windowController() const { return windowController_.lock(); }
  void setWindowController(const Ref<Object>& controller) { windowController_ = controller; }

  // The responder that gets key events (the window itself when none was chosen).
  Responder* firstResponder() const;
  // Asks the current first responder to resign and the new one to accept and become; nullptr makes the
  // window first responder. false when either refuses (the old one then stays).
  bool makeFirstResponder(Responder* responder);

  // Delivers an event: presses go to the view under the mouse (and later drags and the release to the
  // same view), scrolls and the other buttons' events to the view under the mouse, keys to the first
  // responder; mouse motion updates the tracking areas first. A mouse-exited event without a tracking area
  // means the mouse left the window.
  void sendEvent(const Event& event);
  // The event sendEvent is delivering right now (with this window as its window; the innermost one when
  // deliveries nest), so that views asked during a delivery, hit testing among them, can tell what is being
  // delivered. nullptr outside a delivery; the pointer is good until that delivery returns.
  const Event* currentEvent() const { return currentEvent_; }
  // Something outside the view tree (a context menu's popup) took the pointer during a press and with it
  // the release: the press ends here without a mouse-up, and the mouse is tracked as not dragging again.
  void endMousePressTakenElsewhere() {
    mouseDownView_.reset();
    rightMouseDownView_.reset();
    leftButtonDown_ = false;
  }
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
  std::string title_;
  DraggingDestination* draggingDestination_ = nullptr;
  double backingScale_ = 1;
  Ref<View> contentView_;
  std::unique_ptr<GraphicsContext> context_;
  std::function<void()> needsDisplayHandler_;
  bool viewsNeedDisplay_ = false;
  bool isKey_ = false;
  bool isMain_ = false;
  unsigned styleMask_ = WindowStyleMaskTitled | WindowStyleMaskClosable | WindowStyleMaskMiniaturizable |
                        WindowStyleMaskResizable;
  double toolbarHeight_ = 0;
  bool toolbarVisible_ = true;
  Color backgroundColor_ = Color::clearColor();
  Ref<Window> sheet_;
  bool visible_ = true;
  bool miniaturized_ = false;
  bool zoomed_ = false;
  bool appActive_ = true;
  Weak<Responder> firstResponder_;
  Weak<Object> windowController_;
  Weak<View> mouseDownView_;
  Weak<View> rightMouseDownView_;
  bool leftButtonDown_ = false;
  // A left press on the title area (a view that can move the window): where it was, until the drag that
  // hands the move to the desktop or the release.
  std::optional<Point> titleAreaPress_;
  bool movableByWindowBackground_ = false;
  // A control in the title area takes a press that never became a move as its click, on the release.
  std::optional<Event> titleAreaControlPress_;
  Weak<View> titleAreaControl_;
  std::optional<Point> mouseLocation_;
  bool trackingNeedsUpdate_ = true;
  Size minSize_;
  std::function<void(Size)> minSizeHandler_;
  Size maxSize_;
  std::function<void(Size)> maxSizeHandler_;
  bool standardButtonHidden_[3] = {false, false, false};  // by WindowButtonKind
  std::function<void()> standardButtonsHandler_;
  int level_ = 0;
  std::function<void(int)> levelHandler_;
  const Event* currentEvent_ = nullptr;
};

}  // namespace pal
