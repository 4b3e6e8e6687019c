/*
 * Lays out one view per tab item and turns mouse events into highlight, hover and selection. Items
 * and views sit in parallel lists, one pair for normal and one for fixed tabs, so a tab's view is
 * found by position and both lists must stay in step. Mouse handlers turn an event into a tab
 * index and pass it to the index setters, which update the old and the new view; hover and
 * selection also report to the delegate. Replacing or removing a tab, or changing the size,
 * spacing or data source, leads back to layoutItemViews.
 */
#include "KVPView/Tabbar/MZRTabbar.h"

#include <algorithm>

#include "pal/foundation/Exception.h"
#include "pal/ui/Event.h"
#include "pal/ui/Layer.h"
#include "pal/ui/TrackingArea.h"

using pal::Ref;

MZRTabbar::MZRTabbar(pal::Rect frame) : pal::View(frame) {
  resetStates();
}

// Writes the fields directly instead of using the index setters, so the delegate hears nothing.
void MZRTabbar::resetStates() {
  highlightedIndex_ = kNotFound;
  mouseDownIndex_ = kNotFound;
  selectedIndex_ = kNotFound;
  mouseoverIndex_ = kNotFound;
  mouseExited_ = false;
}

// Items, views and binding

Ref<MZRTabbarItemView> MZRTabbar::tabbarItemViewWithClass(const MZRTabbarItem::ViewFactory& factory) const {
  if (!factory) {
    return std::make_shared<MZRTabbarItemView>();
  }
  Ref<pal::View> view = factory();
  auto itemView = std::dynamic_pointer_cast<MZRTabbarItemView>(view);
  // A factory that returns nullptr fails the cast too and is reported as "nil".
  if (!itemView) {
    throw pal::InvalidArgumentException("'" + description() +
                                        "' can not handler invalid TabbarItemView class '" +
                                        (view ? view->className() : std::string("nil")) + "'.");
  }
  return itemView;
}

// The view is made first, so a factory that throws leaves the item's bar reference as it was. The
// item and view are not put into the lists here; replaceItems does that.
Ref<MZRTabbarItemView> MZRTabbar::bindingTabbarItem(const Ref<MZRTabbarItem>& item) {
  Ref<MZRTabbarItemView> view = tabbarItemViewWithClass(item->viewClass());
  item->setTabbar(sharedFrom<MZRTabbar>());
  view->setTabbar(sharedFrom<MZRTabbar>());
  view->setTabbarItem(item);
  addSubview(view);
  return view;
}

void MZRTabbar::unbindingTabbarItem(const Ref<MZRTabbarItem>& item) {
  // Found by position, not through the view's item: a tab view that removes itself lets go of its item
  // before the item leaves the bar.
  const std::size_t index = indexOfTabbarItem(item.get());
  item->setTabbar(nullptr);
  if (index == kNotFound) {
    return;
  }
  const bool normal = index < items_.size();
  auto& views = normal ? itemViews_ : fixedItemViews_;
  // Turns the shared index into a position in one list: with 3 normal and 2 fixed items, index 4
  // is position 1 among the fixed views.
  const std::size_t position = normal ? index : index - items_.size();
  if (position >= views.size()) {
    return;
  }
  // This reference keeps the view alive after the erase for the calls below.
  const Ref<MZRTabbarItemView> view = views[position];
  views.erase(views.begin() + static_cast<std::ptrdiff_t>(position));
  view->removeFromSuperview();
  view->setTabbar(nullptr);
  view->setTabbarItem(nullptr);
}

