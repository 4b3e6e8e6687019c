#pragma once
// KVPPlayerMainView: the player scene's root view. A track view that reports the mouse to the scene
// controller and shows the scene's context menu on a right click; what it leaves goes on to its view
// controller, then up the view tree. Main thread only.

#include "KVPView/View/MZRTrackView.h"
#include "pal/ui/Menu.h"
#include "pal/ui/ViewController.h"

class KVPPlayerMenuController;

class KVPPlayerMainView : public MZRTrackView {
 public:
  explicit KVPPlayerMainView(pal::Rect frame = {});

  // Held weakly: the scene controller owns the menu controller.
  pal::Ref<KVPPlayerMenuController> menuController() const { return menuController_.lock(); }
  void setMenuController(const pal::Ref<KVPPlayerMenuController>& controller) {
    menuController_ = controller;
  }

  // The stored menu; when none is stored yet, the menu controller's menu, which is stored from then on.
  pal::Ref<pal::Menu> contextMenu();

  // A right click anywhere on the scene opens the context menu.
  void rightMouseDown(const pal::Event& event) override;

  // Held weakly: the controller owns the view.
  void setViewController(const pal::Ref<pal::ViewController>& controller) { viewController_ = controller; }
  // The view controller while it lives, else the superview or the window.
  pal::Responder* nextResponder() const override;

  std::string className() const override { return "KVPPlayerMainView"; }

 private:
  pal::Weak<KVPPlayerMenuController> menuController_;
  pal::Weak<pal::ViewController> viewController_;
};
