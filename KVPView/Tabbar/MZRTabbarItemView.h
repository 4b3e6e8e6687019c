#pragma once
// MZRTabbarItemView: the view of one tab. It keeps the selected, highlighted and mouse-over states that
// the bar sets, and draws the item's background and centred title; subclasses draw the states by
// overriding drawRect and updateContents.

#include <cstddef>

#include "pal/ui/View.h"

class MZRTabbar;
class MZRTabbarItem;

class MZRTabbarItemView : public pal::View {
 public:
  MZRTabbarItemView();

  // The item's index in the bar (pal::NotFound without one).
  std::size_t index() const;
  bool isFirstItemView() const;
  bool isLastItemView() const;

  bool isSelected() const { return selected_; }
  // Each stores a changed value and marks the view for redraw; animated changes nothing more here.
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
  bool isMouseovered() const { return mouseovered_; }
  virtual void setMouseovered(bool mouseovered, bool animated);
  void setMouseovered(bool mouseovered) { setMouseovered(mouseovered, false); }

  // Called when the view gets its item; marks the view for redraw.
  virtual void updateContents(MZRTabbarItem* item);
  // Asks the item to leave its bar.
  void removeFromTabbar();

  pal::Ref<MZRTabbar> tabbar() const { return tabbar_.lock(); }
  void setTabbar(const pal::Ref<MZRTabbar>& tabbar) { tabbar_ = tabbar; }
  pal::Ref<MZRTabbarItem> tabbarItem() const { return tabbarItem_.lock(); }
  // Calls updateContents when the item changes.
  void setTabbarItem(const pal::Ref<MZRTabbarItem>& item);

  // The item's background colour over the dirty part, then its title centred in the bounds.
  void drawRect(pal::Rect dirtyRect) override;

  std::string className() const override { return "MZRTabbarItemView"; }
  std::string description() const override;

 private:
  bool selected_ = false;
  bool highlighted_ = false;
  bool mouseovered_ = false;
  pal::Weak<MZRTabbar> tabbar_;
  pal::Weak<MZRTabbarItem> tabbarItem_;
};
