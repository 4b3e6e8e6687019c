/*
 * Keeps a tree of views drawn into a bitmap and routes input events through that tree, telling an
 * optional process-wide host about state changes. Drawing requests are collected as marks on the
 * views, joined into one rectangle in base coordinates and redrawn by displayRect, which the
 * display methods go through. Input enters at sendEvent, which picks a target by hit testing, by
 * the remembered press or by the first responder, and calls trackMouse to turn pointer positions
 * into tracking area events. The press fields (the pressed views, the title area press and the
 * left button flag) carry a gesture from its press to its release, so their order of update
 * matters. Without a host the same calls only change the recorded state.
 */
#include "pal/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "pal/dispatch/MainThread.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/ViewRenderer.h"
#include "pal/ui/WindowButton.h"
#include "pal/ui/WindowHost.h"

namespace pal {

// The scale snaps to 1 or 2 at 1.5: a factor of 1.25 gives 1, and 1.5 or 3 gives 2. The content
// view is still null here; make attaches it once the object exists.
Window::Window(PrivateTag, Size contentSize, double backingScaleFactor)
    : contentSize_(contentSize), backingScale_(backingScaleFactor >= 1.5 ? 2 : 1) {
  makeBacking();
}

Ref<Window> Window::make(Size contentSize, double backingScaleFactor) {
  auto window = std::make_shared<Window>(PrivateTag{}, contentSize, backingScaleFactor);
  window->setContentView(std::make_shared<View>(Rect({0, 0}, contentSize)));
  return window;
}

// The content view is shared and may outlive the window, so its pointer back to the window is
// cleared here.
Window::~Window() {
  if (contentView_) {
    contentView_->setRootWindow(nullptr);
  }
}

// Replaces the bitmap rather than resizing it, so whatever was drawn is gone and callers that
// change size or scale must redraw.
void Window::makeBacking() {
  context_ = GraphicsContext::makeBitmap(contentSize_, backingScale_);
}

void Window::setContentView(const Ref<View>& view) {
  MainThread::check("Window::setContentView");
  if (!view) {
    throw InvalidArgumentException("Window: the content view is nil");
  }
  if (view == contentView_) {
    return;
  }
  // The argument is a reference and may be the very slot that removeFromSuperview empties; this
  // copy keeps the view alive through the move.
  const Ref<View> keep = view;
  keep->removeFromSuperview();
  // The old view is detached before the slot is overwritten, while the window still holds a
  // reference to it.
  if (contentView_) {
    contentView_->setRootWindow(nullptr);
  }
  contentView_ = keep;
  keep->setFrame(Rect({0, 0}, contentSize_));
  keep->setRootWindow(this);
  trackingNeedsUpdate_ = true;
  keep->setNeedsDisplay(true);
}

namespace {
// A function-local static is built on first use, so the slot is usable whatever the order in which
// other globals are initialised.
std::shared_ptr<WindowHost>& installedHost() {
  static std::shared_ptr<WindowHost> host;
  return host;
}
}  // namespace

WindowHost* Window::host() {
  return installedHost().get();
}

void Window::setHost(std::shared_ptr<WindowHost> host) {
  installedHost() = std::move(host);
}

void Window::setTitle(std::string title) {
  MainThread::check("Window::setTitle");
  if (title == title_) {
    return;
  }
  title_ = std::move(title);
  if (WindowHost* h = host()) {
    h->titleChanged(*this);
  }
}

// With a host the key state is not touched here and is left to the host; headless, the window
// makes itself key, but only if its style allows it. A miniaturized window counts as restored
// either way.
void Window::orderFront() {
  MainThread::check("Window::orderFront");
  visible_ = true;
  miniaturized_ = false;
  if (WindowHost* h = host()) {
    h->orderFront(*this);
  } else if (canBecomeKeyWindow()) {
    makeKeyWindow();
  }
}

// The order matters: the new size is stored first because makeBacking and display read it, and the
// full redraw comes last because the fresh bitmap holds nothing. Bitmap and redraw happen even for
// an equal size; only the host call depends on a real change.
void Window::setContentSize(Size size) {
  MainThread::check("Window::setContentSize");
  const bool changed = size != contentSize_;
  contentSize_ = size;
  makeBacking();
  contentView_->setFrame(Rect({0, 0}, size));
  display();
  if (changed) {
    if (WindowHost* h = host()) {
      h->contentSizeChanged(*this);
    }
  }
}

void Window::setBackingScaleFactor(double scale) {
  MainThread::check("Window::setBackingScaleFactor");
  backingScale_ = scale >= 1.5 ? 2 : 1;
  makeBacking();
  display();
}

void Window::displayRect(Rect rectInBase) {
  MainThread::check("Window::displayRect");
  // Whole points (whole pixels at either scale): a dirty rectangle with a fractional edge cleared its edge
  // pixels only in part, leaving a trace of what was drawn there before (a hovered cell's border).
  const Rect area = rectInBase.integral().intersection(Rect({0, 0}, contentSize_));
  // A rectangle wholly outside the content area ends here, before any graphics state is saved.
  if (area.isEmpty()) {
    return;
  }
  GraphicsContext& context = *context_;
  // The clip set below lasts until the matching restore; without the pair each redraw would narrow
  // the area open to the next one.
  context.saveGraphicsState();
  context.clipToRect(area);
  // Old pixels are cleared first because the background may be partly or fully transparent, and
  // blending over them would let the previous drawing show through.
  context.fillRect(area, CompositingOperation::Clear);
  if (backgroundColor_.alpha > 0) {
    context.setFillColor(backgroundColor_);
    context.fillRect(area);
  }
  ViewRenderer::enterSubview(*contentView_, context);
  // The nullptr stands for the window's base coordinates; the view is handed the area in its own
  // coordinates.
  ViewRenderer::drawView(*contentView_, context, contentView_->convertRectFromView(area, nullptr));
  context.restoreGraphicsState();
}

void Window::setBackgroundColor(Color color) {
  backgroundColor_ = color;
  if (contentView_) {
    contentView_->setNeedsDisplay(true);
  }
}

// Draws everything whether marked or not, then drops the marks and the flag so that the next
// request calls the needs-display handler again.
void Window::display() {
  MainThread::check("Window::display");
  displayRect(Rect({0, 0}, contentSize_));
  ViewRenderer::clearNeedsDisplay(*contentView_);
  viewsNeedDisplay_ = false;
}

namespace {

// Walks the tree and joins the marks into one bounding box. Marks at (0, 0, 10, 10) and (90, 90,
// 10, 10) in base coordinates give (0, 0, 100, 100), so unmarked views in between are redrawn too.
// A hidden view cuts off its whole subtree, and a mark counts only where it overlaps the view's
// bounds.
Rect dirtyUnionInBase(const View& view) {
  if (view.isHidden()) {
    return Rect();
  }
  Rect dirty;
  if (view.needsDisplay()) {
    const Rect mark = view.dirtyRect().intersection(view.bounds());
    if (!mark.isEmpty()) {
      dirty = view.convertRectToView(mark, nullptr);
    }
  }
  for (const Ref<View>& subview : view.subviews()) {
    dirty = dirty.unionWith(dirtyUnionInBase(*subview));
  }
  return dirty;
}

}  // namespace

bool Window::displayIfNeeded() {
  MainThread::check("Window::displayIfNeeded");
  const Rect dirty = dirtyUnionInBase(*contentView_);
  viewsNeedDisplay_ = false;
  if (dirty.isEmpty()) {
    // Marks can exist although their union is empty, on hidden views or wholly outside a view's
    // bounds, so they are cleared here as well.
    ViewRenderer::clearNeedsDisplay(*contentView_);
    return false;
  }
  displayRect(dirty);
  ViewRenderer::clearNeedsDisplay(*contentView_);
  return true;
}

Rect Window::needsDisplayRect() const {
  return contentView_ ? dirtyUnionInBase(*contentView_) : Rect();
}

Ref<Image> Window::backingImage() const {
  return context_->makeImage();
}

// Many requests become one handler call: the flag stays up until a display lowers it. It is raised
// before the call, so a request made inside the handler returns at once.
void Window::noteNeedsDisplay() {
  if (viewsNeedDisplay_) {
    return;
  }
  viewsNeedDisplay_ = true;
  if (needsDisplayHandler_) {
    needsDisplayHandler_();
  }
}

namespace {

// Needs a window that a shared pointer owns, as make provides; shared_from_this throws otherwise,
// so this can't be used from the constructor or the destructor.
void postAbout(Window& window, const char* name) {
  NotificationCenter::defaultCenter().post(name, window.shared_from_this());
}

}  // namespace

void Window::makeKeyWindow() {
  MainThread::check("Window::makeKeyWindow");
  if (!isKey_) {
    // The state changes before the post, so observers that ask the window see the new value. The
    // same order holds in the other key and main methods, and a call that changes nothing posts
    // nothing.
    isKey_ = true;
    postAbout(*this, kWindowDidBecomeKeyNotification);
  }
}

void Window::resignKeyWindow() {
  if (isKey_) {
    isKey_ = false;
    postAbout(*this, kWindowDidResignKeyNotification);
  }
}

void Window::makeMainWindow() {
  MainThread::check("Window::makeMainWindow");
  if (!isMain_) {
    isMain_ = true;
    postAbout(*this, kWindowDidBecomeMainNotification);
  }
}

void Window::resignMainWindow() {
  if (isMain_) {
    isMain_ = false;
    postAbout(*this, kWindowDidResignMainNotification);
  }
}

// For a titled window with 400 x 300 content and a visible toolbar of 30, the height is 300 + 30 +
// 22 = 352; with a full-size content view the title bar adds nothing and it is 330. The origin is
// fixed at (0, 0), not a place on the desktop.
Rect Window::frame() const {
  double height = contentSize_.height + (isToolbarVisible() ? toolbarHeight_ : 0);
  if ((styleMask_ & WindowStyleMaskTitled) && !(styleMask_ & WindowStyleMaskFullSizeContentView)) {
    height += kTitlebarHeight;
  }
  return Rect(0, 0, contentSize_.width, height);
}

// Takes off only the title bar: a titled frame 352 high gives 330, still including any toolbar. A
// frame lower than the title bar gives height 0 rather than a negative one.
Rect Window::contentRectForFrameRect(Rect frame, unsigned styleMask) {
  if ((styleMask & WindowStyleMaskTitled) && !(styleMask & WindowStyleMaskFullSizeContentView)) {
    frame.size.height = std::max(0.0, frame.size.height - kTitlebarHeight);
  }
  return frame;
}

bool Window::beginSheet(const Ref<Window>& sheet) {
  MainThread::check("Window::beginSheet");
  if (!sheet || sheet_) {
    return false;
  }
  // Posted before the sheet is stored, so observers of this notification still find no attached
  // sheet.
  postAbout(*this, kWindowWillBeginSheetNotification);
  sheet_ = sheet;
  return true;
}

void Window::endSheet(const Ref<Window>& sheet) {
  MainThread::check("Window::endSheet");
  if (!sheet || sheet != sheet_) {
    return;
  }
  // Released before the post, so an observer of the did-end notification can begin the next sheet
  // right away.
  sheet_.reset();
  postAbout(*this, kWindowDidEndSheetNotification);
}

void Window::performClose() {
  MainThread::check("Window::performClose");
  // The host is asked only while the window counts as visible, so closing twice reaches it once.
  if (WindowHost* h = host(); h && visible_) {
    h->close(*this);
  }
  visible_ = false;
}

void Window::performZoom() {
  // Flipped before the host is called, so the host reads the state the window is going to, not the
  // one it leaves.
  zoomed_ = !zoomed_;
  if (WindowHost* h = host()) {
    h->zoom(*this);
  }
}

void Window::performMiniaturize() {
  // The flag is tested before it is set below, so a window already miniaturized is not sent to the
  // host again.
  if (WindowHost* h = host(); h && !miniaturized_) {
    h->miniaturize(*this);
  }
  miniaturized_ = true;
}

Ref<WindowButton> Window::standardWindowButton(WindowButtonKind kind, unsigned styleMask) {
  auto button = std::make_shared<WindowButton>(kind);
  // Closable is the default need, used for any kind other than the two tested below. A style of
  // titled and closable alone thus gives an enabled close button but disabled miniaturize and zoom
  // buttons.
  unsigned needs = WindowStyleMaskClosable;
  if (kind == WindowButtonKind::Miniaturize) {
    needs = WindowStyleMaskMiniaturizable;
  } else if (kind == WindowButtonKind::Zoom) {
    needs = WindowStyleMaskResizable;
  }
  button->setEnabled((styleMask & needs) != 0);
  return button;
}

// The names must match exactly, colon included; any other name changes nothing and returns false,
// so the caller can tell the action was not taken.
bool Window::performAction(std::string_view action, Control& /*sender*/) {
  if (action == "performClose:") {
    performClose();
  } else if (action == "performMiniaturize:") {
    performMiniaturize();
  } else if (action == "performZoom:") {
    performZoom();
  } else {
    return false;
  }
  return true;
}

Responder* Window::firstResponder() const {
  const Ref<Responder> responder = firstResponder_.lock();
  if (!responder) {
    return const_cast<Window*>(this);
  }
  // A view that has left the window no longer answers for it.
  if (auto* view = dynamic_cast<View*>(responder.get()); view && view->window() != this) {
    return const_cast<Window*>(this);
  }
  // The local reference ends with this return, so the raw pointer is good only as long as
  // something else owns the responder.
  return responder.get();
}

bool Window::makeFirstResponder(Responder* responder) {
  MainThread::check("Window::makeFirstResponder");
  Responder* current = firstResponder();
  if (responder == nullptr) {
    responder = this;
  }
  if (current == responder) {
    return true;
  }
  // The window is the fallback responder and is not asked to resign; any other current responder
  // can stop the change here, before anything has been altered.
  if (current != this && !current->resignFirstResponder()) {
    return false;
  }
  firstResponder_.reset();
  if (responder == this) {
    return true;
  }
  if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) {
    return false;
  }
  // Held weakly: a responder that is destroyed later simply stops answering, and firstResponder
  // falls back to the window.
  firstResponder_ = std::dynamic_pointer_cast<Responder>(responder->shared_from_this());
  return true;
}

