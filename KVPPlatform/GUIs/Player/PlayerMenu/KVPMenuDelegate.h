#pragma once
// KVPMenuDelegate: what a menu tells the object that looks after it: that it opens or closes, and which row
// the pointer is about to highlight. A host that shows menus calls these (see KVPMenuAdditions).

#include "pal/foundation/Object.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"

class KVPMenuDelegate {
 public:
  virtual ~KVPMenuDelegate() = default;

  virtual void menuWillOpen(pal::Menu& /*menu*/) {}
  virtual void menuDidClose(pal::Menu& /*menu*/) {}
  // item is null when the pointer leaves the menu's rows.
  virtual void willHighlightItem(pal::Menu& /*menu*/, const pal::Ref<pal::MenuItem>& /*item*/) {}
};
