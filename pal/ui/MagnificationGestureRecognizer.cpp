/*
 * Finds the recognizer for a pinch and takes it through the gesture. A process-wide table maps
 * view addresses to recognizers; forPinchAt climbs the superviews until attachedTo finds an entry.
 * The caller then runs begin, change and end, which move the state and call the action.
 */
#include "pal/ui/MagnificationGestureRecognizer.h"

#include <map>

#include "pal/dispatch/MainThread.h"
#include "pal/ui/View.h"

namespace pal {

namespace {

// The recognizers by view: the view is held weakly, so an entry of a view that has gone is dropped (and
// never confused with a new view at the same address).
struct Attachment {
  Weak<View> view;
  Ref<MagnificationGestureRecognizer> recognizer;
};
std::multimap<const View*, Attachment>& attachments() {
  static std::multimap<const View*, Attachment> map;
  return map;
}

void dropGone() {
  auto& map = attachments();
  for (auto it = map.begin(); it != map.end();) {
    // Erasing hands back the next entry, so the loop header must not advance as well.
    it = it->second.view.expired() ? map.erase(it) : std::next(it);
  }
}

}  // namespace

void MagnificationGestureRecognizer::attach(View& view,
                                            const Ref<MagnificationGestureRecognizer>& recognizer) {
  MainThread::check("MagnificationGestureRecognizer::attach");
  dropGone();
  // The map would accept several entries for a key; erasing first keeps it to one a view.
  attachments().erase(&view);
  if (recognizer) {
    recognizer->view_ = std::static_pointer_cast<View>(view.shared_from_this());
    attachments().insert({&view, {recognizer->view_, recognizer}});
  }
}

Ref<MagnificationGestureRecognizer> MagnificationGestureRecognizer::attachedTo(const View& view) {
  const auto found = attachments().find(&view);
  // Entries of gone views stay until the next attach, so a match by address alone is not enough.
  if (found == attachments().end() || found->second.view.expired()) {
    return nullptr;
  }
  return found->second.recognizer;
}

Ref<MagnificationGestureRecognizer> MagnificationGestureRecognizer::forPinchAt(View* view) {
  for (; view; view = view->superview()) {
    if (auto recognizer = attachedTo(*view)) {
      return recognizer;
    }
  }
  return nullptr;
}

Ref<MagnificationGestureRecognizer> MagnificationGestureRecognizer::make(Action action) {
  return std::make_shared<MagnificationGestureRecognizer>(std::move(action));
}

bool MagnificationGestureRecognizer::begin(Point locationInWindow) {
  if (shouldBegin_ && !shouldBegin_(*this)) {
    // Back in Possible, the change and end calls that follow a refusal do nothing.
    state_ = State::Possible;
    return false;
  }
  location_ = locationInWindow;
  magnification_ = 0;
  state_ = State::Began;
  if (action_) {
    action_(*this);
  }
  return true;
}

void MagnificationGestureRecognizer::change(double magnification) {
  if (state_ != State::Began && state_ != State::Changed) {
    return;
  }
  // The value is the total since the start, so it replaces the previous one and is not added to
  // it.
  magnification_ = magnification;
  state_ = State::Changed;
  if (action_) {
    action_(*this);
  }
}

void MagnificationGestureRecognizer::end(bool cancelled) {
  if (state_ != State::Began && state_ != State::Changed) {
    return;
  }
  // The action runs once more and sees Ended or Cancelled with the last magnification; only
  // afterwards does the state return to Possible.
  state_ = cancelled ? State::Cancelled : State::Ended;
  if (action_) {
    action_(*this);
  }
  state_ = State::Possible;
}

}  // namespace pal
