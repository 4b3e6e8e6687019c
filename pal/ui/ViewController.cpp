/*
 * Loads a controller's view on first use, keeps parent and child links in step and swaps one
 * child's view for another's. A parent owns its children through children_, while a child's
 * parent_ is a bare pointer that has to be cleared when the link ends. A transition places the new
 * view, runs both frame changes in one animation group and leaves the clean-up to the group's
 * completion.
 */
#include "pal/ui/ViewController.h"

#include <algorithm>

#include "pal/foundation/Exception.h"
#include "pal/ui/AnimationContext.h"
#include "pal/ui/ViewAnimator.h"

namespace pal {

ViewController::~ViewController() {
  // A child held elsewhere outlives this parent, and its bare pointer would dangle.
  for (const auto& child : children_) {
    child->parent_ = nullptr;
  }
}

const Ref<View>& ViewController::view() {
  // loading_ stops recursion: a loadView that calls view() gets view_ as it stands, perhaps still
  // null. It is cleared before viewDidLoad, which already finds the view set.
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    if (!view_) {
      view_ = std::make_shared<View>();
    }
    loading_ = false;
    viewDidLoad();
    noteLifecycle(*this, Lifecycle::ViewDidLoad);
  }
  return view_;
}

namespace {
ViewController::LifecycleHook& lifecycleHook() {
  static ViewController::LifecycleHook hook;  // main thread only
  return hook;
}
}  // namespace

void ViewController::setLifecycleHook(LifecycleHook hook) {
  lifecycleHook() = std::move(hook);
}

void ViewController::noteLifecycle(ViewController& controller, Lifecycle event) {
  if (lifecycleHook()) {
    // A copy, so a hook that installs another one does not destroy the function it is running in.
    const LifecycleHook hook = lifecycleHook();
    hook(controller, event);
  }
}

void ViewController::viewDidAppear() {
  noteLifecycle(*this, Lifecycle::ViewDidAppear);
}

void ViewController::loadView() {
  view_ = std::make_shared<View>();
}

void ViewController::addChildViewController(const Ref<ViewController>& child) {
  insertChildViewController(child, children_.size());
}

void ViewController::insertChildViewController(const Ref<ViewController>& child, std::size_t index) {
  if (!child || child.get() == this) {
    throw InvalidArgumentException(description() + ": cannot add " +
                                   (child ? std::string("itself") : std::string("nil")) + " as a child");
  }
  Ref<ViewController> keep = child;
  if (child->parent_) {
    child->removeFromParentViewController();
  }
  // Clamped after the removal, because a child moved within the same parent has just shortened the
  // list: with three children, moving the first to index 3 leaves two, so it goes in at 2, the
  // end.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->parent_ = this;
}

void ViewController::removeChildViewControllerAtIndex(std::size_t index) {
  if (index >= children_.size()) {
    throw InvalidArgumentException(description() + ": child index " + std::to_string(index) +
                                   " beyond bounds");
  }
  // Cleared before the erase, which may destroy the child.
  children_[index]->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ViewController::removeFromParentViewController() {
  ViewController* parent = parent_;
  if (!parent) {
    return;
  }
  auto& siblings = parent->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  if (it != siblings.end()) {
    Ref<ViewController> keep = *it;  // this controller may be held only by its parent
    siblings.erase(it);
    parent_ = nullptr;
  }
}

bool ViewController::hasChild(const ViewController* child) const {
  return std::any_of(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
}

void ViewController::transitionFromViewController(const Ref<ViewController>& from,
                                                  const Ref<ViewController>& to,
                                                  unsigned options,
                                                  Completion completion) {
  if (!from || !to || !hasChild(from.get()) || !hasChild(to.get())) {
    throw InvalidArgumentException(
        description() + ": both view controllers of a transition must be children of the receiver");
  }
  const Ref<View> fromView = from->view();
  const Ref<View> toView = to->view();
  View* container = fromView->superview();
  const Rect start = fromView->frame();
  if (container && toView.get() != fromView.get()) {
    container->addSubview(toView);
  }

  double dx = 0;
  // With a frame at x 0 and width 300, left gives dx -300: the new view starts at 300 and moves to
  // 0 while the old one moves to -300. Left wins when both bits are set; options without a slide
  // to the side leave dx 0.
  if (options & ViewControllerTransitionSlideLeft) {
    dx = -start.size.width;
  } else if (options & ViewControllerTransitionSlideRight) {
    dx = start.size.width;
  }
  toView->setFrame(Rect(start.origin.x - dx, start.origin.y, start.size.width, start.size.height));

  to->viewWillAppear();
  from->viewWillDisappear();
  // Captures strong references, so both controllers and views last until the end even if they are
  // removed from their parent meanwhile.
  auto finish = [from, to, fromView, toView, start, completion = std::move(completion)] {
    if (fromView != toView) {
      fromView->removeFromSuperview();
      // Undoes the slide, so the view has its old place when it is used again.
      fromView->setFrame(start);
    }
    toView->setFrame(start);
    from->viewDidDisappear();
    to->viewDidAppear();
    if (completion) {
      completion();
    }
  };
  AnimationContext::runAnimationGroup(
      [&](AnimationContext& context) {
        // With nothing to slide, duration 0 makes ViewAnimator set the frames at once.
        if (dx == 0) {
          context.setDuration(0);
        }
        ViewAnimator(toView).setFrame(start);
        ViewAnimator(fromView).setFrame(
            Rect(start.origin.x + dx, start.origin.y, start.size.width, start.size.height));
      },
      std::move(finish));
}

}  // namespace pal
