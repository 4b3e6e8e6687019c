#pragma once
// The navigation additions to every view controller: its navigation item (made once, on first access,
// from the controller's title of that moment) and the navigation controller it is shown in.

#include "KVPView/Navigation/MZRNavigationItem.h"
#include "pal/ui/ViewController.h"

class MZRNavigationController;

namespace MZRNavigation {

// Kept with the controller for its whole life and reused when it is pushed again.
pal::Ref<MZRNavigationItem> navigationItem(const pal::ViewController& controller);
// The nearest parent that is a navigation controller, or nullptr.
MZRNavigationController* navigationController(const pal::ViewController& controller);

}  // namespace MZRNavigation