View* Window::viewUnder(Point base) const {
  return contentView_->hitTest(base);
}

void Window::setMaxSize(Size size) {
  MainThread::check("Window::setMaxSize");
  // Clamping comes before the comparison, so (-5, 200) is kept as (0, 200) and a later (-1, 200)
  // counts as no change. The handler gets the clamped size.
  const Size limited{std::max(0.0, size.width), std::max(0.0, size.height)};
  if (limited.width == maxSize_.width && limited.height == maxSize_.height) {
    return;
  }
  maxSize_ = limited;
  if (maxSizeHandler_) {
    maxSizeHandler_(maxSize_);
  }
}

void Window::setMinSize(Size size) {
  // Works as setMaxSize does: clamp, compare, store, then tell the handler. The two limits are not
  // checked against each other.
  MainThread::check("Window::setMinSize");
  const Size limited{std::max(0.0, size.width), std::max(0.0, size.height)};
  if (limited.width == minSize_.width && limited.height == minSize_.height) {
    return;
  }
  minSize_ = limited;
  if (minSizeHandler_) {
    minSizeHandler_(minSize_);
  }
}

bool Window::isStandardButtonHidden(WindowButtonKind kind) const {
  const auto index = static_cast<std::size_t>(kind);
  // A kind beyond the array reads as not hidden, and the bounds test must come first to keep the
  // index in range.
  return index < std::size(standardButtonHidden_) && standardButtonHidden_[index];
}

