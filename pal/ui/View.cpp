/*
 * Maintains a tree of rectangles in which a view owns its subviews through references and they
 * point back with a raw superview_. Only the root of a window's tree holds window_, so window()
 * and the coordinate conversions climb superview_ to reach it. Frame changes funnel into
 * noteFrameChange, which asks for a tracking update, a repaint by the superview and a call to the
 * observers. Redraw requests merely gather in dirtyRect_ and notify the window; display does the
 * drawing. Changes of the tree run their "will" hooks before the links change and their "did"
 * hooks after.
 */
#include "pal/ui/View.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "pal/dispatch/MainThread.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/Autoresizing.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/ViewRenderer.h"
#include "pal/ui/Window.h"

namespace pal {

View::View(Rect frame) : frame_(frame), bounds_({0, 0}, frame.size) {}

// A subview may outlive this view through another reference, so its raw back pointer is cleared
// here; otherwise its next climb to the root would follow a dangling pointer.
View::~View() {
  for (const Ref<View>& subview : subviews_) {
    subview->superview_ = nullptr;
  }
}

// While frameChangeBatch_ is above zero, the noteFrameChange calls inside the two setters do
// nothing. Moving and resizing (0, 0, 10, 10) to (5, 5, 20, 20) therefore reports once, with the
// first rectangle as the old one. The counter must also come down when an override throws, or this
// view would never report a frame change again.
void View::setFrame(Rect frame) {
  MainThread::check("View::setFrame");
  const Rect before = frame_;
  ++frameChangeBatch_;
  try {
    if (frame.origin != frame_.origin) {
      setFrameOrigin(frame.origin);
    }
    // Compared with frame_ as it is now, since an override of setFrameOrigin may have changed the
    // size already.
    if (frame.size != frame_.size) {
      setFrameSize(frame.size);
    }
  } catch (...) {
    --frameChangeBatch_;
    throw;
  }
  --frameChangeBatch_;
  noteFrameChange(before);
}

void View::setFrameOrigin(Point origin) {
  MainThread::check("View::setFrameOrigin");
  const Rect before = frame_;
  frame_.origin = origin;
  noteFrameChange(before);
}

// Keeps the scale and lets the bounds follow: a frame 100 wide over bounds 50 wide has scaleX_ 2,
// so a new width of 200 makes the bounds 100 wide.
void View::setFrameSize(Size size) {
  MainThread::check("View::setFrameSize");
  const Rect before = frame_;
  const Size oldBoundsSize = bounds_.size;
  frame_.size = size;
  bounds_.size = {size.width / scaleX_, size.height / scaleY_};
  // Subview frames are measured in the bounds, so the bounds sizes decide whether they need
  // resizing. This runs before noteFrameChange, so observers find the subviews already laid out.
  if (autoresizesSubviews_ && bounds_.size != oldBoundsSize) {
    resizeSubviewsWithOldSize(oldBoundsSize);
  }
  noteFrameChange(before);
}

void View::setBounds(Rect bounds) {
  MainThread::check("View::setBounds");
  setBoundsOrigin(bounds.origin);
  setBoundsSize(bounds.size);
}

void View::setBoundsOrigin(Point origin) {
  MainThread::check("View::setBoundsOrigin");
  bounds_.origin = origin;
  noteGeometryChangeToWindow();
}

// The frame stays put and the scale absorbs the difference: a frame 200 wide with bounds set to
// 100 gives scaleX_ 2. A zero length on either side gives 1, because setFrameSize and
// fromSuperview divide by the scale. Subviews keep their frames; only setFrameSize autoresizes
// them.
void View::setBoundsSize(Size size) {
  MainThread::check("View::setBoundsSize");
  bounds_.size = size;
  scaleX_ = (size.width != 0 && frame_.size.width != 0) ? frame_.size.width / size.width : 1;
  scaleY_ = (size.height != 0 && frame_.size.height != 0) ? frame_.size.height / size.height : 1;
  noteGeometryChangeToWindow();
}

void View::setHidden(bool hidden) {
  MainThread::check("View::setHidden");
  if (hidden_ == hidden) {
    return;
  }
  hidden_ = hidden;
  noteGeometryChangeToWindow();
  // The superview has to repaint in both directions: hiding uncovers what lies behind, showing
  // covers it again. frame_ is already in the superview's bounds coordinates, so it needs no
  // conversion.
  if (superview_) {
    superview_->setNeedsDisplayInRect(frame_);
  }
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->hidden_) {
      return true;
    }
  }
  return false;
}

