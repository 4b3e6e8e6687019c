#pragma once
// KVPMenuDataReport: a stateless menu delegate that makes a menu report its openings (an exposure with the
// menu's route) and changes nothing else about it. Menus built without a delegate of their own get the
// shared instance (the menu holds its delegate weakly, so the instance lives for the process). The usage-
// report hooks tell it when its menu is about to open. Main thread only.

#include "pal/foundation/Object.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuDelegate.h"

class KVPMenuDataReport : public pal::Object, public pal::MenuDelegate {
 public:
  static const pal::Ref<KVPMenuDataReport>& shared();

  // The menu's exposure report.
  void menuWillOpen(pal::Menu& menu);

  std::string className() const override { return "KVPMenuDataReport"; }
};
