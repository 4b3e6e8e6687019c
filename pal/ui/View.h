#pragma once
// pal::View: a rectangle in a tree of views with the platform's geometry: frame in the superview's
// coordinates, bounds in its own, origin bottom-left unless flipped, subviews resized by their
// autoresizing masks, and points and rectangles converted between any two views of a tree.

#include <cstdint>
#include <functional>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"

namespace pal {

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

class View : public Object {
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

  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  bool isHiddenOrHasHiddenAncestor() const;

  // Subviews from back to front.
  const std::vector<Ref<View>>& subviews() const { return subviews_; }
  // The superview (which owns this view), or nullptr.
  View* superview() const { return superview_; }
  // The window the tree is in; views are not placed in windows yet, so there is none.
  Window* window() const { return nullptr; }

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
  virtual void setNeedsDisplay(bool flag);
  // Marks the part of the bounds that needs drawing; the marks add up until display clears them.
  virtual void setNeedsDisplayInRect(Rect rect);
  // The union of the marked parts (all of the bounds after setNeedsDisplay(true)).
  Rect dirtyRect() const { return dirtyRect_; }

 protected:
  // Runs frame observers; called once per frame change.
  virtual void frameDidChange();

 private:
  // One step between this view and its superview's bounds coordinates (or the base coordinates for a
  // root view, which are unflipped).
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;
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
};

}  // namespace pal