void View::addSubview(const Ref<View>& view) {
  MainThread::check("View::addSubview");
  addSubview(view, WindowOrderingMode::Above, nullptr);
}

// Arguments are checked before anything is touched, so a throw leaves both trees as they were. A
// view that is already a subview here is only reordered: superview_ stays the same and no hooks
// run.
void View::addSubview(const Ref<View>& view, WindowOrderingMode place, const View* relativeTo) {
  MainThread::check("View::addSubview");
  if (!view) {
    throw InvalidArgumentException("addSubview: the view is nil");
  }
  // Linking an ancestor below its own descendant would close a cycle, and the loops that climb
  // superview_ would never end.
  if (isDescendantOf(view.get())) {
    throw InvalidArgumentException("addSubview: the view is this view or one of its ancestors");
  }
  if (place == WindowOrderingMode::Out) {
    throw InvalidArgumentException("addSubview: a view is placed above or below another");
  }
  const Ref<View> keep = view;  // the caller's reference may be the one being moved
  const bool moving = view->superview_ == this;
  if (moving) {
    subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
  } else if (view->superview_) {
    // This completes a full removal first. A view that moves between two superviews in the same
    // window is thus told that it leaves the window and then that it enters it again.
    view->removeFromSuperview();
  }
  // Searched only after the erase, since removal shifts positions. Moving A above B in [A, B, C]
  // leaves [B, C], finds B at 0 and inserts at 1, giving [B, A, C]. A view placed relative to
  // itself is no longer in the list and goes to the end or the start.
  auto relative = std::find_if(subviews_.begin(), subviews_.end(), [relativeTo](const Ref<View>& v) {
    return relativeTo && v.get() == relativeTo;
  });
  std::size_t index;
  if (relative == subviews_.end()) {
    index = place == WindowOrderingMode::Above ? subviews_.size() : 0;
  } else {
    index = std::size_t(relative - subviews_.begin()) + (place == WindowOrderingMode::Above ? 1 : 0);
  }
  if (moving) {
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), keep);
    return;
  }
  Window* newWindow = window();
  // Both windows are null when a loose view joins a tree outside a window; the window hooks are
  // then skipped.
  const bool changesWindow = keep->window() != newWindow;
  if (changesWindow) {
    keep->tellWillMoveToWindow(newWindow);
  }
  keep->viewWillMoveToSuperview(this);
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), keep);
  keep->superview_ = this;
  if (changesWindow) {
    keep->tellDidMoveToWindow();
  }
  keep->viewDidMoveToSuperview();
  didAddSubview(keep.get());
  noteGeometryChangeToWindow();
}

void View::removeFromSuperview() {
  MainThread::check("View::removeFromSuperview");
  View* parent = superview_;
  if (!parent) {
    return;
  }
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                         [this](const Ref<View>& v) { return v.get() == this; });
  if (it == parent->subviews_.end()) {
    superview_ = nullptr;
    return;
  }
  const Ref<View> keep = *it;  // the superview's reference may be the last one
  // Read while superview_ is still set, because window() climbs through it and would no longer
  // find the window after the unlinking.
  Window* oldWindow = window();
  if (oldWindow) {
    tellWillMoveToWindow(nullptr);
  }
  parent->willRemoveSubview(this);
  viewWillMoveToSuperview(nullptr);
  // The hooks may have changed the list: look the view up again.
  parent->subviews_.erase(std::remove(parent->subviews_.begin(), parent->subviews_.end(), keep),
                          parent->subviews_.end());
  superview_ = nullptr;
  if (oldWindow) {
    tellDidMoveToWindow();
    oldWindow->setNeedsTrackingUpdate();
    // The freed area shows the superview's content again, so the superview is the one to repaint
    // it.
    parent->setNeedsDisplayInRect(keep->frame_);
  }
  viewDidMoveToSuperview();
}

void View::viewWillMoveToSuperview(View*) {}
void View::viewDidMoveToSuperview() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}
void View::viewWillMoveToWindow(Window*) {}
void View::viewDidMoveToWindow() {}

// Nothing is cached in the descendants, so attaching a whole subtree takes one superview_
// assignment. The cost is a climb of the tree's depth on each call.
Window* View::window() const {
  const View* root = this;
  while (root->superview_) {
    root = root->superview_;
  }
  return root->window_;
}

// During the first round of hooks window() still answers the old window, during the second the new
// one.
void View::setRootWindow(Window* window) {
  if (window_ == window) {
    return;
  }
  tellWillMoveToWindow(window);
  window_ = window;
  tellDidMoveToWindow();
}

