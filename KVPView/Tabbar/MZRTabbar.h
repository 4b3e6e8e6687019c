#pragma once
// MZRTabbar: a flipped bar that lays out one tab view per item, the normal items first and then the
// "fixed" ones, in one row (forward or backward) or wrapped into lines as its data source asks, and follows
// the mouse to highlight the pressed tab, select it on release and report the tab under the mouse.
// One index space covers both lists: normal items 0..n-1, then fixed items n..n+m-1. Main thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include "KVPView/Tabbar/MZRTabbarDataSource.h"
#include "KVPView/Tabbar/MZRTabbarDelegate.h"
#include "KVPView/Tabbar/MZRTabbarItem.h"
#include "KVPView/Tabbar/MZRTabbarItemView.h"
#include "pal/foundation/IndexSet.h"
#include "pal/ui/View.h"

class MZRTabbar : public pal::View {
 public:
  static constexpr std::size_t kNotFound = pal::NotFound;

  explicit MZRTabbar(pal::Rect frame = {});

  bool isFlipped() const override { return true; }

  // The four indexes become kNotFound and the exited flag is cleared; the tab views keep their states.
  void resetStates();

  // Replace a list: its current views leave the bar, the new items are bound (and lose any other bar),
  // and the bar lays out again.
  void setTabbarItems(const std::vector<pal::Ref<MZRTabbarItem>>& items);
  void setFixedTabbarItems(const std::vector<pal::Ref<MZRTabbarItem>>& items);
  const std::vector<pal::Ref<MZRTabbarItem>>& tabbarItems() const { return items_; }
  const std::vector<pal::Ref<MZRTabbarItem>>& fixedTabbarItems() const { return fixedItems_; }

  // Removes the item and its view, keeps the indexes pointing at the same tabs, tells the delegate and
  // lays out again. Nothing for nullptr or an item the bar does not hold.
  void removeTabbarItem(const pal::Ref<MZRTabbarItem>& item);
  void removeAllTabbarItems();

  bool containsTabbarItem(const pal::Ref<MZRTabbarItem>& item) const;
  std::size_t indexOfTabbarItem(const MZRTabbarItem* item) const;
  std::size_t count() const { return items_.size() + fixedItems_.size(); }
  // nullptr outside 0..count-1.
  pal::Ref<MZRTabbarItem> tabbarItemAtIndex(std::size_t index) const;
  pal::Ref<MZRTabbarItemView> tabbarItemViewAtIndex(std::size_t index) const;
  // nullptr for nullptr; throws pal::InternalInconsistencyException for an item the bar does not hold.
  pal::Ref<MZRTabbarItemView> itemViewForTabbarItem(const pal::Ref<MZRTabbarItem>& item) const;
  // The first normal, then the first fixed, tab view whose frame holds the point (bar coordinates).
  std::size_t itemViewIndexAtPoint(pal::Point point) const;
  pal::Ref<MZRTabbarItemView> itemViewAtPoint(pal::Point point) const;
  std::size_t itemViewIndexWithEvent(const pal::Event* event) const;
  pal::Ref<MZRTabbarItemView> itemViewWithEvent(const pal::Event* event) const;
  // The first normal tab view, and the last fixed one (nullptr without fixed items).
  pal::Ref<MZRTabbarItemView> firstItemView() const;
  pal::Ref<MZRTabbarItemView> lastItemView() const;

  std::size_t highlightedIndex() const { return highlightedIndex_; }
  std::size_t mouseDownIndex() const { return mouseDownIndex_; }
  std::size_t selectedIndex() const { return selectedIndex_; }
  std::size_t mouseoverIndex() const { return mouseoverIndex_; }
  pal::Ref<MZRTabbarItem> selectedItem() const { return tabbarItemAtIndex(selectedIndex_); }
  pal::Ref<MZRTabbarItem> mouseoverItem() const { return tabbarItemAtIndex(mouseoverIndex_); }
  void selectTabbarItem(const pal::Ref<MZRTabbarItem>& item);
  // Asks the delegate first; a refusal changes neither the index nor any tab view.
  void selectTabbarItemAtIndex(std::size_t index);