void Window::setStandardButtonHidden(WindowButtonKind kind, bool hidden) {
  const auto index = static_cast<std::size_t>(kind);
  if (index >= std::size(standardButtonHidden_) || standardButtonHidden_[index] == hidden) {
    return;
  }
  standardButtonHidden_[index] = hidden;
  if (standardButtonsHandler_) {
    standardButtonsHandler_();
  }
  // The buttons a window draws in its own title area follow too.
  postAbout(*this, kWindowStandardButtonsDidChangeNotification);
}

void Window::setLevel(int level) {
  MainThread::check("Window::setLevel");
  if (level == level_) {
    return;
  }
  level_ = level;
  if (levelHandler_) {
    levelHandler_(level);
  }
}

// sendEvent has already recorded the pressed view and the left button by the time a press bubbles
// up to here. Forgetting that view and setting the title area press makes the following drags and
// the release take the title area path in sendEvent. A mouseDown called outside a delivery changes
// none of this, since there is no current event.
void Window::mouseDown(const Event& event) {
  // A left press being delivered that reached the window untaken is on the background: it waits for a
  // drag, as on the title area, and is no view's.
  if (movableByWindowBackground_ && event.type() == EventType::LeftMouseDown && currentEvent_ &&
      currentEvent_->type() == EventType::LeftMouseDown && leftButtonDown_ && !titleAreaPress_) {
    mouseDownView_.reset();
    titleAreaPress_ = event.locationInWindow();
  }
  Responder::mouseDown(event);
}

