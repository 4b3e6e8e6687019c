#pragma once
// MZRNavigationExpandableItemViewOwner: names the expandable cells that share a page with a given one.

#include <vector>

#include "pal/foundation/Object.h"

class MZRNavigationExpandableItemView;

class MZRNavigationExpandableItemViewOwner {
 public:
  virtual ~MZRNavigationExpandableItemViewOwner() = default;
  virtual std::vector<pal::Ref<MZRNavigationExpandableItemView>> brotherExpandableItemViewsForItemView(
      MZRNavigationExpandableItemView& view) = 0;
};