void MZRTabbar::replaceItems(bool fixed, const std::vector<Ref<MZRTabbarItem>>& items) {
  // Indexes can change meaning when a list is replaced: going from 3 normal items to 5 turns index
  // 3 from the first fixed tab into a normal one. So nothing counts as selected afterwards.
  resetStates();
  auto& oldItems = fixed ? fixedItems_ : items_;
  auto& oldViews = fixed ? fixedItemViews_ : itemViews_;
  for (const Ref<MZRTabbarItemView>& view : oldViews) {
    view->removeFromSuperview();
  }
  // Replaced items no longer belong here: a stale back-reference would refuse their setters and send
  // their removeFromTabbar to a bar that does not hold them.
  for (const Ref<MZRTabbarItem>& item : oldItems) {
    // An item that another bar has taken over keeps its reference to that bar. This pass runs
    // before the binding below, so an item in both the old and the new list ends up pointing here
    // again.
    if (item->tabbar().get() == this) {
      item->setTabbar(nullptr);
    }
  }
  std::vector<Ref<MZRTabbarItem>> newItems;
  std::vector<Ref<MZRTabbarItemView>> newViews;
  for (const Ref<MZRTabbarItem>& item : items) {
    // Null entries take no index: of a, nullptr, b the item b gets index 1.
    if (!item) {
      continue;
    }
    item->setFixed(fixed);
    newViews.push_back(bindingTabbarItem(item));
    newItems.push_back(item);
  }
  // Both lists are stored before the layout, which pairs items and views by position.
  oldItems = std::move(newItems);
  oldViews = std::move(newViews);
  layoutItemViews();
}

void MZRTabbar::setTabbarItems(const std::vector<Ref<MZRTabbarItem>>& items) {
  replaceItems(false, items);
}

void MZRTabbar::setFixedTabbarItems(const std::vector<Ref<MZRTabbarItem>>& items) {
  replaceItems(true, items);
}

void MZRTabbar::removeTabbarItem(const Ref<MZRTabbarItem>& item) {
  if (!item) {
    return;
  }
  const std::size_t index = indexOfTabbarItem(item.get());
  if (index == kNotFound) {
    return;
  }
  // The argument may refer to an element of the bar's own list, which the erase below changes.
  // This copy keeps the item valid for the delegate call.
  const Ref<MZRTabbarItem> keep = item;
  // The view has to go while the item is still listed, because unbinding finds the view through
  // the item's position.
  unbindingTabbarItem(keep);
  std::erase(index < items_.size() ? items_ : fixedItems_, keep);
  // The indexes keep naming the same tabs: the removed one's become kNotFound, later ones move down.
  for (std::size_t* tracked : {&highlightedIndex_, &mouseDownIndex_, &selectedIndex_, &mouseoverIndex_}) {
    // Removing tab 1 while tab 3 is selected moves the selection index to 2; removing tab 3 itself
    // clears it.
    if (*tracked == index) {
      *tracked = kNotFound;
    } else if (*tracked != kNotFound && *tracked > index) {
      --*tracked;
    }
  }
  // The lists and indexes are already up to date when the delegate is called, but the tabs have
  // not been laid out again. The index passed is the one the item had before.
  if (MZRTabbarDelegate* d = delegateFor(MZRTabbarDelegate::Operation::DidRemoveItem)) {
    d->didRemoveItem(*this, *keep, index);
  }
  layoutItemViews();
}

// Unlike removing items one by one, this makes no delegate call.
void MZRTabbar::removeAllTabbarItems() {
  resetStates();
  // Removing a view changes the bar's subviews, so the loop walks a copy.
  const std::vector<Ref<pal::View>> subviews = this->subviews();
  for (const Ref<pal::View>& view : subviews) {
    view->removeFromSuperview();
  }
  for (auto* list : {&items_, &fixedItems_}) {
    for (const Ref<MZRTabbarItem>& item : *list) {
      if (item->tabbar().get() == this) {
        item->setTabbar(nullptr);
      }
    }
    list->clear();
  }
  itemViews_.clear();
  fixedItemViews_.clear();
}

// Queries

bool MZRTabbar::containsTabbarItem(const Ref<MZRTabbarItem>& item) const {
  return indexOfTabbarItem(item.get()) != kNotFound;
}

std::size_t MZRTabbar::indexOfTabbarItem(const MZRTabbarItem* item) const {
  if (!item) {
    return kNotFound;
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) {
      return i;
    }
  }
  for (std::size_t i = 0; i < fixedItems_.size(); ++i) {
    if (fixedItems_[i].get() == item) {
      return items_.size() + i;
    }
  }
  return kNotFound;
}

