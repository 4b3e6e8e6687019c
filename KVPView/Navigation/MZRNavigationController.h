#pragma once
// MZRNavigationController: a drill-down navigation: a bar on top and, below it, the top page of a stack of
// view controllers. Pushing slides the new page in from the right and animates the bar's titles; the
// bar's back button pops one page. The stack is the container view controller's children. Main thread
// only.

#include <functional>
#include <optional>
#include <vector>

#include "KVPView/Navigation/MZRNavigationBar.h"
#include "KVPView/Navigation/MZRNavigationContainerViewController.h"
#include "KVPView/Navigation/MZRNavigationControllerDelegate.h"
#include "pal/ui/Control.h"
#include "pal/ui/ViewController.h"

class MZRNavigationController : public pal::ViewController,
                                public MZRNavigationBarDelegate,
                                public pal::ActionTarget {
 public:
  // Makes the bar (of the factory's class; an MZRNavigationBar when none), whose delegate and back-button
  // target the controller becomes.
  using BarFactory = std::function<pal::Ref<MZRNavigationBar>()>;
  static pal::Ref<MZRNavigationController> make(const BarFactory& barFactory = {});
  // As make(), with a root page pushed when the view loads.
  static pal::Ref<MZRNavigationController> makeWithRootViewController(pal::Ref<pal::ViewController> root);

  const pal::Ref<MZRNavigationBar>& navigationBar() const { return navigationBar_; }
  const pal::Ref<pal::ViewController>& rootViewController() const { return rootViewController_; }
  const pal::Ref<MZRNavigationContainerViewController>& containerViewController() const { return container_; }
  void setDelegate(pal::Weak<MZRNavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  pal::Ref<MZRNavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // A plain view (320 x 480 until its owner sizes it).
  void loadView() override;
  // Lays out the bar and the container, then pushes the root without animation.
  void viewDidLoad() override;

  // Nothing happens for a page already on the stack or when the bar refuses the page's item.
  virtual void pushViewController(const pal::Ref<pal::ViewController>& controller, bool animated);
  // The popped page, or nullptr (one page only, or the bar refused).
  virtual pal::Ref<pal::ViewController> popViewControllerAnimated(bool animated);
  // The popped pages, or no value: the target is not on the stack, the bar refused, or more than one
  // page would go (only single-level pops are carried out).
  virtual std::optional<std::vector<pal::Ref<pal::ViewController>>> popToViewController(
      const pal::Ref<pal::ViewController>& controller,
      bool animated);
  virtual std::optional<std::vector<pal::Ref<pal::ViewController>>> popToRootViewControllerAnimated(
      bool animated);
  // The back button's action: one level, animated.
  void clickBackButton();

  virtual void willShowViewController(pal::ViewController& controller, bool animated);
  virtual void didShowViewController(pal::ViewController& controller, bool animated);

  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "MZRNavigationController"; }

 protected:
  MZRNavigationController() = default;
  void setUp(const BarFactory& barFactory);
  virtual void appendNavigationBar();
  virtual void appendContainerView();

 private:
  void showWithoutAnimation(const pal::Ref<pal::ViewController>& hidden,
                            const pal::Ref<pal::ViewController>& shown);

  pal::Ref<MZRNavigationBar> navigationBar_;
  pal::Ref<pal::ViewController> rootViewController_;
  pal::Weak<MZRNavigationControllerDelegate> delegate_;
  pal::Ref<MZRNavigationContainerViewController> container_;
};
