#pragma once
// MZRTabbarDataSource: what a tab bar asks about its layout. Every operation is optional; respondsTo says
// which ones the data source implements (all, unless it says otherwise). A data source that answers true
// to multilineLayout must implement lineHeight and widthOfTabbarItem.

class MZRTabbar;
class MZRTabbarItem;

class MZRTabbarDataSource {
 public:
  enum class Operation { WidthOfTabbarItem, LayoutBackward, MultilineLayout, LineHeight };

  virtual ~MZRTabbarDataSource() = default;
  virtual bool respondsTo(Operation) const { return true; }

  // The tab's width, given the width still free on its line.
  virtual double widthOfTabbarItem(MZRTabbar&, MZRTabbarItem&, double /*remainedWidth*/) { return 0; }
  // Lay out right to left.
  virtual bool layoutBackward(MZRTabbar&) { return false; }
  // Wrap the tabs into lines.
  virtual bool multilineLayout(MZRTabbar&) { return false; }
  virtual double lineHeight(MZRTabbar&) { return 0; }
};
