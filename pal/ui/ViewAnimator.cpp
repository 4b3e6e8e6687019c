#include "pal/ui/ViewAnimator.h"

#include <map>
#include <utility>

#include "pal/ui/AnimatablePropertyContainer.h"
#include "pal/ui/AnimationContext.h"

namespace pal {

namespace {
using RunningKey = std::pair<const View*, std::string>;
std::map<RunningKey, Weak<PropertyAnimation>>& running() {
  static std::map<RunningKey, Weak<PropertyAnimation>> table;
  return table;
}
}  // namespace

Ref<PropertyAnimation> ViewAnimator::runningAnimation(const View& view, const std::string& key) {
  auto it = running().find({&view, key});
  if (it == running().end()) {
    return nullptr;
  }
  Ref<PropertyAnimation> animation = it->second.lock();
  if (animation && animation->isRunning()) {
    return animation;
  }
  // An animation that went without ending (its clock went first) leaves its row; a later view at the
  // same address must not find it.
  running().erase(it);
  return nullptr;
}

void ViewAnimator::setFrame(Rect frame) {
  Weak<View> weak = view_;
  animate("frame", PropertyAnimation::make("frame"), view_->frame(), frame, [weak](const AnimationValue& v) {
    if (Ref<View> view = weak.lock()) {
      const Rect before = view->frame();
      view->setFrame(std::get<Rect>(v));
      // A move leaves the place it left to be drawn again, as well as the one it took (a view slid in and
      // out of a page would otherwise leave its old pixels behind).
      if (View* superview = view->superview(); superview && before != view->frame()) {
        superview->setNeedsDisplayInRect(before.unionWith(view->frame()));
      }
    }
  });
}

void ViewAnimator::setFrameOrigin(Point origin) {
  setFrame(Rect(origin, view_->frame().size));
}

void ViewAnimator::setAlphaValue(double alpha) {
  if (!view_->layer()) {
    view_->setWantsLayer(true);
  }
  Weak<View> weak = view_;
  animate("alphaValue", PropertyAnimation::make("alphaValue"), view_->layer()->opacity(), alpha,
          [weak](const AnimationValue& v) {
            Ref<View> view = weak.lock();
            if (view && view->layer()) {
              view->layer()->setOpacity(std::get<double>(v));
              view->setNeedsDisplay(true);
            }
          });
}

void ViewAnimator::setValue(const std::string& key,
                            const AnimationValue& current,
                            const AnimationValue& target,
                            const PropertyAnimation::Setter& setter) {
  Ref<PropertyAnimation> animation;
  if (auto* container = dynamic_cast<const AnimatablePropertyContainer*>(view_.get())) {
    animation = container->defaultAnimationForKey(key);
  }
  animate(key, std::move(animation), current, target, setter);
}

void ViewAnimator::animate(const std::string& key,
                           Ref<PropertyAnimation> animation,
                           const AnimationValue& current,
                           const AnimationValue& target,
                           const PropertyAnimation::Setter& setter) {
  AnimationContext* context = AnimationContext::currentContext();
  // What the property shows now (an animation in flight included) is where the new change starts.
  const RunningKey runningKey{view_.get(), key};
  AnimationValue from = current;
  if (Ref<PropertyAnimation> previous = runningAnimation(*view_, key)) {
    from = previous->presentationValue();
    previous->stop();
  }
  if (!animation || !context || !(context->duration() > 0)) {
    running().erase(runningKey);
    setter(target);
    return;
  }
  animation = animation->copy();
  animation->setFromValue(from);
  animation->setToValue(target);
  animation->setDuration(context->duration());
  animation->setTimingFunction(context->timingFunction());
  animation->setFillsForwards(false);
  animation->setRemovedOnCompletion(true);
  std::function<void()> done = context->beginAnimation();
  animation->setStopHandler([done, runningKey](PropertyAnimation& a, bool) {
    auto it = running().find(runningKey);
    if (it != running().end() && it->second.lock().get() == &a) {
      running().erase(it);
    }
    done();
  });
  running()[runningKey] = animation;
  animation->run(target, setter);
}

}  // namespace pal
