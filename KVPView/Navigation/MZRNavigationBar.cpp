/*
 * Keeps the item stack and moves each item's title layer within the container view to match it. A
 * push or pop asks the delegate, calls the will hook, changes the stack, then places the titles at
 * once or animates them; the did hook follows directly or, when animated, after the title's
 * animation has stopped. Each title layer carries its running animation as an associated object,
 * so a new one can find and stop the old. The stack lock is held only while the stack is read or
 * changed.
 */
#include "KVPView/Navigation/MZRNavigationBar.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "KVPView/Navigation/MZRNavigationBarAnimationDelegate.h"
#include "pal/runtime/AssociatedObjects.h"
#include "pal/ui/GraphicsContext.h"

namespace {

// The position and opacity animations that run together on one title layer.
class TitleAnimationGroup : public pal::Object {
 public:
  pal::Ref<pal::PropertyAnimation> position;
  pal::Ref<pal::PropertyAnimation> opacity;
  std::string className() const override { return "MZRNavigationBarTitleAnimationGroup"; }
};

void removeTitleAnimation(pal::Layer& layer) {
  auto group =
      pal::runtime::associatedObjectAs<TitleAnimationGroup>(layer, MZRNavigationBar::kTitleAnimationKey);
  if (!group) {
    return;
  }
  // The local group keeps both animations alive after the layer lets go of them, so they can still
  // be stopped.
  pal::runtime::setAssociatedObject(layer, MZRNavigationBar::kTitleAnimationKey, pal::Value());
  group->position->stop();
  group->opacity->stop();
}

// Moves the layer from where it shows now to `to` while its opacity goes between the two values; the end
// state stays on the layer. Replaces the layer's previous title animation. The view drawing the layer is
// redrawn at every step (a layer's change alone does not reach the window).
void animateTitle(const pal::Ref<pal::Layer>& layer,
                  pal::Point to,
                  double fromOpacity,
                  double toOpacity,
                  const pal::Ref<MZRNavigationBarAnimationDelegate>& delegate,
                  const pal::Weak<pal::View>& host) {
  // Taken before the old animation is removed, so that a title caught in mid-slide continues from
  // there.
  const pal::Point from = layer->position();
  removeTitleAnimation(*layer);
  auto group = std::make_shared<TitleAnimationGroup>();
  group->position = pal::PropertyAnimation::make("position");
  group->opacity = pal::PropertyAnimation::make("opacity");
  group->position->setFromValue(from);
  group->position->setToValue(to);
  group->opacity->setFromValue(fromOpacity);
  group->opacity->setToValue(toOpacity);
  for (const auto& animation : {group->position, group->opacity}) {
    animation->setFillsForwards(true);
    animation->setRemovedOnCompletion(false);
  }
  if (delegate) {
    // The delegate is let go once it has been told, so that the finished animation, which stays on the
    // layer, no longer keeps the delegate's block (and the item it holds) alive.
    auto held = std::make_shared<pal::Ref<MZRNavigationBarAnimationDelegate>>(delegate);
    // Only the position animation reports its stop, so the delegate hears once for the pair and
    // not twice.
    group->position->setStopHandler([held](pal::PropertyAnimation& animation, bool finished) {
      if (const pal::Ref<MZRNavigationBarAnimationDelegate> told = std::exchange(*held, nullptr)) {
        told->animationDidStop(std::static_pointer_cast<pal::PropertyAnimation>(animation.shared_from_this()),
                               finished);
      }
    });
  }
  pal::runtime::setAssociatedObject(*layer, MZRNavigationBar::kTitleAnimationKey, group);
  // The layer owns the group and, through it, the animations with their step blocks. A strong
  // reference to the layer in those blocks would form a cycle and keep it alive.
  pal::Weak<pal::Layer> weakLayer = layer;
  group->position->run(from, [weakLayer, host](const pal::AnimationValue& v) {
    if (auto l = weakLayer.lock()) {
      l->setPosition(std::get<pal::Point>(v));
    }
    if (auto view = host.lock()) {
      view->setNeedsDisplay(true);
    }
  });
  group->opacity->run(layer->opacity(), [weakLayer, host](const pal::AnimationValue& v) {
    if (auto l = weakLayer.lock()) {
      l->setOpacity(std::get<double>(v));
    }
    if (auto view = host.lock()) {
      view->setNeedsDisplay(true);
    }
  });
}

}  // namespace

MZRNavigationBar::MZRNavigationBar(pal::Rect frame) : pal::View(frame) {
  // Background and container both cover the whole bar and follow its size through their masks; the
  // background is added below so that it does not cover the titles.
  backgroundView_ = std::make_shared<pal::View>(bounds());
  backgroundView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  addSubview(backgroundView_, pal::WindowOrderingMode::Below, nullptr);
  containerView_ = std::make_shared<MZRNavigationBarContainerView>(bounds());
  containerView_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  addSubview(containerView_, pal::WindowOrderingMode::Above, nullptr);
}

