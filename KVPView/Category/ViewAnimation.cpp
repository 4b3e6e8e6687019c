/*
 * Moves a view between two frames with an animation and reports the outcome to a completion,
 * keeping the animation, the completion and a delegate on the view itself. Both setFrame forms
 * lead to setFrameFrom, which stops a running animation, then stores and starts the new one. Stop
 * and end come back through the delegate to finish, which empties the slots before it calls the
 * completion. The old completion must leave its slot before the new one is stored there.
 */
#include "KVPView/Category/ViewAnimation.h"

#include "pal/runtime/AssociatedObjects.h"

namespace Animation {

namespace {

constexpr const char* kDelegateKey = "NSViewAnimationDelegate";

// The completion, kept with the view as an object.
class CompletionBox : public pal::Object {
 public:
  explicit CompletionBox(Completion completion) : completion(std::move(completion)) {}
  Completion completion;
};

// Receives the animation's stop and end for one view; kept with the view.
class ViewAnimationDelegate : public pal::Object, public pal::ViewAnimation::Delegate {
 public:
  explicit ViewAnimationDelegate(const pal::Ref<pal::View>& view) : view_(view) {}

  void animationDidStop(pal::ViewAnimation& /*animation*/) override { finish(false); }
  void animationDidEnd(pal::ViewAnimation& /*animation*/) override { finish(true); }

 private:
  void finish(bool finished) {
    // The lock also keeps the view alive while the completion runs; if the view is already gone,
    // nothing is called.
    const pal::Ref<pal::View> view = view_.lock();
    if (!view) {
      return;
    }
    pal::runtime::setAssociatedObject(*view, kAnimationKey, pal::Value(),
                                      pal::runtime::AssociationPolicy::Assign);
    // The completion is taken out before it runs, so no later animation can call it again.
    const auto box = pal::runtime::associatedObjectAs<CompletionBox>(*view, kCompletionKey);
    // The local box still holds the completion once the slot is empty. A completion that starts
    // another animation can therefore store its own, and nothing here erases it afterwards.
    pal::runtime::setAssociatedObject(*view, kCompletionKey, pal::Value());
    if (box && box->completion) {
      box->completion(finished);
    }
  }

  // Weak because the view keeps this delegate: a strong reference would form a cycle.
  pal::Weak<pal::View> view_;
};

std::shared_ptr<ViewAnimationDelegate> delegateFor(pal::View& view) {
  auto delegate = pal::runtime::associatedObjectAs<ViewAnimationDelegate>(view, kDelegateKey);
  if (!delegate) {
    delegate = std::make_shared<ViewAnimationDelegate>(view.sharedFrom<pal::View>());
    pal::runtime::setAssociatedObject(view, kDelegateKey, pal::Value(delegate));
  }
  return delegate;
}

}  // namespace

void setFrame(pal::View& view, pal::Rect frame, pal::ViewAnimation::Effect effect) {
  setFrame(view, frame, effect, nullptr);
}

void setFrame(pal::View& view, pal::Rect frame, pal::ViewAnimation::Effect effect, Completion completion) {
  setFrameFrom(view, view.frame(), frame, effect, std::move(completion));
}

void setFrameFrom(pal::View& view,
                  pal::Rect from,
                  pal::Rect to,
                  pal::ViewAnimation::Effect effect,
                  Completion completion) {
  // Tested before the stop, so equal frames leave a running animation going, and the completion
  // passed in is dropped uncalled.
  if (from == to) {
    return;
  }
  if (const pal::Ref<pal::ViewAnimation> running = animation(view)) {
    running->stopAnimation();
  }
  const pal::Ref<pal::View> target = view.sharedFrom<pal::View>();
  auto next = pal::ViewAnimation::make({{target, from, to, effect}});
  next->setDelegate(delegateFor(view));
  pal::runtime::setAssociatedObject(view, kAnimationKey, pal::Value(next),
                                    pal::runtime::AssociationPolicy::Assign);
  if (completion) {
    pal::runtime::setAssociatedObject(view, kCompletionKey,
                                      pal::Value(std::make_shared<CompletionBox>(std::move(completion))));
  }
  next->startAnimation();
}

pal::Ref<pal::ViewAnimation> animation(const pal::View& view) {
  auto running = pal::runtime::associatedObjectAs<pal::ViewAnimation>(view, kAnimationKey);
  return running && running->isAnimating() ? running : nullptr;
}

}  // namespace Animation
