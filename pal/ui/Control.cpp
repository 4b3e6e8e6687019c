/*
 * Connects a cell to the view system: drawing and mouse events are passed to the cell, and
 * sendAction delivers the action to a handler or a target. A press sets tracking_ from the cell's
 * answer, and drags and the release count only while it is set. Disabling the control or changing
 * its window ends the press through cancelTracking. The cell's pointer back to the control is set
 * and cleared here.
 */
#include "pal/ui/Control.h"

#include "pal/foundation/Exception.h"
#include "pal/ui/Application.h"

namespace pal {

Control::Control(Rect frame, Ref<Cell> cell)
    : View(frame), cell_(cell ? std::move(cell) : std::make_shared<Cell>()) {
  cell_->setControlView(this);
}

Control::~Control() {
  // The cell is shared and may have been given to another control since; then its pointer is left
  // alone.
  if (cell_ && cell_->controlView() == this) {
    cell_->setControlView(nullptr);
  }
}

void Control::setCell(Ref<Cell> cell) {
  if (cell == cell_) {
    return;
  }
  // Checked before anything changes, so the control keeps its old cell when this throws.
  if (!cell || !acceptsCell(*cell)) {
    throw InvalidArgumentException(className() + ": cannot use the cell " +
                                   (cell ? cell->className() : std::string("(null)")));
  }
  if (cell_->controlView() == this) {
    cell_->setControlView(nullptr);
  }
  cell_ = std::move(cell);
  cell_->setControlView(this);
  setNeedsDisplay(true);
}

bool Control::sendAction() {
  // Kept for the call: the action may take the control out of its window.
  const Ref<Object> self = weak_from_this().lock();
  if (handler_) {
    Application::shared()->noteActionSent({}, nullptr, this);
    // A copy: the handler may replace itself.
    const ActionHandler handler = handler_;
    handler(*this);
    return true;
  }
  if (action_.empty()) {
    return false;
  }
  const Ref<Object> target = target_.lock();
  // A target that is gone and one that is no ActionTarget both give null here, and the action
  // counts as not received.
  auto* receiver = dynamic_cast<ActionTarget*>(target.get());
  if (receiver == nullptr) {
    return false;
  }
  Application::shared()->noteActionSent(action_, target.get(), this);
  return receiver->performAction(action_, *this);
}

bool Control::acceptsCell(const Cell&) const {
  return true;
}

void Control::resetCursorRects() {}

void Control::addCursorRect(Rect rect, const Ref<Cursor>& cursor) {
  if (cursor && !rect.isEmpty()) {
    cursorRects_.push_back({rect, cursor});
  }
}

const std::vector<Control::CursorRect>& Control::cursorRects() {
  if (!cursorRectsValid_) {
    cursorRects_.clear();
    // Marked valid before the rebuild, so that an invalidation made during resetCursorRects
    // survives to the next read and a nested read does not start another rebuild.
    cursorRectsValid_ = true;
    resetCursorRects();
  }
  return cursorRects_;
}

void Control::drawRect(Rect) {
  cell_->drawWithFrame(bounds(), *this);
}

void Control::mouseDown(const Event& event) {
  const Point p = locationOf(event);
  // Keep the cell alive through tracking even if an action handler replaces it.
  const Ref<Cell> cell = cell_;
  tracking_ = cell->startTracking(p, *this);
  lastTrackedPoint_ = p;
}

void Control::mouseDragged(const Event& event) {
  if (!tracking_) {
    return;
  }
  const Point p = locationOf(event);
  const Ref<Cell> cell = cell_;
  if (!cell->continueTracking(lastTrackedPoint_, p, *this)) {
    // Cleared before the cell is told, so the later release is ignored. trackingDidCancel does not
    // run on this path, because the cell itself ended the press.
    tracking_ = false;
    cell->stopTracking(lastTrackedPoint_, p, *this, false);
  }
  lastTrackedPoint_ = p;
}

void Control::mouseUp(const Event& event) {
  if (!tracking_) {
    return;
  }
  // Cleared first, so that a cell which disables the control from stopTracking finds no press to
  // cancel and is not stopped twice.
  tracking_ = false;
  const Point p = locationOf(event);
  const Ref<Cell> cell = cell_;
  cell->stopTracking(lastTrackedPoint_, p, *this, true);
}

void Control::setEnabled(bool enabled) {
  // The cell is disabled before the cancel, so code run by the cancel already sees the new
  // setting.
  cell_->setEnabled(enabled);
  if (!enabled) {
    cancelTracking();
  }
}

void Control::viewWillMoveToWindow(Window* newWindow) {
  View::viewWillMoveToWindow(newWindow);
  if (newWindow != window()) {
    cancelTracking();
  }
}

void Control::cancelTracking() {
  if (!tracking_) {
    return;
  }
  tracking_ = false;
  // Keep the control and its cell alive: the subclass's report may let go of either.
  const Ref<Object> keep = weak_from_this().lock();
  const Ref<Cell> cell = cell_;
  // No event comes with a cancel, so the last known point serves as both the previous and the
  // current one.
  cell->stopTracking(lastTrackedPoint_, lastTrackedPoint_, *this, false);
  trackingDidCancel();
}

}  // namespace pal