Ref<MZRTabbarItem> MZRTabbar::tabbarItemAtIndex(std::size_t index) const {
  if (index < items_.size()) {
    return items_[index];
  }
  // The subtraction cannot wrap, since smaller indexes have returned above.
  if (index != kNotFound && index - items_.size() < fixedItems_.size()) {
    return fixedItems_[index - items_.size()];
  }
  return nullptr;
}

Ref<MZRTabbarItemView> MZRTabbar::tabbarItemViewAtIndex(std::size_t index) const {
  // Splits at the number of views where tabbarItemAtIndex splits at the number of items, so the
  // two agree only while the lists have equal lengths.
  if (index < itemViews_.size()) {
    return itemViews_[index];
  }
  if (index != kNotFound && index - itemViews_.size() < fixedItemViews_.size()) {
    return fixedItemViews_[index - itemViews_.size()];
  }
  return nullptr;
}

Ref<MZRTabbarItemView> MZRTabbar::itemViewForTabbarItem(const Ref<MZRTabbarItem>& item) const {
  if (!item) {
    return nullptr;
  }
  const std::size_t index = indexOfTabbarItem(item.get());
  if (index == kNotFound) {
    throw pal::InternalInconsistencyException("'" + description() + "' can not find item view for '" +
                                              item->description() + "'.");
  }
  return tabbarItemViewAtIndex(index);
}

std::size_t MZRTabbar::itemViewIndexAtPoint(pal::Point point) const {
  const std::vector<Ref<MZRTabbarItemView>> views = allItemViews();
  for (std::size_t i = 0; i < views.size(); ++i) {
    // A point in the spacing between two tabs is in no frame and ends as kNotFound.
    if (views[i]->frame().containsPoint(point)) {
      return i;
    }
  }
  return kNotFound;
}

Ref<MZRTabbarItemView> MZRTabbar::itemViewAtPoint(pal::Point point) const {
  return tabbarItemViewAtIndex(itemViewIndexAtPoint(point));
}

std::size_t MZRTabbar::itemViewIndexWithEvent(const pal::Event* event) const {
  if (!event) {
    return kNotFound;
  }
  // The nullptr view stands for window coordinates, which is what the event carries.
  return itemViewIndexAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
}

Ref<MZRTabbarItemView> MZRTabbar::itemViewWithEvent(const pal::Event* event) const {
  return tabbarItemViewAtIndex(itemViewIndexWithEvent(event));
}

Ref<MZRTabbarItemView> MZRTabbar::firstItemView() const {
  return itemViews_.empty() ? nullptr : itemViews_.front();
}

Ref<MZRTabbarItemView> MZRTabbar::lastItemView() const {
  return fixedItemViews_.empty() ? nullptr : fixedItemViews_.back();
}

std::vector<Ref<MZRTabbarItemView>> MZRTabbar::allItemViews() const {
  std::vector<Ref<MZRTabbarItemView>> views = itemViews_;
  views.insert(views.end(), fixedItemViews_.begin(), fixedItemViews_.end());
  return views;
}

// Settings

void MZRTabbar::setDataSource(const std::shared_ptr<MZRTabbarDataSource>& dataSource) {
  // A data source that has gone away locks to nullptr, so setting nullptr after that counts as no
  // change and skips the layout.
  if (dataSource_.lock() == dataSource) {
    return;
  }
  dataSource_ = dataSource;
  layoutItemViews();
}

void MZRTabbar::setItemSpacing(double spacing) {
  // Clamped before the comparison, so -5 on a bar with spacing 0 changes nothing.
  spacing = std::max(spacing, 0.0);
  if (spacing == itemSpacing_) {
    return;
  }
  itemSpacing_ = spacing;
  layoutItemViews();
}