// Goes from parent to children. The list is copied after this view's own hook has run, so it
// includes that hook's changes; the copy also keeps the subviews alive if their hooks remove them.
void View::tellWillMoveToWindow(Window* newWindow) {
  viewWillMoveToWindow(newWindow);
  const std::vector<Ref<View>> subviews = subviews_;
  for (const Ref<View>& subview : subviews) {
    subview->tellWillMoveToWindow(newWindow);
  }
}

void View::tellDidMoveToWindow() {
  viewDidMoveToWindow();
  const std::vector<Ref<View>> subviews = subviews_;
  for (const Ref<View>& subview : subviews) {
    subview->tellDidMoveToWindow();
  }
}

void View::noteGeometryChangeToWindow() const {
  if (Window* w = window()) {
    w->setNeedsTrackingUpdate();
  }
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
  // A copy: a subview's resize may add or remove views.
  const std::vector<Ref<View>> subviews = subviews_;
  for (const Ref<View>& subview : subviews) {
    subview->resizeWithOldSuperviewSize(oldSize);
  }
}

// The superview's bounds already have their new size at this point, which is why the old one is
// passed in. Both axes are worked out on a local copy and applied with one setFrame, so observers
// hear once, and setFrameSize carries the resize down to this view's own subviews.
void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (!superview_ || autoresizingMask_ == ViewNotSizable) {
    return;
  }
  const Size newSize = superview_->bounds().size;
  Rect frame = frame_;
  const unsigned mask = autoresizingMask_;
  autoresizeAxis(oldSize.width, newSize.width, frame.origin.x, frame.size.width, mask & ViewMinXMargin,
                 mask & ViewWidthSizable, mask & ViewMaxXMargin);
  autoresizeAxis(oldSize.height, newSize.height, frame.origin.y, frame.size.height, mask & ViewMinYMargin,
                 mask & ViewHeightSizable, mask & ViewMaxYMargin);
  setFrame(frame);
}

// Tokens count up from 1 and are not handed out again after a removal, so a stale token cannot
// remove a newer observer.
std::uint64_t View::addFrameObserver(FrameObserver observer) {
  const std::uint64_t token = nextObserverToken_++;
  frameObservers_.emplace_back(token, std::move(observer));
  return token;
}

void View::removeFrameObserver(std::uint64_t token) {
  std::erase_if(frameObservers_, [token](const auto& entry) { return entry.first == token; });
}

// Does nothing inside a setFrame batch or when the frame ends up equal to the old one. Turning
// postsFrameChanged_ off silences only the observers; tracking and repainting still follow the
// frame.
void View::noteFrameChange(const Rect& before) {
  if (frameChangeBatch_ == 0 && frame_ != before) {
    noteGeometryChangeToWindow();
    // The superview repaints where the view was and where it is now: a view that shrank would otherwise
    // leave its old pixels beside it, and a mark made before it grew covers only its old bounds.
    if (superview_ && !hidden_ && window()) {
      superview_->setNeedsDisplayInRect(before.unionWith(frame_));
    }
    if (postsFrameChanged_) {
      frameDidChange();
    }
  }
}

// An observer added during the round waits for the next change. One that changes the frame again
// starts a nested round at once, since no batch is open here.
void View::frameDidChange() {
  // A copy: an observer may remove itself or others; a removed one that is still in the copy is skipped.
  const auto observers = frameObservers_;
  for (const auto& [token, observer] : observers) {
    const bool stillThere = std::any_of(frameObservers_.begin(), frameObservers_.end(),
                                        [t = token](const auto& entry) { return entry.first == t; });
    if (stillThere) {
      observer(*this);
    }
  }
}

// Measures y as a distance from the view's bottom edge in superview units, then lays it off from
// that edge in the superview's direction. With frame (10, 20, 100, 50), plain bounds and a flipped
// view, (5, 10) lies 40 above the bottom: (15, 60) in an unflipped superview, (15, 30) in a
// flipped one.
Point View::toSuperview(Point p) const {
  const double localX = (p.x - bounds_.origin.x) * scaleX_;
  const double fromOwnBottom = isFlipped() ? frame_.size.height - (p.y - bounds_.origin.y) * scaleY_
                                           : (p.y - bounds_.origin.y) * scaleY_;
  const bool parentFlipped = superview_ && superview_->isFlipped();
  return {frame_.origin.x + localX, parentFlipped ? frame_.origin.y + frame_.size.height - fromOwnBottom
                                                  : frame_.origin.y + fromOwnBottom};
}