  bool allowsEmptySelection() const { return allowsEmptySelection_; }
  void setAllowsEmptySelection(bool allows) { allowsEmptySelection_ = allows; }
  // Mouse-over reports need mouse-moved events: the tracking area follows at the next
  // updateTrackingAreas.
  bool allowMouseoverDetection() const { return mouseoverDetectable_; }
  void setAllowMouseoverDetection(bool allow) { mouseoverDetectable_ = allow; }
  bool isMouseExited() const { return mouseExited_; }

  // Both held weakly.
  MZRTabbarDataSource* dataSource() const { return dataSource_.lock().get(); }
  void setDataSource(const std::shared_ptr<MZRTabbarDataSource>& dataSource);
  MZRTabbarDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(const std::shared_ptr<MZRTabbarDelegate>& delegate) { delegate_ = delegate; }

  double itemSpacing() const { return itemSpacing_; }
  // Negative spacing is taken as 0.
  void setItemSpacing(double spacing);
  const std::optional<pal::Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<pal::Color> color);

  void layoutItemViews();
  // Lays out for the width and gives the bar the size the tabs take (multi-line: all the lines; single
  // line: the current height). Negative widths are taken as 0.
  pal::Size sizeFitsWidth(double width);

  void setFrameSize(pal::Size size) override;

  // Only tab views may be added through the bar; anything else throws pal::InvalidArgumentException.
  void addSubview(const pal::Ref<pal::View>& view);
  void addSubview(const pal::Ref<pal::View>& view,
                  pal::WindowOrderingMode place,
                  const pal::View* relativeTo);

  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override;

  void updateTrackingAreas() override;
  void mouseDown(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  void mouseEntered(const pal::Event& event) override;
  void mouseMoved(const pal::Event& event) override;
  void mouseExited(const pal::Event& event) override;

  std::string className() const override { return "MZRTabbar"; }
  std::string description() const override;

 protected:
  // Makes the view an item shows (a plain MZRTabbarItemView for an empty factory); throws
  // pal::InvalidArgumentException when the factory makes something else.
  pal::Ref<MZRTabbarItemView> tabbarItemViewWithClass(const MZRTabbarItem::ViewFactory& factory) const;

 private:
  pal::Ref<MZRTabbarItemView> bindingTabbarItem(const pal::Ref<MZRTabbarItem>& item);
  void unbindingTabbarItem(const pal::Ref<MZRTabbarItem>& item);
  void replaceItems(bool fixed, const std::vector<pal::Ref<MZRTabbarItem>>& items);
  std::vector<pal::Ref<MZRTabbarItemView>> allItemViews() const;
  bool hasMultiLineLayout() const;
  bool dataSourceResponds(MZRTabbarDataSource::Operation operation) const;
  MZRTabbarDelegate* delegateFor(MZRTabbarDelegate::Operation operation) const;
  // Returns the index of the last line.
  std::size_t layoutMultiLine(double width);
  void layoutSingleLine(double width);

  void setHighlightedIndex(std::size_t index);
  void setMouseoverIndex(std::size_t index);
  void setSelectedIndex(std::size_t index);

  bool mouseoverDetectable_ = false;
  bool mouseExited_ = false;
  bool allowsEmptySelection_ = false;
  std::weak_ptr<MZRTabbarDataSource> dataSource_;
  std::weak_ptr<MZRTabbarDelegate> delegate_;
  double itemSpacing_ = 0;
  std::optional<pal::Color> backgroundColor_;
  std::vector<pal::Ref<MZRTabbarItem>> items_;
  std::vector<pal::Ref<MZRTabbarItemView>> itemViews_;
  std::vector<pal::Ref<MZRTabbarItem>> fixedItems_;
  std::vector<pal::Ref<MZRTabbarItemView>> fixedItemViews_;
  pal::Weak<pal::TrackingArea> trackingArea_;  // the view holds it
  std::size_t highlightedIndex_ = kNotFound;
  std::size_t mouseDownIndex_ = kNotFound;
  std::size_t selectedIndex_ = kNotFound;
  std::size_t mouseoverIndex_ = kNotFound;
};
