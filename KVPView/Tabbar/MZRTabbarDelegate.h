#pragma once
// MZRTabbarDelegate: what a tab bar reports and asks about selection and mouse-over. Every operation is
// optional; respondsTo says which ones the delegate implements (all, unless it says otherwise).

#include <cstddef>

class MZRTabbar;
class MZRTabbarItem;

class MZRTabbarDelegate {
 public:
  enum class Operation {
    ShouldSelectItem,
    DidSelectItem,
    DidMouseoverOnItem,
    DidEndMouseoverOnItem,
    DidRemoveItem
  };

  virtual ~MZRTabbarDelegate() = default;
  virtual bool respondsTo(Operation) const { return true; }

  // item is nullptr when the selection is about to be cleared.
  virtual bool shouldSelectItem(MZRTabbar&, MZRTabbarItem* /*item*/) { return true; }
  virtual void didSelectItem(MZRTabbar&, MZRTabbarItem&) {}
  virtual void didMouseoverOnItem(MZRTabbar&, MZRTabbarItem&) {}
  virtual void didEndMouseoverOnItem(MZRTabbar&, MZRTabbarItem&) {}
  // index is where the item was in the bar's index space before it was removed.
  virtual void didRemoveItem(MZRTabbar&, MZRTabbarItem&, std::size_t /*index*/) {}
};
