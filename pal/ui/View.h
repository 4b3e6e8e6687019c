#pragma once
// pal::View: a rectangle in a tree of views with the platform's geometry: frame in the superview's
// coordinates, bounds in its own, origin bottom-left unless flipped, subviews resized by their
// autoresizing masks, and points and rectangles converted between any two views of a tree. Views draw in
// drawRect, may be backed by a layer, and take input through Responder's handlers. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"
#include "pal/ui/Layer.h"
#include "pal/ui/Responder.h"
#include "pal/ui/TrackingArea.h"

namespace pal {

class GraphicsContext;
class Menu;
class Window;

// Which parts of a view stretch when its superview changes size (bits combine).
enum AutoresizingMask : unsigned {
  ViewNotSizable = 0,
  ViewMinXMargin = 1,
  ViewWidthSizable = 2,
  ViewMaxXMargin = 4,
  ViewMinYMargin = 8,
  ViewHeightSizable = 16,
  ViewMaxYMargin = 32,
};

// Where addSubview places a view relative to a sibling.
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

class View : public Responder {
 public:
  explicit View(Rect frame = {});
  ~View() override;

  // Frame: the view's rectangle in its superview's coordinates.
  Rect frame() const { return frame_; }
  // Sets origin and size through setFrameOrigin and setFrameSize (so their overrides run); frame
  // observers hear of it once.
  virtual void setFrame(Rect frame);
  virtual void setFrameOrigin(Point origin);
  // Changes the bounds size with it (keeping the bounds' scale) and, with autoresizesSubviews, resizes the
  // subviews by their masks.
  virtual void setFrameSize(Size size);

  // Bounds: the view's own coordinate system. Its size differs from the frame's only when set so, which
  // scales what the view shows.
  Rect bounds() const { return bounds_; }
  virtual void setBounds(Rect bounds);
  virtual void setBoundsOrigin(Point origin);
  virtual void setBoundsSize(Size size);

  // Whether y grows downwards from the top of the bounds.
  virtual bool isFlipped() const { return false; }
  // Whether a press on this view (when it is the view under the mouse) is the window's title area: a drag
  // from it moves the window and a double click zooms it, and the view gets no mouse events of its own.
  virtual bool mouseDownCanMoveWindow() const { return false; }

  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;

  // Subviews from back to front.
  const std::vector<Ref<View>>& subviews() const { return subviews_; }
  // The superview (which owns this view), or nullptr.
  View* superview() const { return superview_; }
  // The window whose content view is the root of this view's tree, or nullptr.
  Window* window() const;

  // Adds the view in front of the others; it leaves its previous superview first (a view already here
  // moves to the front). Throws pal::InvalidArgumentException for nullptr, this view, or an ancestor.
  void addSubview(const Ref<View>& view);
  // Adds above or below relativeTo; when relativeTo is nullptr or not a subview, above or below all.
  void addSubview(const Ref<View>& view, WindowOrderingMode place, const View* relativeTo);
  void removeFromSuperview();

  // Called around changes of the tree; the defaults do nothing.
  virtual void viewWillMoveToSuperview(View* newSuperview);
  virtual void viewDidMoveToSuperview();
  virtual void didAddSubview(View* subview);
  virtual void willRemoveSubview(View* subview);
  // Called on every view of a subtree that enters or leaves a window; the defaults do nothing.
  virtual void viewWillMoveToWindow(Window* newWindow);
  virtual void viewDidMoveToWindow();

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
  // Tells each subview its superview's bounds size was oldSize.
  virtual void resizeSubviewsWithOldSize(Size oldSize);
  // Moves and stretches this view by its mask after its superview's bounds changed from oldSize. On each
  // axis the change is shared among the flexible parts (margins and size) in proportion to their current
  // lengths, or equally when those lengths add up to nothing.
  virtual void resizeWithOldSuperviewSize(Size oldSize);

  // Frame observers run after each change of the frame while postsFrameChangedNotifications is on.
  using FrameObserver = std::function<void(View& view)>;
  std::uint64_t addFrameObserver(FrameObserver observer);
  void removeFrameObserver(std::uint64_t token);
  bool postsFrameChangedNotifications() const { return postsFrameChanged_; }
  void setPostsFrameChangedNotifications(bool value) { postsFrameChanged_ = value; }

  // Conversions between this view's bounds coordinates and another view's; nullptr means the base
  // coordinates of the tree (the window's: unflipped, with the root view's frame in them).
  Point convertPointToView(Point point, const View* view) const;
  Point convertPointFromView(Point point, const View* view) const;
  // The smallest rectangle holding the converted corners.
  Rect convertRectToView(Rect rect, const View* view) const;
  Rect convertRectFromView(Rect rect, const View* view) const;

  // True for the view itself and for any view in its subtree.
  bool isDescendantOf(const View* view) const;
  // The nearest view that both are descendants of, or nullptr when they are in different trees.
  View* ancestorSharedWithView(const View* view) const;

