#pragma once
// pal::MagnificationGestureRecognizer: a pinch over the view it is attached to (attach()). The desktop host
// feeds it as the two fingers move: begin (the delegate may refuse the gesture), then a change for every new
// spread, then the end. The action runs at the start and at every change; it reads magnification(), the
// spread since the start less one (0 at the start, 1 at twice the spread, -0.5 at half). Main thread only.

#include <functional>

#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"

namespace pal {

class View;

class MagnificationGestureRecognizer : public Object {
 public:
  enum class State { Possible, Began, Changed, Ended, Cancelled };
  using Action = std::function<void(MagnificationGestureRecognizer& recognizer)>;
  // Whether the gesture may begin (the delegate's gestureRecognizerShouldBegin); none lets every one begin.
  using ShouldBegin = std::function<bool(MagnificationGestureRecognizer& recognizer)>;

  static Ref<MagnificationGestureRecognizer> make(Action action);
  explicit MagnificationGestureRecognizer(Action action) : action_(std::move(action)) {}

  // Attaches the recognizer to the view (the view keeps it; one recognizer a view, a later one replaces
  // it); null detaches the view's. The host feeds the recognizer of the view under the fingers, or of its
  // nearest superview that has one.
  static void attach(View& view, const Ref<MagnificationGestureRecognizer>& recognizer);
  static Ref<MagnificationGestureRecognizer> attachedTo(const View& view);
  // The recognizer a pinch at the view (one hit by the fingers) goes to: its own or its nearest superview's.
  static Ref<MagnificationGestureRecognizer> forPinchAt(View* view);

  void setShouldBegin(ShouldBegin shouldBegin) { shouldBegin_ = std::move(shouldBegin); }
  // The view it is attached to, or nullptr once that view has gone.
  Ref<View> view() const { return view_.lock(); }
  State state() const { return state_; }
  double magnification() const { return magnification_; }
  // Where the fingers' centre was at the start (window base coordinates).
  Point locationInWindow() const { return location_; }

  // The host's side. begin answers false (and nothing more is done until the next begin) when the delegate
  // refuses; change and end do nothing outside a gesture.
  bool begin(Point locationInWindow);
  void change(double magnification);
  void end(bool cancelled = false);

  std::string className() const override { return "pal::MagnificationGestureRecognizer"; }

 private:
  Action action_;
  ShouldBegin shouldBegin_;
  Weak<View> view_;
  State state_ = State::Possible;
  double magnification_ = 0;
  Point location_;
};

}  // namespace pal
