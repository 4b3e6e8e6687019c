#pragma once
// pal::Control: a view that shows a cell and sends an action when the user works it: to a callback, or to
// a weakly held target by action name. Mouse presses are followed through the cell from mouse-down over
// the drags to mouse-up. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/ui/Cell.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/View.h"

namespace pal {

class Control;

// An object that can receive actions by name (the target of a control).
class ActionTarget {
 public:
  virtual ~ActionTarget() = default;
  // Performs the named action for the sender; false when the target has no such action.
  virtual bool performAction(std::string_view action, Control& sender) = 0;
};

class Control : public View {
 public:
  // The control takes the cell (a plain pal::Cell when none is given) and becomes its control view.
  explicit Control(Rect frame = {}, Ref<Cell> cell = nullptr);
  ~Control() override;

  const Ref<Cell>& cell() const { return cell_; }
  // Replaces the cell; throws pal::InvalidArgumentException for a cell this kind of control cannot use.
  void setCell(Ref<Cell> cell);
  // Whether the control can use the cell (a button needs a button cell, and so on); the default takes any.
  virtual bool acceptsCell(const Cell& cell) const;

  // Actions. A handler, when set, gets every action; otherwise the target (held weakly) performs the
  // action name when it is an ActionTarget.
  using ActionHandler = std::function<void(Control& sender)>;
  void setActionHandler(ActionHandler handler) { handler_ = std::move(handler); }
  Ref<Object> target() const { return target_.lock(); }
  void setTarget(const Ref<Object>& target) { target_ = target; }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  // Sends the action now; false when nothing received it.
  virtual bool sendAction();

  bool isEnabled() const override { return cell_->isEnabled(); }
  // Disabling a control while it tracks a press cancels the tracking.
  virtual void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Whether the action is sent while the mouse is tracked, not only when it is released.
  bool isContinuous() const { return cell_->isContinuous(); }
  void setContinuous(bool continuous) { cell_->setContinuous(continuous); }

  double doubleValue() const { return cell_->doubleValue(); }
  void setDoubleValue(double value) { cell_->setDoubleValue(value); }
  std::string stringValue() const { return cell_->stringValue(); }
  void setStringValue(std::string value) { cell_->setStringValue(std::move(value)); }

  // Cursor rectangles: resetCursorRects adds them (in bounds coordinates) with addCursorRect; they are
  // built again on the first read after invalidateCursorRects. The default adds none.
  struct CursorRect {
    Rect rect;
    Ref<Cursor> cursor;
  };
  virtual void resetCursorRects();
  void addCursorRect(Rect rect, const Ref<Cursor>& cursor);
  void invalidateCursorRects() { cursorRectsValid_ = false; }
  const std::vector<CursorRect>& cursorRects();

  // Draws the cell over the bounds.
  void drawRect(Rect dirtyRect) override;
  // The press, drags and release go to the cell's tracking.
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  // A control that leaves its window while it tracks a press cancels the tracking.
  void viewWillMoveToWindow(Window* newWindow) override;

  // Whether a press is being tracked (from the press until its release or a cancel).
  bool isTracking() const { return tracking_; }
  // Ends the press being tracked without its release, as when the control is disabled or taken away in
  // the middle of it (the release then never reaches the control): the cell stops tracking with the mouse
  // not up, then trackingDidCancel runs. Nothing happens when no press is tracked.
  void cancelTracking();

  std::string className() const override { return "pal::Control"; }

 protected:
  // Called once a tracked press was cancelled, so that a subclass that reports presses can report its end.
  virtual void trackingDidCancel() {}
  // For a subclass that handles the release itself: the press is over.
  void endTracking() { tracking_ = false; }

  Point locationOf(const Event& event) const {
    return convertPointFromView(event.locationInWindow(), nullptr);
  }

 private:
  Ref<Cell> cell_;
  ActionHandler handler_;
  Weak<Object> target_;
  std::string action_;
  int tag_ = 0;
  bool tracking_ = false;
  Point lastTrackedPoint_;
  std::vector<CursorRect> cursorRects_;
  bool cursorRectsValid_ = false;
};

}  // namespace pal
