/*
 * Keeps two stacks in step: the container's child controllers and the bar's items. A push or a
 * one-page pop asks the bar first and touches the children only if the bar agreed. Then the
 * delegate hears willShow, the views are swapped with or without a slide, and didShow follows. The
 * bar's back button comes in through performAction and ends in the same pop. Instances come from
 * make, because setUp calls shared_from_this, which needs an object already held by a shared
 * pointer and so cannot run in the constructor.
 */
#include "KVPView/Navigation/MZRNavigationController.h"

#include <algorithm>

#include "KVPView/Navigation/ViewControllerMZRNavigation.h"

namespace {
constexpr const char* kBackAction = "clickBackButton:";
}

pal::Ref<MZRNavigationController> MZRNavigationController::make(const BarFactory& barFactory) {
  // The constructor is protected, so make_shared can build the object only through a derived type
  // like this one.
  struct Made : MZRNavigationController {};
  pal::Ref<MZRNavigationController> controller = std::make_shared<Made>();
  controller->setUp(barFactory);
  return controller;
}

pal::Ref<MZRNavigationController> MZRNavigationController::makeWithRootViewController(
    pal::Ref<pal::ViewController> root) {
  pal::Ref<MZRNavigationController> controller = make();
  // Only stored here; the push waits for viewDidLoad, when the bar and the container have their
  // places.
  controller->rootViewController_ = std::move(root);
  return controller;
}

void MZRNavigationController::setUp(const BarFactory& barFactory) {
  navigationBar_ = barFactory ? barFactory() : nullptr;
  if (!navigationBar_) {
    navigationBar_ = std::make_shared<MZRNavigationBar>();
  }
  auto self = std::static_pointer_cast<MZRNavigationController>(shared_from_this());
  // The delegate pointer is weak because the controller owns the bar, and a strong pointer back
  // would form a cycle.
  navigationBar_->setDelegate(pal::Weak<MZRNavigationBarDelegate>(self));
  navigationBar_->backButton()->setTarget(self);
  navigationBar_->backButton()->setAction(kBackAction);
  container_ = std::make_shared<MZRNavigationContainerViewController>();
  addChildViewController(container_);
}

void MZRNavigationController::loadView() {
  setView(std::make_shared<pal::View>(pal::Rect(0, 0, 320, 480)));
}

void MZRNavigationController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  appendNavigationBar();
  appendContainerView();
  if (rootViewController_) {
    pushViewController(rootViewController_, false);
  }
}

void MZRNavigationController::appendNavigationBar() {
  if (!navigationBar_) {
    return;
  }
  const pal::Ref<pal::View>& root = view();
  pal::Rect f = navigationBar_->frame();
  // Without flipping, y grows upwards, so the top position is the root's height less the bar's:
  // 480 - 40 = 440 for a bar 40 high. In a flipped root the top is 0.
  f.origin.y = root->isFlipped() ? 0 : root->frame().size.height - f.size.height;
  f.size.width = root->frame().size.width;
  navigationBar_->setFrame(f);
  // In an unflipped root the flexible margin below the bar keeps it at the top edge when the
  // height changes.
  navigationBar_->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewMinYMargin);
  root->addSubview(navigationBar_, pal::WindowOrderingMode::Above, nullptr);
}

void MZRNavigationController::appendContainerView() {
  if (!container_) {
    return;
  }
  const pal::Ref<pal::View>& containerView = container_->view();
  if (!containerView) {
    return;
  }
  const pal::Ref<pal::View>& root = view();
  // The container fills what the bar leaves: with a root 480 high and a bar 40 high it is 440
  // high, starting at y = 40 in a flipped root and at y = 0 otherwise.
  pal::Rect f = root->bounds();
  const double barHeight = navigationBar_ ? navigationBar_->frame().size.height : 0;
  if (navigationBar_) {
    f.origin.y = root->isFlipped() ? barHeight : 0;
  }
  f.size.width = root->frame().size.width;
  f.size.height = root->bounds().size.height - barHeight;
  containerView->setFrame(f);
  containerView->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(containerView);
}

void MZRNavigationController::pushViewController(const pal::Ref<pal::ViewController>& controller,
                                                 bool animated) {
  if (!controller || container_->hasChild(controller.get())) {
    return;
  }
  const auto& children = container_->childViewControllers();
  // Read before the new page joins the children, while the last child is still the page to be
  // replaced.
  pal::Ref<pal::ViewController> previous = children.empty() ? nullptr : children.back();
  if (!previous) {
    // The first page has nothing to slide away from, so it appears at once whatever the caller
    // asked, and the delegate is told the same.
    animated = false;
  }
  const pal::Ref<MZRNavigationItem> item = MZRNavigation::navigationItem(*controller);
  navigationBar_->pushNavigationItem(item, animated);
  const auto items = navigationBar_->items();
  // The bar's answer is read from its items: unless the new item is now the last one, the push was
  // refused, and the children stay as they were.
  if (items.empty() || items.back() != item) {
    return;
  }
  willShowViewController(*controller, animated);
  container_->addChildViewController(controller);
  if (animated) {
    // The callback holds the page strongly but the navigation controller weakly, so a running
    // slide does not keep the navigation controller alive. If it is gone by the end, no didShow is
    // sent.
    pal::Weak<MZRNavigationController> weakSelf =
        std::static_pointer_cast<MZRNavigationController>(shared_from_this());
    container_->transitionFromViewController(previous, controller, pal::ViewControllerTransitionSlideLeft,
                                             [weakSelf, controller] {
                                               if (auto self = weakSelf.lock()) {
                                                 self->didShowViewController(*controller, true);
                                               }
                                             });
    return;
  }
  showWithoutAnimation(previous, controller);
  didShowViewController(*controller, false);
}