// The exact reverse of toSuperview, so a change to one needs its mirror in the other. In the
// unflipped case there, (15, 60) lies 40 above the bottom and comes back as (5, 10).
Point View::fromSuperview(Point p) const {
  const bool parentFlipped = superview_ && superview_->isFlipped();
  const double localX = p.x - frame_.origin.x;
  const double fromOwnBottom =
      parentFlipped ? frame_.origin.y + frame_.size.height - p.y : p.y - frame_.origin.y;
  const double y = isFlipped() ? (frame_.size.height - fromOwnBottom) / scaleY_ : fromOwnBottom / scaleY_;
  return {localX / scaleX_ + bounds_.origin.x, y + bounds_.origin.y};
}

// The root takes a step too, so the result is in the coordinates that hold the root's frame, not
// in the root's bounds.
Point View::toBase(Point p) const {
  for (const View* v = this; v; v = v->superview_) {
    p = v->toSuperview(p);
  }
  return p;
}

// Each step needs a point in the superview's coordinates, so the chain is collected upwards and
// then applied from the root down.
Point View::fromBase(Point p) const {
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) {
    chain.push_back(v);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p = (*it)->fromSuperview(p);
  }
  return p;
}

Point View::convertPointToView(Point point, const View* view) const {
  const Point base = toBase(point);
  return view ? view->fromBase(base) : base;
}

Point View::convertPointFromView(Point point, const View* view) const {
  return fromBase(view ? view->toBase(point) : point);
}

namespace {

// A flip between two views swaps which corner is lower, and plain subtraction would give a
// negative height. Corners (0, 40) and (10, 30) become (0, 30, 10, 10). Two opposite corners are
// enough because the conversions only shift, scale and mirror.
Rect rectFromCorners(Point a, Point b) {
  const double x = std::min(a.x, b.x);
  const double y = std::min(a.y, b.y);
  return {x, y, std::max(a.x, b.x) - x, std::max(a.y, b.y) - y};
}

}  // namespace

Rect View::convertRectToView(Rect rect, const View* view) const {
  return rectFromCorners(convertPointToView({rect.minX(), rect.minY()}, view),
                         convertPointToView({rect.maxX(), rect.maxY()}, view));
}

Rect View::convertRectFromView(Rect rect, const View* view) const {
  return rectFromCorners(convertPointFromView({rect.minX(), rect.minY()}, view),
                         convertPointFromView({rect.maxX(), rect.maxY()}, view));
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) {
      return true;
    }
  }
  return false;
}

// Climbs from this view, itself included, so the first match is the nearest shared one.
View* View::ancestorSharedWithView(const View* view) const {
  if (!view) {
    return nullptr;
  }
  for (const View* a = this; a; a = a->superview_) {
    if (view->isDescendantOf(a)) {
      return const_cast<View*>(a);
    }
  }
  return nullptr;
}

namespace {
// Atomic because redraw requests may come from any thread. Callers load it once into a local, so
// the hook they test is the hook they call.
std::atomic<View::RedrawRequestHook> gRedrawRequestHook{nullptr};
}  // namespace

void View::setRedrawRequestHook(RedrawRequestHook hook) {
  gRedrawRequestHook.store(hook);
}

View::RedrawRequestHook View::redrawRequestHook() {
  return gRedrawRequestHook.load();
}

// Replaces the gathered marks instead of adding to them: true marks the whole bounds, false drops
// every mark without telling the window. The hook comes first, so a request it takes over changes
// nothing here.
void View::setNeedsDisplay(bool flag) {
  if (RedrawRequestHook hook = gRedrawRequestHook.load(); hook && !hook(*this, {false, flag, Rect()})) {
    return;
  }
  needsDisplay_ = flag;
  dirtyRect_ = flag ? bounds_ : Rect();
  if (flag) {
    if (Window* w = window()) {
      w->noteNeedsDisplay();
    }
  }
}

// The hook sees empty rectangles too, since it runs before they are dropped.
void View::setNeedsDisplayInRect(Rect rect) {
  if (RedrawRequestHook hook = gRedrawRequestHook.load(); hook && !hook(*this, {true, true, rect})) {
    return;
  }
  if (rect.isEmpty()) {
    return;
  }
  needsDisplay_ = true;
  dirtyRect_ = dirtyRect_.unionWith(rect);
  if (Window* w = window()) {
    w->noteNeedsDisplay();
  }
}

