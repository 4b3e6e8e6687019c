#pragma once
// MZRNavigationControllerDelegate: hears a navigation controller about to show and having shown a page
// (optional; the defaults ignore).

#include "pal/ui/ViewController.h"

class MZRNavigationController;

class MZRNavigationControllerDelegate {
 public:
  virtual ~MZRNavigationControllerDelegate() = default;
  virtual void willShowViewController(MZRNavigationController& /*controller*/,
                                      pal::ViewController& /*viewController*/,
                                      bool /*animated*/) {}
  virtual void didShowViewController(MZRNavigationController& /*controller*/,
                                     pal::ViewController& /*viewController*/,
                                     bool /*animated*/) {}
};