void Window::sendEvent(const Event& original) {
  MainThread::check("Window::sendEvent");
  Event event = original;
  event.setWindow(this);
  // The delivery may drop the last other reference to this window; keep it until the current event is put
  // back. Deliveries nest (a view may send another event), so the outer one becomes current again.
  const Ref<Object> keepAlive = weak_from_this().lock();
  // Restores the outer event on every way out, exceptions included. It is declared after keepAlive
  // and so destroyed before it, which means the slot inside the window is written while the window
  // still exists.
  struct CurrentEvent {
    const Event*& slot;
    const Event* previous;
    ~CurrentEvent() { slot = previous; }
  } current{currentEvent_, std::exchange(currentEvent_, &event)};
  const Point location = event.locationInWindow();
  // A pressed view that was destroyed or has moved out of this window gives null, and the callers
  // then fall back to the view under the mouse.
  auto targetOf = [this](const Weak<View>& pressed) -> Ref<View> {
    Ref<View> view = pressed.lock();
    return view && view->window() == this ? view : nullptr;
  };
  auto deliverTo = [this, &event](View* view) {
    if (view) {
      view->event(event);
    } else {
      this->event(event);
    }
  };
  switch (event.type()) {
    case EventType::LeftMouseDown: {
      // Tracking runs before the button flag is raised, so areas not enabled during drags still
      // get their enter or exit for the place of the press.
      trackMouse(event, false);
      View* hit = viewUnder(location);
      leftButtonDown_ = true;
      titleAreaPress_.reset();
      if (hit && hit->mouseDownCanMoveWindow()) {
        // The title area: the press waits for a drag (the desktop moves the window) or is a double click.
        mouseDownView_.reset();
        titleAreaPress_ = location;
        titleAreaControlPress_.reset();
        titleAreaControl_.reset();
        // A control here can't act on the press yet, since the press may turn into a window move.
        // A copy is kept and replayed on the release.
        if (dynamic_cast<Control*>(hit)) {
          titleAreaControlPress_ = event;
          titleAreaControl_ = std::static_pointer_cast<View>(hit->shared_from_this());
        }
        // The not-a-number point keeps the press pending, so drags and the release are still
        // withheld from views. Its distance to anything compares false against the threshold, and
        // the release sees it as moved, so no control click is replayed.
        if (event.clickCount() == 2) {
          // The release that follows is no view's either, and no move.
          titleAreaPress_ = Point{std::nan(""), std::nan("")};
          performZoom();
        }
        break;
      }
      // Recorded before delivery because the handler may change it, as Window::mouseDown does.
      mouseDownView_ = hit ? std::static_pointer_cast<View>(hit->shared_from_this()) : nullptr;
      if (hit && hit->acceptsFirstResponder()) {
        // The answer is ignored: the view gets its press even when the change of first responder
        // is refused.
        makeFirstResponder(hit);
      }
      deliverTo(hit);
      break;
    }
    case EventType::RightMouseDown: {
      trackMouse(event, false);
      View* hit = viewUnder(location);
      rightMouseDownView_ = hit ? std::static_pointer_cast<View>(hit->shared_from_this()) : nullptr;
      deliverTo(hit);
      break;
    }
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged: {
      trackMouse(event, false);
      // After a press at (100, 10), a drag to (102, 12) is about 2.8 points away and only waits;
      // one to (103, 11) is about 3.2 away and starts the move. Either way no view receives the
      // drag.
      if (event.type() == EventType::LeftMouseDragged && titleAreaPress_) {
        // Past a few points the drag is a move, which the desktop carries out until the release (it takes
        // the pointer; whatever still comes here until then is no view's).
        constexpr double kMoveThreshold = 3;
        // Once the move is handed over the press point is forgotten (not a number: no distance passes).
        if (std::hypot(location.x - titleAreaPress_->x, location.y - titleAreaPress_->y) > kMoveThreshold) {
          // Overwritten before the host is called, so one press hands over at most one move, even
          // if further drags arrive during that call.
          titleAreaPress_ = Point{std::nan(""), std::nan("")};
          if (WindowHost* h = host()) {
            h->beginWindowMove(*this);
          }
        }
        break;
      }
      const Ref<View> target =
          targetOf(event.type() == EventType::LeftMouseDragged ? mouseDownView_ : rightMouseDownView_);
      deliverTo(target ? target.get() : viewUnder(location));
      break;
    }
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp: {
      const bool left = event.type() == EventType::LeftMouseUp;
      if (left && titleAreaPress_) {
        const bool moved = !std::isfinite(titleAreaPress_->x);
        if (Ref<View> control = titleAreaControl_.lock();
            control && !moved && titleAreaControlPress_ && control->window() == this) {
          // The control gets the stored press and then the release back to back, seeing a complete
          // click that took place only now.
          control->event(*titleAreaControlPress_);
          control->event(event);
        }
        titleAreaControlPress_.reset();
        titleAreaControl_.reset();
        titleAreaPress_.reset();
        // The press state is cleared before tracking so that the pointer no longer counts as
        // dragging.
        leftButtonDown_ = false;
        trackMouse(event, false);
        break;
      }
      // The target is locked into a strong reference first, because the slot is emptied before the
      // view is called and the handler may drop the view.
      const Ref<View> target = targetOf(left ? mouseDownView_ : rightMouseDownView_);
      (left ? mouseDownView_ : rightMouseDownView_).reset();
      if (left) {
        leftButtonDown_ = false;
      }
      deliverTo(target ? target.get() : viewUnder(location));
      // Tracked after the view has had its release: areas skipped during the drag now compare
      // their old state with the present position and send the exits and enters that were held
      // back.
      trackMouse(event, false);
      break;
    }
    case EventType::MouseMoved:
    case EventType::MouseEntered:
      // A pointer hidden until the mouse moves comes back with the first move.
      Cursor::setHiddenUntilMouseMoves(false);
      trackMouse(event, false);
      break;
    case EventType::MouseExited:
      trackMouse(event, true);
      break;
    case EventType::OtherMouseDown:
    case EventType::OtherMouseDragged:
    case EventType::OtherMouseUp:
      // The other buttons go to the view under the mouse; nothing follows them from their press.
      trackMouse(event, false);
      deliverTo(viewUnder(location));
      break;
    case EventType::ScrollWheel:
      deliverTo(viewUnder(location));
      break;
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged:
      firstResponder()->event(event);
      break;
    // Cursor updates are produced by trackMouse and go straight to the area's owner, so one sent
    // in from outside is dropped.
    case EventType::CursorUpdate:
      break;
  }
}