void MZRTabbar::setBackgroundColor(std::optional<pal::Color> color) {
  if (color == backgroundColor_) {
    return;
  }
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

void MZRTabbar::updateLayer() {
  pal::View::updateLayer();
  // The setter only asks for a redraw; the stored colour reaches the layer here.
  if (layer()) {
    layer()->setBackgroundColor(backgroundColor_);
  }
}

void MZRTabbar::setFrameSize(pal::Size size) {
  pal::View::setFrameSize(size);
  layoutItemViews();
}

void MZRTabbar::addSubview(const Ref<pal::View>& view) {
  addSubview(view, pal::WindowOrderingMode::Above, nullptr);
}

void MZRTabbar::addSubview(const Ref<pal::View>& view,
                           pal::WindowOrderingMode place,
                           const pal::View* relativeTo) {
  // The shorter overload also comes through here, so one check covers both.
  if (!std::dynamic_pointer_cast<MZRTabbarItemView>(view)) {
    throw pal::InvalidArgumentException("'" + description() +
                                        "' can only add subviews which inherited `MZRTabbarItemView`.");
  }
  pal::View::addSubview(view, place, relativeTo);
}

std::string MZRTabbar::description() const {
  std::string items = "(";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items += (i ? ", " : "") + items_[i]->description();
  }
  items += ")";
  return pal::View::description() + "<MouseoverDetectable: " + std::to_string(mouseoverDetectable_ ? 1 : 0) +
         "><items: " + items + ">";
}

// Layout

bool MZRTabbar::dataSourceResponds(MZRTabbarDataSource::Operation operation) const {
  const auto source = dataSource_.lock();
  return source && source->respondsTo(operation);
}

MZRTabbarDelegate* MZRTabbar::delegateFor(MZRTabbarDelegate::Operation operation) const {
  MZRTabbarDelegate* d = delegate();
  // Callers need to test just one pointer for both a missing delegate and one that does not answer
  // the operation. The pointer comes from a weak reference, so use it at once and do not store it.
  return d && d->respondsTo(operation) ? d : nullptr;
}

bool MZRTabbar::hasMultiLineLayout() const {
  const auto source = dataSource_.lock();
  // The cast is needed because the data source takes a non-const bar while this query is const.
  return source && source->respondsTo(MZRTabbarDataSource::Operation::MultilineLayout) &&
         source->multilineLayout(const_cast<MZRTabbar&>(*this));
}

void MZRTabbar::layoutItemViews() {
  // With no area the tabs keep their frames; setFrameSize lays out again when the bar gets a size.
  if (count() == 0 || bounds().isEmpty()) {
    return;
  }
  if (hasMultiLineLayout()) {
    layoutMultiLine(bounds().width());
  } else {
    layoutSingleLine(bounds().width());
  }
}

void MZRTabbar::layoutSingleLine(double width) {
  const std::vector<Ref<MZRTabbarItemView>> views = allItemViews();
  const std::size_t n = views.size();
  if (n == 0) {
    return;
  }
  const double height = bounds().height();
  const double s = itemSpacing_;
  const auto source = dataSource_.lock();
  const auto itemAt = [&](std::size_t i) { return tabbarItemAtIndex(i); };
  if (!source || !source->respondsTo(MZRTabbarDataSource::Operation::WidthOfTabbarItem)) {
    // Without widths from a data source the tabs share the row equally: 3 tabs in 320 with spacing
    // 10 get (320 - 20) / 3 = 100 each, at x 0, 110 and 220.
    const double w = (width - static_cast<double>(n - 1) * s) / static_cast<double>(n);
    double x = 0;
    for (const Ref<MZRTabbarItemView>& view : views) {
      view->setFrame({x, 0, w, height});
      x += w + s;
    }
    return;
  }
  const bool backward =
      source->respondsTo(MZRTabbarDataSource::Operation::LayoutBackward) && source->layoutBackward(*this);
  double remained = width;
  if (backward) {
    // Places the last tab against the right edge and works leftwards. In 300 with spacing 10, a
    // last tab of 100 sits at 200 and the one before it, 50 wide, at 140. The decrement in the
    // condition lets the unsigned index reach 0 without wrapping inside the loop.
    for (std::size_t i = n; i-- > 0;) {
      const double w = std::min(remained, source->widthOfTabbarItem(*this, *itemAt(i), remained));
      remained -= w;
      views[i]->setFrame({remained, 0, w, height});
      remained -= s;
      if (remained < 0) {
        break;
      }
    }
    return;
  }
  double x = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The data source is told how much room is left, and a larger answer is cut down to that.
    const double w = std::min(remained, source->widthOfTabbarItem(*this, *itemAt(i), remained));
    views[i]->setFrame({x, 0, w, height});
    remained -= w + s;
    // A tab that takes all the room leaves minus the spacing, for example -10, and ends the loop;
    // tabs after it are neither asked for a width nor moved. With spacing 0 the rest is exactly 0,
    // so the loop goes on.
    if (remained < 0) {
      break;
    }
    x += w + s;
  }
}