void View::drawRect(Rect) {}

void View::display() {
  MainThread::check("View::display");
  Window* w = window();
  // A hidden view keeps its marks for when it is shown; one that is merely clipped away entirely
  // has them cleared below.
  if (!w || isHiddenOrHasHiddenAncestor()) {
    return;
  }
  const Rect visible = visibleRect();
  if (!visible.isEmpty()) {
    w->displayRect(convertRectToView(visible, nullptr));
  }
  ViewRenderer::clearNeedsDisplay(*this);
}

void View::displayIfNeeded() {
  MainThread::check("View::displayIfNeeded");
  if (Window* w = window()) {
    w->displayIfNeeded();
  }
}

// Clips in base coordinates, the one system shared by views with different scales and flips. A
// view 100 wide at x 80 in a root 120 wide at the origin spans 80 to 180, is cut to 80 to 120 and
// comes back as 0 to 40. The last intersection keeps rounding from reaching past the bounds.
Rect View::visibleRect() const {
  if (isHiddenOrHasHiddenAncestor()) {
    return Rect();
  }
  Rect visible = convertRectToView(bounds_, nullptr);
  for (const View* a = superview_; a && !visible.isEmpty(); a = a->superview_) {
    visible = visible.intersection(a->convertRectToView(a->bounds_, nullptr));
  }
  return visible.isEmpty() ? Rect() : convertRectFromView(visible, nullptr).intersection(bounds_);
}

Ref<Image> View::cacheDisplayInRect(Rect rect, double scale) {
  return ViewRenderer::imageOfView(*this, rect, scale);
}

// A layer that is already there is kept, so a hosted one is not replaced by a backing layer.
// Turning the wish off releases only a backing layer; a hosted one stays until setLayer changes
// it.
void View::setWantsLayer(bool wants) {
  MainThread::check("View::setWantsLayer");
  wantsLayer_ = wants;
  if (wants && !layer_) {
    layer_ = makeBackingLayer();
    hostsLayer_ = false;
  } else if (!wants && !hostsLayer_) {
    layer_.reset();
  }
  if (layer_) {
    layer_->setBounds(bounds_);
  }
  setNeedsDisplay(true);
}

void View::setLayer(Ref<Layer> layer) {
  MainThread::check("View::setLayer");
  layer_ = std::move(layer);
  // Passing nullptr ends hosting, after which setWantsLayer(true) may make a backing layer.
  hostsLayer_ = layer_ != nullptr;
  if (layer_) {
    layer_->setBounds(bounds_);
    layer_->setGeometryFlipped(isFlipped());
  }
  setNeedsDisplay(true);
}

// An override has to set the flip itself, as setWantsLayer only adds the bounds.
Ref<Layer> View::makeBackingLayer() {
  Ref<Layer> layer = Layer::make();
  layer->setGeometryFlipped(isFlipped());
  return layer;
}

void View::updateLayer() {}

bool View::event(const Event& e) {
  if (e.isUserInput() && !isEnabled()) {
    return false;
  }
  return Responder::event(e);
}

Responder* View::nextResponder() const {
  if (superview_) {
    return superview_;
  }
  return window_;
}

// A point outside the frame ends the search before the subviews, so parts of them that stick out
// cannot be hit. Inside, the point is converted once, because subview frames are in this view's
// bounds coordinates.
View* View::hitTest(Point pointInSuperview) {
  if (hidden_) {
    return nullptr;
  }
  const bool superFlipped = superview_ && superview_->isFlipped();
  if (!frame_.containsMouse(pointInSuperview, superFlipped)) {
    return nullptr;
  }
  const Point local = fromSuperview(pointInSuperview);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (View* hit = (*it)->hitTest(local)) {
      return hit;
    }
  }
  return this;
}

void View::addTrackingArea(const Ref<TrackingArea>& area) {
  MainThread::check("View::addTrackingArea");
  if (!area || std::find(trackingAreas_.begin(), trackingAreas_.end(), area) != trackingAreas_.end()) {
    return;
  }
  area->setInstalled(false);
  trackingAreas_.push_back(area);
  noteGeometryChangeToWindow();
}

// Null areas are never stored, so nullptr matches nothing.
void View::removeTrackingArea(const TrackingArea* area) {
  MainThread::check("View::removeTrackingArea");
  std::erase_if(trackingAreas_, [area](const Ref<TrackingArea>& a) { return a.get() == area; });
}

void View::updateTrackingAreas() {}

}  // namespace pal