void Window::updateTrackingAreasOfTree(View& view) {
  view.updateTrackingAreas();
  // A copy, because the updateTrackingAreas overrides called during the walk may change the list
  // being looped over.
  const std::vector<Ref<View>> subviews = view.subviews();
  for (const Ref<View>& subview : subviews) {
    updateTrackingAreasOfTree(*subview);
  }
}

std::vector<Window::Tracked> Window::collectTrackingAreas() {
  std::vector<Tracked> found;
  std::vector<View*> pending{contentView_.get()};
  // Depth first, superviews before subviews, subviews back to front.
  while (!pending.empty()) {
    View* view = pending.back();
    pending.pop_back();
    if (view->isHidden()) {
      continue;
    }
    const Ref<View> ref = std::static_pointer_cast<View>(view->shared_from_this());
    for (const Ref<TrackingArea>& area : view->trackingAreas()) {
      found.push_back({area, ref});
    }
    const auto& subviews = view->subviews();
    // Pushed in reverse because the stack pops the last one first: for subviews A and B, B is
    // pushed and then A, so A and its whole subtree are collected before B.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
      pending.push_back(it->get());
    }
  }
  return found;
}

// The options are tested from the widest to the narrowest and the first one set decides: an area
// with both the active-app and key-window bits needs only an active application. With none of the
// four set the area is never active.
bool Window::isActive(const TrackingArea& area, const View& view) const {
  const unsigned options = area.options();
  if (options & TrackingActiveAlways) {
    return true;
  }
  if (options & TrackingActiveInActiveApp) {
    return appActive_;
  }
  if (options & TrackingActiveInKeyWindow) {
    return appActive_ && isKey_;
  }
  if (options & TrackingActiveWhenFirstResponder) {
    return appActive_ && isKey_ && firstResponder() == &view;
  }
  return false;
}

