#pragma once
// pal::ViewController: manages one view (made on first access by loadView, then viewDidLoad), holds child
// view controllers and swaps their views with an optional sliding transition. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pal/ui/Responder.h"
#include "pal/ui/View.h"

namespace pal {

// How transitionFromViewController moves the views (the platform's option bits).
enum ViewControllerTransitionOptions : unsigned {
  ViewControllerTransitionNone = 0x0,
  ViewControllerTransitionCrossfade = 0x1,
  ViewControllerTransitionSlideUp = 0x10,
  ViewControllerTransitionSlideDown = 0x20,
  ViewControllerTransitionSlideLeft = 0x40,
  ViewControllerTransitionSlideRight = 0x80,
};

class ViewController : public Responder {
 public:
  ViewController() = default;
  ~ViewController() override;

  // The view, loaded on first access (loadView, then viewDidLoad).
  const Ref<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Sets the view without calling viewDidLoad (as the platform does).
  void setView(Ref<View> view) { view_ = std::move(view); }
  // Makes the view; the default makes a plain view. Subclasses build their layout here in code.
  virtual void loadView();
  // Called once after the view was loaded; the default does nothing.
  virtual void viewDidLoad() {}
  // Called around the view's entering and leaving the screen by containers and transitions. The base's
  // viewDidAppear tells the lifecycle hook, so it hears every controller whose own calls the base's.
  virtual void viewWillAppear() {}
  virtual void viewDidAppear();
  virtual void viewWillDisappear() {}
  virtual void viewDidDisappear() {}

  // What the process-wide lifecycle hook hears (the usage reports name screens and report them there):
  // every controller's view having loaded (after its viewDidLoad) and having appeared.
  enum class Lifecycle { ViewDidLoad, ViewDidAppear };
  using LifecycleHook = std::function<void(ViewController& controller, Lifecycle event)>;
  static void setLifecycleHook(LifecycleHook hook);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Containment. A child belongs to one parent; adding it elsewhere takes it from its previous parent.
  ViewController* parentViewController() const { return parent_; }
  const std::vector<Ref<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const Ref<ViewController>& child);
  void insertChildViewController(const Ref<ViewController>& child, std::size_t index);
  void removeChildViewControllerAtIndex(std::size_t index);
  void removeFromParentViewController();
  bool hasChild(const ViewController* child) const;

  // Replaces from's view by to's in from's superview: to's view gets from's frame and, with a slide
  // option, both move by the view's width (left: the new view comes in from the right; right: from the
  // left) through an animation group; from's view leaves its superview at the end and the completion
  // runs, always on a later turn of the run loop. Both must be children of this controller, otherwise
  // pal::InvalidArgumentException.
  using Completion = std::function<void()>;
  void transitionFromViewController(const Ref<ViewController>& from,
                                    const Ref<ViewController>& to,
                                    unsigned options,
                                    Completion completion);

  std::string className() const override { return "pal::ViewController"; }

 private:
  static void noteLifecycle(ViewController& controller, Lifecycle event);
  Ref<View> view_;
  bool loading_ = false;
  std::string title_;
  ViewController* parent_ = nullptr;  // cleared by the parent when it lets go of the child
  std::vector<Ref<ViewController>> children_;
};

}  // namespace pal