std::vector<pal::Ref<MZRNavigationItem>> MZRNavigationBar::items() const {
  std::lock_guard lock(stackMutex_);
  return stack_;
}

// Compares by identity, not content. The stop block of an animated pop uses it to see whether its
// item is back on the stack.
bool MZRNavigationBar::holdsItem(const MZRNavigationItem& item) const {
  std::lock_guard lock(stackMutex_);
  return std::any_of(stack_.begin(), stack_.end(), [&item](const auto& i) { return i.get() == &item; });
}

void MZRNavigationBar::setItems(const std::optional<std::vector<pal::Ref<MZRNavigationItem>>>& /*items*/,
                                bool /*animated*/) {}

// The title starts just beyond the right edge, centred vertically: in a 320 x 40 bar, an 80 x 20
// title gets the frame (320, 10, 80, 20).
pal::Rect MZRNavigationBar::offscreenRightFrame(const pal::Layer& title) const {
  const pal::Rect b = bounds();
  const pal::Size t = title.frame().size;
  return pal::Rect(b.origin.x + b.size.width, b.origin.y + b.size.height / 2 - t.height / 2, t.width,
                   t.height);
}

pal::Rect MZRNavigationBar::centreFrame(const pal::Layer& title) const {
  const pal::Rect b = bounds();
  const pal::Size t = title.frame().size;
  return pal::Rect(b.origin.x + b.size.width / 2 - t.width / 2, b.origin.y + b.size.height / 2 - t.height / 2,
                   t.width, t.height);
}

// This is the middle point that a title layer's position takes, whereas centreFrame gives a corner
// and size: (160, 20) against (120, 10, 80, 20) for the same title.
pal::Point MZRNavigationBar::centrePosition() const {
  const pal::Rect b = bounds();
  return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
}

void MZRNavigationBar::pushNavigationItem(const pal::Ref<MZRNavigationItem>& item, bool animated) {
  if (!item) {
    return;
  }
  if (auto d = delegate(); d && !d->shouldPushItem(*this, *item)) {
    return;
  }
  willPushItem(*item);
  pal::Ref<MZRNavigationItem> previous;
  std::size_t count = 0;
  {
    // The mutex is not recursive, and items() takes it too. It must be released before
    // updateBackButtonVisibility runs and before hooks or the delegate can ask for the stack.
    std::lock_guard lock(stackMutex_);
    previous = stack_.empty() ? nullptr : stack_.back();
    count = stack_.size();
    stack_.push_back(item);
  }
  const pal::Ref<pal::TextLayer>& title = item->titleLayer();
  title->setFrame(offscreenRightFrame(*title));
  containerView_->layer()->addSublayer(title);

  // The count was taken before the item was added, so 0 means that this is the first item.
  if (!animated || count == 0) {
    // When the item already on top is pushed again, both share one title layer, which must stay in
    // the container.
    if (previous && previous != item) {
      previous->titleLayer()->removeFromSuperlayer();
    }
    // The running animation goes first, or its next step would overwrite the frame and opacity set
    // here.
    removeTitleAnimation(*title);
    title->setFrame(centreFrame(*title));
    title->setOpacity(1);
    didPushItem(*item);
  } else {
    if (previous) {
      const pal::Ref<pal::TextLayer>& old = previous->titleLayer();
      // The position is the title's middle, so half its width is added to line its left edge up
      // with the button's right edge: a button ending at 34 and a title 80 wide give x = 74. The
      // title fades out there but stays in the container.
      const pal::Point parked{backButton()->frame().maxX() + old->frame().size.width / 2, old->position().y};
      animateTitle(old, parked, 1, 0, nullptr, containerView_);
    }
    // The block holds the bar weakly so that a running animation does not keep it alive, but the
    // item strongly, since didPushItem needs it later. If the bar is gone, the hook is not called.
    pal::Weak<MZRNavigationBar> weakBar = std::static_pointer_cast<MZRNavigationBar>(shared_from_this());
    animateTitle(title, centrePosition(), 0, 1,
                 MZRNavigationBarAnimationDelegate::delegateWithAnimationStopHandle(
                     [weakBar, item](const pal::Ref<pal::PropertyAnimation>&, bool) {
                       if (auto bar = weakBar.lock()) {
                         bar->didPushItem(*item);
                       }
                     }),
                 containerView_);
  }
  containerView_->setNeedsDisplay(true);
  updateBackButtonVisibility();
}

