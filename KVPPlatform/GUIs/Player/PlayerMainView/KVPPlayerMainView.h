#pragma once
// KVPPlayerMainView: the player scene's root view. A track view that reports the mouse to the scene
// controller and shows the scene's context menu on a right click. Main thread only.

#include "KVPView/View/MZRTrackView.h"
#include "pal/ui/Menu.h"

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

  std::string className() const override { return "KVPPlayerMainView"; }

 private:
  pal::Weak<KVPPlayerMenuController> menuController_;
};
