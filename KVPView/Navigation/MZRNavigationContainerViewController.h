#pragma once
// MZRNavigationContainerViewController: the child of a navigation controller whose view holds the page on
// screen; its children are the navigation stack (first = root, last = top).

#include "pal/ui/ViewController.h"

class MZRNavigationContainerViewController : public pal::ViewController {
 public:
  // A plain view; the navigation controller sizes it below its bar.
  void loadView() override { setView(std::make_shared<pal::View>(pal::Rect(0, 0, 320, 440))); }

  std::string className() const override { return "MZRNavigationContainerViewController"; }
};