std::size_t MZRTabbar::layoutMultiLine(double width) {
  const auto source = dataSource_.lock();
  const std::vector<Ref<MZRTabbarItemView>> views = allItemViews();
  // Callers check hasMultiLineLayout first, which is what ensures that a data source exists here.
  const double lineHeight = source->lineHeight(*this);
  double x = 0;
  std::size_t line = 0;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const double w = source->widthOfTabbarItem(*this, *tabbarItemAtIndex(i), width - x);
    // In 300 with spacing 10, two tabs of 140 start at 0 and 150 and leave x at 300, so a third
    // tab of 100 has no room and opens the next line at x 0.
    if (w > width - x) {
      ++line;
      x = 0;
    }
    views[i]->setFrame({x, static_cast<double>(line) * lineHeight, w, lineHeight});
    x += w + itemSpacing_;
  }
  return line;
}

pal::Size MZRTabbar::sizeFitsWidth(double width) {
  width = std::max(width, 0.0);
  double height = bounds().height();
  if (hasMultiLineLayout()) {
    const std::size_t lastLine = layoutMultiLine(width);
    height = static_cast<double>(lastLine + 1) * dataSource_.lock()->lineHeight(*this);
  } else {
    layoutSingleLine(width);
  }
  double fitWidth = 0;
  for (const Ref<MZRTabbarItemView>& view : allItemViews()) {
    // The furthest right edge over all lines becomes the bar's width.
    fitWidth = std::max(fitWidth, view->frame().maxX());
  }
  const pal::Size size{fitWidth, height};
  // This goes through the bar's own override, so the tabs are laid out once more for the new
  // bounds.
  setFrameSize(size);
  return size;
}

// Mouse tracking

void MZRTabbar::updateTrackingAreas() {
  // The old area is taken off first, so repeated calls do not pile up areas.
  if (const Ref<pal::TrackingArea> previous = trackingArea_.lock()) {
    removeTrackingArea(previous.get());
  }
  // Enter and exit events are asked for even without mouse-over detection, because mouseUp relies
  // on the exited flag they maintain.
  unsigned options =
      pal::TrackingInVisibleRect | pal::TrackingActiveInActiveApp | pal::TrackingMouseEnteredAndExited;
  if (mouseoverDetectable_) {
    options |= pal::TrackingMouseMoved;
  }
  const Ref<pal::TrackingArea> area = pal::TrackingArea::make(pal::Rect(), options, sharedFrom<MZRTabbar>());
  addTrackingArea(area);
  trackingArea_ = area;
  pal::View::updateTrackingAreas();
}

void MZRTabbar::mouseDown(const pal::Event& event) {
  mouseExited_ = false;
  const std::size_t index = itemViewIndexWithEvent(&event);
  mouseDownIndex_ = index;
  // A press only highlights; the selection waits for mouseUp.
  setHighlightedIndex(index);
}

void MZRTabbar::mouseUp(const pal::Event& /*event*/) {
  setHighlightedIndex(kNotFound);
  // The release position is not looked at: pressing tab 1 and releasing over tab 2 selects tab 1.
  // Only an exit that no later mouseEntered has cleared cancels the selection.
  if (!mouseExited_) {
    // When empty selection is allowed, a press outside the tabs goes on with kNotFound and clears
    // the selection.
    if (!allowsEmptySelection_ && mouseDownIndex_ == kNotFound) {
      return;
    }
    setSelectedIndex(mouseDownIndex_);
  }
  mouseDownIndex_ = kNotFound;
}