pal::Ref<pal::ViewController> MZRNavigationController::popViewControllerAnimated(bool animated) {
  const auto& children = container_->childViewControllers();
  if (children.size() < 2) {
    return nullptr;
  }
  // The target is the page just below the top: in a stack A, B, C it is index 1, B, and C is
  // popped.
  const auto popped = popToViewController(children[children.size() - 2], animated);
  return popped && !popped->empty() ? popped->front() : nullptr;
}

std::optional<std::vector<pal::Ref<pal::ViewController>>>
MZRNavigationController::popToRootViewControllerAnimated(bool animated) {
  const auto& children = container_->childViewControllers();
  if (children.empty()) {
    return std::nullopt;
  }
  return popToViewController(children.front(), animated);
}

std::optional<std::vector<pal::Ref<pal::ViewController>>> MZRNavigationController::popToViewController(
    const pal::Ref<pal::ViewController>& target,
    bool animated) {
  const std::vector<pal::Ref<pal::ViewController>> children = container_->childViewControllers();
  auto at = std::find(children.begin(), children.end(), target);
  if (!target || at == children.end()) {
    return std::nullopt;
  }
  // Takes the pages above the target, lowest first: in a stack A, B, C the target B gives C alone,
  // and the target A gives B and C.
  std::vector<pal::Ref<pal::ViewController>> popped(at + 1, children.end());
  if (popped.size() != 1) {
    navigationBar_->setItems(std::nullopt);
    return std::nullopt;
  }
  const pal::Ref<pal::ViewController> last = children.back();
  // The bar is asked before any page is touched, so a refusal leaves the children and the view on
  // screen unchanged.
  if (!navigationBar_->popNavigationItemAnimated(animated)) {
    return std::nullopt;
  }
  willShowViewController(*target, animated);
  if (animated) {
    pal::Weak<MZRNavigationController> weakSelf =
        std::static_pointer_cast<MZRNavigationController>(shared_from_this());
    // The popped page stays a child, and so still counts as the top of the stack, until the
    // callback removes it. That removal does not depend on the navigation controller, which may be
    // gone by then.
    container_->transitionFromViewController(last, target, pal::ViewControllerTransitionSlideRight,
                                             [weakSelf, target, popped] {
                                               for (const auto& controller : popped) {
                                                 controller->removeFromParentViewController();
                                               }
                                               if (auto self = weakSelf.lock()) {
                                                 self->didShowViewController(*target, true);
                                               }
                                             });
    return popped;
  }
  showWithoutAnimation(last, target);
  for (const auto& controller : popped) {
    controller->removeFromParentViewController();
  }
  didShowViewController(*target, false);
  return popped;
}

void MZRNavigationController::showWithoutAnimation(const pal::Ref<pal::ViewController>& hidden,
                                                   const pal::Ref<pal::ViewController>& shown) {
  // The appearance callbacks run here as an animated transition runs them, so that a page that prepares
  // itself in viewWillAppear does so however it was shown.
  const pal::Ref<pal::View> shownView = shown->view();
  if (hidden) {
    hidden->viewWillDisappear();
  }
  shown->viewWillAppear();
  if (hidden) {
    hidden->view()->removeFromSuperview();
    hidden->viewDidDisappear();
  }
  const pal::Ref<pal::View>& containerView = container_->view();
  // Sized before it is added, so the page already has the container's bounds in viewDidAppear.
  shownView->setFrame(containerView->bounds());
  containerView->addSubview(shownView);
  shown->viewDidAppear();
}

void MZRNavigationController::clickBackButton() {
  popViewControllerAnimated(true);
}

void MZRNavigationController::willShowViewController(pal::ViewController& controller, bool animated) {
  // Locking the weak delegate keeps it alive during the call; without a delegate nothing is sent.
  if (auto d = delegate()) {
    d->willShowViewController(*this, controller, animated);
  }
}

void MZRNavigationController::didShowViewController(pal::ViewController& controller, bool animated) {
  if (auto d = delegate()) {
    d->didShowViewController(*this, controller, animated);
  }
}

bool MZRNavigationController::performAction(std::string_view action, pal::Control& /*sender*/) {
  if (action == kBackAction) {
    clickBackButton();
    return true;
  }
  // Tells the caller that an action of another name was not handled here.
  return false;
}