bool Window::contains(const TrackingArea& area, const View& view, Point base) const {
  const Point local = view.convertPointFromView(base, nullptr);
  // With TrackingInVisibleRect the area's own rectangle is ignored and the view's current visible
  // part is used, so such an area follows scrolling and resizing.
  const Rect rect = (area.options() & TrackingInVisibleRect) ? view.visibleRect() : area.rect();
  return rect.containsMouse(local, view.isFlipped());
}

// An area whose owner is gone delivers nothing.
void Window::deliver(const Ref<TrackingArea>& area, EventType type, const Event& cause) {
  if (const Ref<Responder> owner = area->owner()) {
    owner->event(Event::trackingEvent(type, cause, area));
  }
}

// Works in two passes: the first compares each area's stored inside flag with the new position and
// collects the changes, the second delivers them. No owner's code runs until every flag is
// settled, and the collected references keep the areas alive if a handler changes the tree.
void Window::trackMouse(const Event& event, bool mouseLeftWindow) {
  if (trackingNeedsUpdate_) {
    updateTrackingAreasOfTree(*contentView_);
    // Lowered after the walk, so requests raised by the updateTrackingAreas calls themselves don't
    // cause another walk at the next event.
    trackingNeedsUpdate_ = false;
  }
  // Read before the location is overwritten, since newly added areas are judged by where the mouse
  // was.
  const std::optional<Point> previous = mouseLocation_;
  const Point location = event.locationInWindow();
  mouseLocation_ = mouseLeftWindow ? std::nullopt : std::optional<Point>(location);
  // For the right button the pressed view doubles as the button flag, so a right press that hit no
  // view does not count as dragging.
  const bool dragging = leftButtonDown_ || rightMouseDownView_.lock() != nullptr;
  const std::vector<Tracked> current = collectTrackingAreas();
  std::vector<Ref<TrackingArea>> exits, enters, moves;
  for (const Tracked& t : current) {
    const Ref<View> view = t.view.lock();
    TrackingArea& area = *t.area;
    const unsigned options = area.options();
    // An area added under a resting pointer starts as inside and so sends no enter; if the pointer
    // then leaves, it sends an exit. Without a previous location it starts outside, unless it
    // assumes inside.
    if (!area.isInstalled()) {
      // A new area starts out as the mouse was before this event (or inside, when told to assume so).
      area.setInstalled(true);
      area.setMouseInside((options & TrackingAssumeInside) || (previous && contains(area, *view, *previous)));
    }
    // A skipped area keeps its inside flag, so the difference is found and reported at the first
    // event after it becomes eligible again.
    if ((dragging && !(options & TrackingEnabledDuringMouseDrag)) || !isActive(area, *view)) {
      continue;
    }
    const bool inside = !mouseLeftWindow && contains(area, *view, location);
    // The flag follows the pointer whatever events the area asked for; those options are checked
    // only at delivery.
    if (area.isMouseInside() && !inside) {
      area.setMouseInside(false);
      exits.push_back(t.area);
    } else if (!area.isMouseInside() && inside) {
      area.setMouseInside(true);
      enters.push_back(t.area);
    }
    if (inside && event.type() == EventType::MouseMoved && (options & TrackingMouseMoved)) {
      moves.push_back(t.area);
    }
  }

  // All exits go out before any enter, so an owner with neighbouring areas hears that the old one
  // was left before the new one is entered.
  for (const Ref<TrackingArea>& area : exits) {
    if (area->options() & TrackingMouseEnteredAndExited) {
      deliver(area, EventType::MouseExited, event);
    }
  }
  for (const Ref<TrackingArea>& area : enters) {
    if (area->options() & TrackingMouseEnteredAndExited) {
      deliver(area, EventType::MouseEntered, event);
    }
    // Independent of the enter event above: an area may ask for cursor updates alone, or for both,
    // and then the enter comes first.
    if (area->options() & TrackingCursorUpdate) {
      deliver(area, EventType::CursorUpdate, event);
    }
  }
  for (const Ref<TrackingArea>& area : moves) {
    deliver(area, EventType::MouseMoved, event);
  }
}

}  // namespace pal