void MZRTabbar::mouseEntered(const pal::Event& /*event*/) {
  mouseExited_ = false;
}

void MZRTabbar::mouseMoved(const pal::Event& event) {
  // While a tab is held down the hovered tab stays as it was.
  if (mouseDownIndex_ == kNotFound) {
    setMouseoverIndex(itemViewIndexWithEvent(&event));
  }
}

void MZRTabbar::mouseExited(const pal::Event& /*event*/) {
  mouseExited_ = true;
  // Ends the hover on the old tab, with its delegate report.
  setMouseoverIndex(kNotFound);
}

// Index setters

void MZRTabbar::setHighlightedIndex(std::size_t index) {
  if (index == highlightedIndex_) {
    return;
  }
  // The lookup gives nullptr for kNotFound, so having no old or no new tab needs no case of its
  // own.
  if (const Ref<MZRTabbarItemView> old = tabbarItemViewAtIndex(highlightedIndex_)) {
    old->setHighlighted(false, false);
  }
  highlightedIndex_ = index;
  if (const Ref<MZRTabbarItemView> now = tabbarItemViewAtIndex(index)) {
    now->setHighlighted(true, false);
  }
}

void MZRTabbar::setMouseoverIndex(std::size_t index) {
  if (index == mouseoverIndex_) {
    return;
  }
  const std::size_t old = mouseoverIndex_;
  // Stored before the calls below, so a delegate that reads mouseoverIndex sees the new value. The
  // end of the old hover is reported before the start of the new one.
  mouseoverIndex_ = index;
  if (const Ref<MZRTabbarItemView> view = tabbarItemViewAtIndex(old)) {
    view->setMouseovered(false, false);
    if (MZRTabbarDelegate* d = delegateFor(MZRTabbarDelegate::Operation::DidEndMouseoverOnItem)) {
      d->didEndMouseoverOnItem(*this, *tabbarItemAtIndex(old));
    }
  }
  if (const Ref<MZRTabbarItemView> view = tabbarItemViewAtIndex(index)) {
    view->setMouseovered(true, false);
    if (MZRTabbarDelegate* d = delegateFor(MZRTabbarDelegate::Operation::DidMouseoverOnItem)) {
      d->didMouseoverOnItem(*this, *tabbarItemAtIndex(index));
    }
  }
}

void MZRTabbar::setSelectedIndex(std::size_t index) {
  if (index == selectedIndex_) {
    return;
  }
  if (MZRTabbarDelegate* d = delegateFor(MZRTabbarDelegate::Operation::ShouldSelectItem)) {
    // Clearing the selection is also put to the delegate, with nullptr as the candidate.
    const Ref<MZRTabbarItem> candidate = tabbarItemAtIndex(index);
    if (!d->shouldSelectItem(*this, candidate.get())) {
      return;
    }
  }
  const std::size_t old = selectedIndex_;
  // From here the change stands, and a delegate that reads selectedIndex in didSelectItem gets the
  // new value.
  selectedIndex_ = index;
  if (const Ref<MZRTabbarItemView> view = tabbarItemViewAtIndex(old)) {
    view->setSelected(false, false);
  }
  // Clearing the selection finds no view here, so the old tab is deselected without a
  // didSelectItem call.
  if (const Ref<MZRTabbarItemView> view = tabbarItemViewAtIndex(index)) {
    view->setSelected(true, false);
    if (MZRTabbarDelegate* d = delegateFor(MZRTabbarDelegate::Operation::DidSelectItem)) {
      d->didSelectItem(*this, *tabbarItemAtIndex(index));
    }
  }
}

void MZRTabbar::selectTabbarItem(const Ref<MZRTabbarItem>& item) {
  // nullptr or an item the bar does not hold gives kNotFound, which asks to clear the selection;
  // allowsEmptySelection is consulted only in mouseUp.
  selectTabbarItemAtIndex(indexOfTabbarItem(item.get()));
}

void MZRTabbar::selectTabbarItemAtIndex(std::size_t index) {
  // The delegate is asked (inside setSelectedIndex) before any tab view changes its state.
  if (index != selectedIndex_) {
    setSelectedIndex(index);
  }
}