  bool needsDisplay() const { return needsDisplay_; }
  // A process-wide hook that setNeedsDisplay and setNeedsDisplayInRect call, from whatever thread asks,
  // before their own work. It answers whether the request goes on there; false means the hook has taken
  // it over (it may ask again later, for instance from the main thread). None by default; a hook is meant
  // to be set once, before views are made.
  struct RedrawRequest {
    bool inRect = false;  // setNeedsDisplayInRect(rect) when true, else setNeedsDisplay(flag)
    bool flag = true;
    Rect rect;
  };
  using RedrawRequestHook = bool (*)(View& view, const RedrawRequest& request);
  static void setRedrawRequestHook(RedrawRequestHook hook);
  static RedrawRequestHook redrawRequestHook();
  virtual void setNeedsDisplay(bool flag);
  // Marks the part of the bounds that needs drawing; the marks add up until display clears them.
  virtual void setNeedsDisplayInRect(Rect rect);
  // The union of the marked parts (all of the bounds after setNeedsDisplay(true)).
  Rect dirtyRect() const { return dirtyRect_; }

  // Drawing. drawRect draws the view's own content into GraphicsContext::current(), whose user space is
  // the bounds (clipped to them); subviews draw afterwards, over it. The default draws nothing.
  virtual void drawRect(Rect dirtyRect);
  // A view that fills its bounds with opaque paint may say so; nothing relies on it yet.
  virtual bool isOpaque() const { return false; }
  // Redraws the view's part of its window now and clears the needs-display marks of its subtree; nothing
  // happens outside a window.
  void display();
  // Redraws what the marks of the window's tree ask for, then clears them.
  void displayIfNeeded();
  // The part of the bounds not clipped away by the superviews (empty when none shows).
  Rect visibleRect() const;
  // A bitmap of rect (in bounds coordinates) showing the view and its subviews, drawn on a transparent
  // background at scale pixels per point; the marks stay as they are. nullptr for an empty rect.
  Ref<Image> cacheDisplayInRect(Rect rect, double scale = 1);

  // Layers. A view that wants a layer gets one from makeBackingLayer (backed: the view still draws into
  // it); a layer given with setLayer is hosted (the view draws nothing itself, the layer does). The layer
  // always takes the view's bounds.
  bool wantsLayer() const { return wantsLayer_; }
  void setWantsLayer(bool wants);
  const Ref<Layer>& layer() const { return layer_; }
  void setLayer(Ref<Layer> layer);
  virtual Ref<Layer> makeBackingLayer();
  // With true, updateLayer replaces drawRect for a layer-backed view.
  virtual bool wantsUpdateLayer() const { return false; }
  virtual void updateLayer();
  bool hostsLayer() const { return layer_ && hostsLayer_; }

  // Input. event() drops presses, releases, drags, scrolls and keys while the view is not enabled, and
  // passes everything else to the typed handlers.
  bool event(const Event& event) override;
  // A superview, else the window of a content view.
  Responder* nextResponder() const override;
  // Controls answer their enabled state; plain views are always enabled.
  virtual bool isEnabled() const { return true; }
  // The farthest descendant (or this view) under point, given in the superview's coordinates; nullptr
  // when the point is outside the frame or the view is hidden. Later subviews are tried first.
  virtual View* hitTest(Point pointInSuperview);

  // Tracking areas of this view (rectangles in bounds coordinates).
  void addTrackingArea(const Ref<TrackingArea>& area);
  void removeTrackingArea(const TrackingArea* area);
  const std::vector<Ref<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
  // Called by the window before it next tracks the mouse after the view's geometry or tree changed, so
  // that the view can rebuild its areas; the default does nothing.
  virtual void updateTrackingAreas();

  // The name by which a view is found again (the reuse pools of grid and table views); empty for none.
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  // Called on a pooled view just before it is handed out again; the default does nothing.
  virtual void prepareForReuse() {}
  // The view's context menu (views that show one on a right click use it), or nullptr.
  const Ref<Menu>& menu() const { return menu_; }
  void setMenu(Ref<Menu> menu) { menu_ = std::move(menu); }

 protected:
  // Runs frame observers; called once per frame change.
  virtual void frameDidChange();

 private:
  // One step between this view and its superview's bounds coordinates (or the base coordinates for a
  // root view, which are unflipped).
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;
  friend class Window;
  friend class ViewRenderer;
  double boundsScaleX() const { return scaleX_; }
  double boundsScaleY() const { return scaleY_; }
  void setRootWindow(Window* window);
  void tellWillMoveToWindow(Window* newWindow);
  void tellDidMoveToWindow();
  void noteGeometryChangeToWindow() const;
  Point toBase(Point p) const;
  Point fromBase(Point p) const;
  void removeSubviewAt(std::size_t index);
  void insertSubview(const Ref<View>& view, std::size_t index);
  void noteFrameChange(const Rect& before);

  Rect frame_;
  Rect bounds_;
  double scaleX_ = 1;  // frame size / bounds size, 1 until the bounds size is set apart from the frame's
  double scaleY_ = 1;
  View* superview_ = nullptr;  // cleared by the superview when it lets go of this view or is destroyed
  std::vector<Ref<View>> subviews_;
  unsigned autoresizingMask_ = ViewNotSizable;
  bool autoresizesSubviews_ = true;
  bool hidden_ = false;
  bool needsDisplay_ = false;
  Rect dirtyRect_;
  bool postsFrameChanged_ = true;
  int frameChangeBatch_ = 0;  // > 0 while setFrame applies origin and size as one change
  std::uint64_t nextObserverToken_ = 1;
  std::vector<std::pair<std::uint64_t, FrameObserver>> frameObservers_;
  Window* window_ = nullptr;  // set on a window's content view only
  bool wantsLayer_ = false;
  bool hostsLayer_ = false;
  Ref<Layer> layer_;
  std::vector<Ref<TrackingArea>> trackingAreas_;
  std::string identifier_;
  Ref<Menu> menu_;
};

}  // namespace pal