pal::Ref<MZRNavigationItem> MZRNavigationBar::popNavigationItemAnimated(bool animated) {
  pal::Ref<MZRNavigationItem> top;
  {
    std::lock_guard lock(stackMutex_);
    // The first item is never popped, so a title always remains to uncover; an empty stack ends
    // here too.
    if (stack_.size() < 2) {
      return nullptr;
    }
    top = stack_.back();
  }
  if (auto d = delegate(); d && !d->shouldPopItem(*this, *top)) {
    return nullptr;
  }
  willPopItem(*top);
  pal::Ref<MZRNavigationItem> uncovered;
  {
    std::lock_guard lock(stackMutex_);
    stack_.pop_back();
    uncovered = stack_.back();
  }
  const pal::Ref<pal::TextLayer>& shown = uncovered->titleLayer();
  // A push without animation took this title out of the container, while an animated one left it
  // there faded out, so it is added only when absent.
  if (shown->superlayer() != containerView_->layer().get()) {
    containerView_->layer()->addSublayer(shown);
  }
  const pal::Ref<pal::TextLayer>& popped = top->titleLayer();
  if (animated) {
    animateTitle(shown, centrePosition(), 0, 1, nullptr, containerView_);
    const pal::Rect b = bounds();
    pal::Weak<MZRNavigationBar> weakBar = std::static_pointer_cast<MZRNavigationBar>(shared_from_this());
    pal::Weak<pal::TextLayer> weakTitle = popped;
    // The popped title's middle moves to the right edge, so half of it is still inside the bar
    // when it has faded out. It is removed only in the stop block, to stay visible during the
    // slide.
    animateTitle(popped, {b.origin.x + b.size.width, b.origin.y + b.size.height / 2}, 1, 0,
                 MZRNavigationBarAnimationDelegate::delegateWithAnimationStopHandle(
                     [weakBar, weakTitle, top](const pal::Ref<pal::PropertyAnimation>&, bool) {
                       auto bar = weakBar.lock();
                       // An item pushed again before this ran (its pop animation then stops early) keeps
                       // its title on screen.
                       const bool pushedAgain = bar && bar->holdsItem(*top);
                       if (auto title = weakTitle.lock(); title && !pushedAgain) {
                         title->removeFromSuperlayer();
                       }
                       if (bar) {
                         // The title is removed after the animation's last step has asked for its
                         // redraw, so one more is needed.
                         bar->navigationBarContainerView()->setNeedsDisplay(true);
                         bar->didPopItem(*top);
                       }
                     }),
                 containerView_);
  } else {
    popped->removeFromSuperlayer();
    removeTitleAnimation(*shown);
    shown->setFrame(centreFrame(*shown));
    shown->setOpacity(1);
    didPopItem(*top);
  }
  containerView_->setNeedsDisplay(true);
  updateBackButtonVisibility();
  // After an animated pop the caller gets the item before didPopItem has run for it.
  return top;
}

void MZRNavigationBar::willPushItem(MZRNavigationItem& /*item*/) {}

// The right bar view is added here and not in willPushItem, so with animation it appears only once
// the title has stopped. Subclasses that override this must call it, or the view is not added and
// the delegate not told.
void MZRNavigationBar::didPushItem(MZRNavigationItem& item) {
  if (const pal::Ref<pal::View>& right = item.rightBarView()) {
    const pal::Rect c = containerView_->bounds();
    const pal::Size s = right->frame().size;
    right->setFrame(
        pal::Rect(c.maxX() - s.width - spacing_.left, c.midY() - s.height / 2, s.width, s.height));
    containerView_->addSubview(right);
  }
  if (auto d = delegate()) {
    d->didPushItem(*this, item);
  }
}

// Runs before the titles move, so the right bar view disappears at the start of a pop.
void MZRNavigationBar::willPopItem(MZRNavigationItem& item) {
  if (const pal::Ref<pal::View>& right = item.rightBarView()) {
    right->removeFromSuperview();
  }
}

void MZRNavigationBar::didPopItem(MZRNavigationItem& item) {
  if (auto d = delegate()) {
    d->didPopItem(*this, item);
  }
}

const pal::Ref<pal::Button>& MZRNavigationBar::backButton() {
  if (!backButton_) {
    backButton_ =
        std::make_shared<pal::Button>(pal::Rect(spacing_.left, (frame().size.height - 14) / 2, 14, 14));
    backButton_->setImage(pal::Image::imageNamed("icon_small_left_normal"));
    backButton_->setAlternateImage(pal::Image::imageNamed("icon_small_left_click"));
    backButton_->setBordered(false);
    backButton_->setButtonType(pal::ButtonType::MomentaryChange);
    addSubview(backButton_);
    // This calls backButton() again. The recursion ends there because backButton_ is already set,
    // so the call must stay after the assignment.
    updateBackButtonVisibility();
  }
  return backButton_;
}

// The first call also creates the button, so the first push puts it into the bar, hidden.
void MZRNavigationBar::updateBackButtonVisibility() {
  const bool hide = items().size() < 2;
  backButton()->setHidden(hide);
}

void MZRNavigationBar::drawRect(pal::Rect /*dirtyRect*/) {
  // Without a current context nothing is drawn. On a bar 320 wide the line runs from x = 20 to x =
  // 300.
  if (pal::GraphicsContext* context = pal::GraphicsContext::current()) {
    context->setFillColor(pal::Color::deviceWhite(1, 0.05));
    context->fillRect(pal::Rect(20, 0, frame().size.width - 40, 1));
  }
}
