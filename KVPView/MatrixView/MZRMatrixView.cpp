/*
 * Cell views go through a cycle here: makeCellViewDisplay asks the layout manager which indexes
 * are visible and the delegate for the views of the new ones, queueView moves views that left into
 * recycleViews_, and dequeueViewWithIdentifier hands them out again. Reloads, inserts, removals
 * and scrolling end in makeCellViewDisplay, which skips indexes already in visibleCellIndexSet_,
 * so that set has to be kept in step with visibleCellViews_. Presses set the selection and may arm
 * a delayed drag of it; drops are located by the layout manager and decided by the data source.
 * The data source must be changed before the view is told, because the item count is read from it.
 */
#include "KVPView/MatrixView/MZRMatrixView.h"

#include <algorithm>
#include <chrono>

#include "KVPView/MatrixView/MZRMatrixViewLayoutManagerFactory.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/DraggingItem.h"
#include "pal/ui/Menu.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/ViewAnimator.h"
#include "pal/ui/ViewNotifications.h"

namespace {

constexpr double kDropIndicatorWidth = 2;
const pal::Color kDropIndicatorColor = pal::Color::deviceWhite(1, 0.3);

}  // namespace

// Leaves layoutManager_ null, so a view built this way lays out nothing until
// matrixViewInstanceInitialize has run; make does both steps.
MZRMatrixView::MZRMatrixView(PrivateTag, pal::Rect frame) : pal::View(frame) {}

pal::Ref<MZRMatrixView> MZRMatrixView::make(pal::Rect frame) {
  auto view = std::make_shared<MZRMatrixView>(PrivateTag{}, frame);
  // Has to follow make_shared: the initializer passes a shared reference to this view to the
  // factory, and sharedFrom needs an owning shared pointer to exist already.
  view->matrixViewInstanceInitialize();
  return view;
}

void MZRMatrixView::matrixViewInstanceInitialize() {
  recycleViews_.clear();
  layoutDirection_ = 1;
  layoutManager_ = MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(
      1, sharedFrom<MZRMatrixView>());
  visibleCellViews_.clear();
}

// Nothing is cached: the data source is asked on each call, so its count must already be the new
// one when a method that resizes or displays runs.
std::size_t MZRMatrixView::numberOfItems() {
  MZRMatrixViewDataSource* source = dataSource();
  return source ? source->numberOfItemsInMatrixView(*this) : 0;
}

void MZRMatrixView::setLayoutDirection(long direction) {
  // Setting the current direction again keeps the present layout manager, including one installed
  // through setLayoutManager.
  if (direction == layoutDirection_) {
    return;
  }
  layoutDirection_ = direction;
  layoutManager_ = MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(
      direction, sharedFrom<MZRMatrixView>());
}

// Stores the value without moving any cell; a caller that wants the cells on screen laid out anew
// follows with reloadData.
void MZRMatrixView::setCellViewSize(pal::Size size) {
  if (size != cellViewSize_) {
    cellViewSize_ = size;
  }
}

void MZRMatrixView::setCellViewSpacing(pal::Size spacing) {
  if (spacing != cellViewSpacing_) {
    cellViewSpacing_ = spacing;
  }
}

void MZRMatrixView::reloadData() {
  // Cleaning first empties visibleCellIndexSet_, so makeCellViewDisplay treats every visible index
  // as new and asks the delegate for it. The pools are emptied as well, so the delegate finds no
  // view to reuse for the first cells after a reload.
  cleanCellViews();
  resizeFrame();
  makeCellViewDisplay();
}

void MZRMatrixView::addCells(std::size_t) {
  resizeFrame();
}

void MZRMatrixView::moveCell(const pal::Ref<pal::View>& view, pal::Rect frame) {
  pal::ViewAnimator(view).setFrame(frame);
}

// Renumbers the recorded cells from index upwards and slides them to their new frames. Inserting 2
// items at 3 turns cells 2, 3, 4 into 2, 5, 6; indexes 3 and 4 are then missing from the records,
// so the display pass fetches views for them if they are visible.
void MZRMatrixView::insertCells(std::size_t count, std::size_t index) {
  // Shifted in a copy, so the delegate hears of one change, made in applyMovedCells, with the
  // final indexes.
  std::optional<pal::IndexSet> selection = selectedCellIndexs_;
  if (selection) {
    selection->shiftIndexesStartingAtIndex(index, static_cast<std::ptrdiff_t>(count));
  }
  std::map<std::size_t, pal::Ref<pal::View>> moved;
  for (const auto& [i, view] : visibleCellViews_) {
    if (i < index) {
      moved.emplace(i, view);
      continue;
    }
    moved.emplace(i + count, view);
    if (layoutManager_) {
      moveCell(view, layoutManager_->itemFrameAtIndex(i + count));
    }
  }
  applyMovedCells(std::move(moved), std::move(selection));
}

void MZRMatrixView::removeCellsAtIndexes(const pal::IndexSet& indexes) {
  // Counts the removed indexes smaller than i, which is how far item i moves down. With 1 and 3
  // removed, item 2 becomes 2 - 1 = 1 and item 4 becomes 4 - 2 = 2.
  auto removedBelow = [&indexes](std::size_t i) { return indexes.countOfIndexesInRange(pal::Range{0, i}); };
  std::map<std::size_t, pal::Ref<pal::View>> moved;
  // A copy: queueView changes nothing here, but the loop must not see entries it re-records.
  const auto cells = visibleCellViews_;
  for (const auto& [i, view] : cells) {
    if (indexes.containsIndex(i)) {
      // Pooled before applyMovedCells displays, so the delegate can reuse these views for the
      // cells that move into sight.
      queueView(view);
      continue;
    }
    const std::size_t to = i - removedBelow(i);
    moved.emplace(to, view);
    if (layoutManager_) {
      moveCell(view, layoutManager_->itemFrameAtIndex(to));
    }
  }
  // Removed items drop out of the selection and the rest are renumbered. If all selected items
  // were removed, the result is an empty set, whereas no selection at all stays without a value.
  std::optional<pal::IndexSet> selection;
  if (selectedCellIndexs_) {
    selection.emplace();
    for (std::size_t i : *selectedCellIndexs_) {
      if (!indexes.containsIndex(i)) {
        selection->addIndex(i - removedBelow(i));
      }
    }
  }
  applyMovedCells(std::move(moved), std::move(selection));
}

void MZRMatrixView::applyMovedCells(std::map<std::size_t, pal::Ref<pal::View>> moved,
                                    std::optional<pal::IndexSet> selection) {
  // Rebuilt from the moved cells alone, so that indexes without a view count as new in
  // makeCellViewDisplay. The old set would hide the gap left by an insertion.
  visibleCellIndexSet_.removeAllIndexes();
  for (const auto& [i, view] : moved) {
    visibleCellIndexSet_.addIndex(i);
  }
  visibleCellViews_ = std::move(moved);
  // The delegate is called here, when the cells are already renumbered but the frame still has its
  // old size and the gaps are not yet filled.
  setSelectedCellIndexs(std::move(selection));
  resizeFrame();
  makeCellViewDisplay();
}

pal::Ref<pal::View> MZRMatrixView::makeViewWithIdentifier(const std::string& identifier) {
  return identifier.empty() ? nullptr : dequeueViewWithIdentifier(identifier);
}

pal::Ref<pal::View> MZRMatrixView::cellViewAtIndex(std::size_t index, bool makeIfNecessary) {
  if (auto it = visibleCellViews_.find(index); it != visibleCellViews_.end()) {
    return it->second;
  }
  MZRMatrixViewDelegate* d = delegate();
  return makeIfNecessary && d != nullptr ? d->viewAtIndex(*this, index) : nullptr;
}

std::size_t MZRMatrixView::indexOfItemAtPoint(pal::Point point) const {
  return layoutManager_ ? layoutManager_->indexOfItemAtPoint(point) : pal::NotFound;
}

void MZRMatrixView::setSelectedCellIndexs(std::optional<pal::IndexSet> indexes) {
  selectedCellIndexs_ = std::move(indexes);
  MZRMatrixViewDelegate* d = delegate();
  if (d != nullptr && d->respondsTo(MZRMatrixViewDelegate::Operation::SelectionDidChange)) {
    d->selectionDidChange(*this, selectedCellIndexs_);
  }
}

void MZRMatrixView::selectCellAtPoint(pal::Point point) {
  const std::size_t index = indexOfItemAtPoint(point);
  // A point that hits no item clears the selection to no value, not to an empty set.
  setSelectedCellIndexs(index == pal::NotFound ? std::nullopt
                                               : std::optional<pal::IndexSet>(pal::IndexSet(index)));
}

void MZRMatrixView::selectCellsInRect(pal::Rect rect) {
  setSelectedCellIndexs(layoutManager_ ? layoutManager_->indexOfItemsInRect(rect) : pal::IndexSet());
}

// Adds views for indexes that became visible since the last pass. It takes no view away: cells
// that left sight stay in visibleCellViews_ until queueInvisibleCellViews or queueCellViewAtIndex
// pools them.
void MZRMatrixView::makeCellViewDisplay(bool animated) {
  if (!layoutManager_) {
    return;
  }
  const pal::IndexSet old = visibleCellIndexSet_;
  visibleCellIndexSet_ = layoutManager_->visibleItemIndexes();
  // If 0 to 5 were recorded and 3 to 8 are visible now, added is 6 to 8. The loop walks this
  // separate set, so it can remove entries from visibleCellIndexSet_ as it goes.
  pal::IndexSet added = visibleCellIndexSet_;
  added.removeIndexes(old);
  const std::size_t count = numberOfItems();
  MZRMatrixViewDelegate* d = delegate();
  for (std::size_t index : added) {
    // The layout can report places beyond the last item. Dropping them from the record makes them
    // count as new again later, which is how items announced by addCells appear at the next
    // scroll.
    if (index >= count) {
      visibleCellIndexSet_.removeIndex(index);
      continue;
    }
    const pal::Rect target = layoutManager_->itemFrameAtIndex(index);
    // A cell still on screen under this index keeps its view.
    if (auto it = visibleCellViews_.find(index); it != visibleCellViews_.end()) {
      it->second->setFrame(target);
      continue;
    }
    pal::Ref<pal::View> view = d ? d->viewAtIndex(*this, index) : nullptr;
    if (!view) {
      // No view to show: the index is not on screen, and the delegate is asked again next time.
      visibleCellIndexSet_.removeIndex(index);
      continue;
    }
    addSubview(view);
    visibleCellViews_[index] = view;
    if (animated) {
      // Starts as an empty frame at the cell's centre and grows outwards: a target at (100, 0) of
      // size 100 x 100 starts at (150, 50) with size 0.
      view->setFrame({{target.midX(), target.midY()}, {0, 0}});
      pal::ViewAnimator(view).setFrame(target);
    } else {
      view->setFrame(target);
    }
  }
}

void MZRMatrixView::queueInvisibleCellViews() {
  // Collected first because queueCellViewAtIndex erases from visibleCellViews_, which would
  // invalidate the iterator of the loop above.
  std::vector<std::size_t> hidden;
  for (const auto& [index, view] : visibleCellViews_) {
    if (view->visibleRect().isEmpty()) {
      hidden.push_back(index);
    }
  }
  for (std::size_t index : hidden) {
    queueCellViewAtIndex(index);
  }
}

void MZRMatrixView::queueCellViewAtIndex(std::size_t index) {
  auto it = visibleCellViews_.find(index);
  if (it == visibleCellViews_.end()) {
    return;
  }
  // A copy of the reference, not an alias into the map: it keeps the view alive past the erase,
  // until queueView has pooled or detached it.
  const pal::Ref<pal::View> view = it->second;
  visibleCellViews_.erase(it);
  // Without this the index would still count as shown, and makeCellViewDisplay would leave a hole
  // when it scrolls back into sight.
  visibleCellIndexSet_.removeIndex(index);
  queueView(view);
}

pal::Ref<pal::View> MZRMatrixView::dequeueViewWithIdentifier(const std::string& identifier) {
  if (identifier.empty()) {
    return nullptr;
  }
  auto it = recycleViews_.find(identifier);
  if (it == recycleViews_.end() || it->second.empty()) {
    return nullptr;
  }
  // The view queued last is taken first, and it leaves the pool, so one view cannot be handed to
  // two cells.
  pal::Ref<pal::View> view = std::move(it->second.back());
  it->second.pop_back();
  view->prepareForReuse();
  return view;
}

void MZRMatrixView::queueView(const pal::Ref<pal::View>& view) {
  if (!view) {
    return;
  }
  // Views with an empty identifier are not pooled, just detached; dequeueViewWithIdentifier could
  // not find them anyway.
  if (!view->identifier().empty()) {
    auto& pool = recycleViewSetWithIdentifier(view->identifier());
    // A view queued twice is stored once; a second entry would let two cells receive the same
    // view.
    if (std::find(pool.begin(), pool.end(), view) == pool.end()) {
      pool.push_back(view);
    }
  }
  view->removeFromSuperview();
}

std::vector<pal::Ref<pal::View>>& MZRMatrixView::recycleViewSetWithIdentifier(const std::string& identifier) {
  // Creates an empty pool on the first use of an identifier. The lookup in
  // dequeueViewWithIdentifier uses find instead, so asking for an unknown identifier adds nothing.
  return recycleViews_[identifier];
}

void MZRMatrixView::cleanCellViews() {
  // Detaches every subview, not just recorded cells, and rereads the list each time because
  // removal changes it.
  while (!subviews().empty()) {
    subviews().back()->removeFromSuperview();
  }
  // The indicator went with the other subviews; the next drag makes a new one.
  dropTargetIndicator_.reset();
  recycleViews_.clear();
  visibleCellViews_.clear();
  visibleCellIndexSet_.removeAllIndexes();
}

void MZRMatrixView::resizeFrame() {
  if (layoutManager_) {
    layoutManager_->resizeMatrixViewWithCellsCount(numberOfItems());
  }
}

// Mouse.

void MZRMatrixView::mouseDown(const pal::Event& event) {
  const pal::Point point = convertPointFromView(event.locationInWindow(), nullptr);
  // Selection comes before the drag is armed, because the drag carries whatever is selected when
  // the timer fires.
  selectCellAtPoint(point);
  pal::View::mouseDown(event);
  const std::size_t index = indexOfItemAtPoint(point);
  if (index == pal::NotFound) {
    return;
  }
  MZRMatrixViewDelegate* d = delegate();
  if (event.clickCount() == 2 && d != nullptr &&
      d->respondsTo(MZRMatrixViewDelegate::Operation::DidDoubleClickAtIndex)) {
    auto it = visibleCellViews_.find(index);
    d->didDoubleClickAtIndex(*this, index, it == visibleCellViews_.end() ? nullptr : it->second.get());
    return;
  }
  // A press held for the whole double-click interval starts a drag; a release before then disarms it.
  mouseDownEventForDrag_ = event;
  // Marks this press. If the user releases and presses again within the interval, the first timer
  // finds an armed event but an older serial and does nothing; the second timer decides.
  const std::uint64_t serial = ++mouseDownSerial_;
  const auto interval = std::chrono::duration_cast<pal::Clock::Duration>(
      std::chrono::duration<double>(pal::Event::doubleClickInterval()));
  pal::Weak<MZRMatrixView> weak = sharedFrom<MZRMatrixView>();
  pal::DispatchQueue::main()->asyncAfter(interval, [weak, serial] {
    auto self = weak.lock();
    if (self && self->mouseDownEventForDrag_ && self->mouseDownSerial_ == serial) {
      // Copied out so that the event stays valid even if the member is reset while the drag
      // begins.
      const pal::Event press = *self->mouseDownEventForDrag_;
      self->beginDragSessionWithMouseDownEvent(press);
    }
  });
}

void MZRMatrixView::mouseUp(const pal::Event&) {
  mouseDownEventForDrag_.reset();
}

void MZRMatrixView::rightMouseDown(const pal::Event& event) {
  // Selecting first makes the context menu apply to the item under the pointer.
  selectCellAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  if (menu()) {
    pal::Menu::popUpContextMenu(menu(), event, this);
  } else {
    pal::View::rightMouseDown(event);
  }
}

void MZRMatrixView::viewWillMoveToWindow(pal::Window* window) {
  if (window != nullptr) {
    reloadData();
  }
}

void MZRMatrixView::viewDidMoveToSuperview() {
  // The observations belong to the previous superview and scroll view, so they are dropped before
  // new ones are made; with no superview none replace them.
  clipBoundsObservation_.reset();
  scrollFrameObservation_.reset();
  if (superview() != nullptr) {
    observeScrolling();
  }
}

void MZRMatrixView::observeScrolling() {
  // The callbacks hold a weak reference, so the notification center does not keep this view alive.
  pal::Weak<MZRMatrixView> weak = sharedFrom<MZRMatrixView>();
  auto& center = pal::NotificationCenter::defaultCenter();
  if (auto clip = superview()->weak_from_this().lock()) {
    clipBoundsObservation_ =
        center.addObserver(pal::kViewBoundsDidChangeNotification, clip, [weak](const pal::Notification&) {
          if (auto self = weak.lock()) {
            self->clipViewBoundsDidChange();
          }
        });
  }
  if (pal::ScrollView* scroll = pal::enclosingScrollView(*this)) {
    if (auto scrollRef = scroll->weak_from_this().lock()) {
      scrollFrameObservation_ = center.addObserver(pal::kViewFrameDidChangeNotification, scrollRef,
                                                   [weak](const pal::Notification&) {
                                                     if (auto self = weak.lock()) {
                                                       self->scrollViewFrameDidChange();
                                                     }
                                                   });
    }
  }
}

void MZRMatrixView::clipViewBoundsDidChange() {
  // Pooling comes first so that the delegate can reuse the views that just scrolled out for the
  // cells scrolling in.
  queueInvisibleCellViews();
  makeCellViewDisplay();
}

void MZRMatrixView::scrollViewFrameDidChange() {
  queueInvisibleCellViews();
  makeCellViewDisplay();
}

// Drag source.

void MZRMatrixView::beginDragSessionWithMouseDownEvent(const pal::Event& event) {
  MZRMatrixViewDataSource* source = dataSource();
  if (source == nullptr || !source->respondsTo(MZRMatrixViewDataSource::Operation::PasteboardWriterForCell)) {
    return;
  }
  std::vector<pal::Ref<pal::DraggingItem>> items;
  pal::IndexSet indexes;
  if (selectedCellIndexs_) {
    for (std::size_t index : *selectedCellIndexs_) {
      // A selected item may be off screen, in which case the delegate supplies a view for its drag
      // image.
      pal::Ref<pal::View> cell = cellViewAtIndex(index, true);
      pal::Ref<pal::PasteboardWriting> writer = source->pasteboardWriterForCell(*this, index);
      if (!writer || !cell) {
        continue;
      }
      auto item = pal::DraggingItem::make(std::move(writer));
      item->setDraggingFrame(cell->frame(), cell->cacheDisplayInRect(cell->bounds()));
      items.push_back(std::move(item));
      indexes.addIndex(index);
    }
  }
  // Holds the items that really take part, without those lacking a writer or a view. Set before
  // the session begins, because draggingSessionWillBeginAtPoint passes it to the data source.
  draggingIndexSet_ = indexes;
  pal::DraggingSession::begin(std::move(items), event, sharedFrom<pal::Object>());
}

unsigned MZRMatrixView::sourceOperationMaskForDraggingContext(pal::DraggingSession&,
                                                              pal::DraggingContext context) {
  return context == pal::DraggingContext::WithinApplication ? pal::DragOperationMove
                                                            : pal::DragOperationDelete;
}

void MZRMatrixView::draggingSessionWillBeginAtPoint(pal::DraggingSession& session, pal::Point point) {
  MZRMatrixViewDataSource* source = dataSource();
  if (source && source->respondsTo(MZRMatrixViewDataSource::Operation::DraggingSessionWillBeginAtPoint)) {
    source->draggingSessionWillBeginAtPoint(*this, session, point, draggingIndexSet_);
  }
}

void MZRMatrixView::draggingSessionEndedAtPoint(pal::DraggingSession& session,
                                                pal::Point point,
                                                unsigned operation) {
  MZRMatrixViewDataSource* source = dataSource();
  if (source && source->respondsTo(MZRMatrixViewDataSource::Operation::DraggingSessionEndedAtPoint)) {
    source->draggingSessionEndedAtPoint(*this, session, point, operation);
  }
}

// Drop destination.

unsigned MZRMatrixView::draggingEntered(pal::DraggingInfo& info) {
  if (!layoutManager_) {
    return pal::DragOperationNone;
  }
  const pal::Point point = convertPointFromView(info.draggingLocation(), nullptr);
  std::size_t index = pal::NotFound;
  const pal::TableViewDropOperation operation = layoutManager_->dropHitTest(point, &index);
  displayDropIndicatorAt(index, operation);
  MZRMatrixViewDataSource* source = dataSource();
  if (source && source->respondsTo(MZRMatrixViewDataSource::Operation::ValidateDrop)) {
    return source->validateDrop(*this, info, index, operation);
  }
  return pal::DragOperationNone;
}

unsigned MZRMatrixView::draggingUpdated(pal::DraggingInfo& info) {
  // Repeats the full hit test, so the indicator and the data source's answer follow the pointer.
  return draggingEntered(info);
}

void MZRMatrixView::draggingExited(pal::DraggingInfo*) {
  removeDropIndicator();
}

bool MZRMatrixView::performDragOperation(pal::DraggingInfo& info) {
  if (!layoutManager_) {
    return false;
  }
  const pal::Point point = convertPointFromView(info.draggingLocation(), nullptr);
  // Tested anew at the release point instead of relying on the last update.
  std::size_t index = pal::NotFound;
  const pal::TableViewDropOperation operation = layoutManager_->dropHitTest(point, &index);
  removeDropIndicator();
  MZRMatrixViewDataSource* source = dataSource();
  if (!source || !source->respondsTo(MZRMatrixViewDataSource::Operation::AcceptDrop)) {
    return false;
  }
  const bool accepted = source->acceptDrop(*this, info, index, operation);
  // After a drop that came from this view the items may have new positions, so the old selected
  // indexes could name other items.
  if (accepted && info.draggingSource().get() == this) {
    setSelectedCellIndexs(std::nullopt);
  }
  return accepted;
}

void MZRMatrixView::updateDraggingItemsForDrag(pal::DraggingInfo* info) {
  MZRMatrixViewDataSource* source = dataSource();
  if (source && source->respondsTo(MZRMatrixViewDataSource::Operation::UpdateDraggingItemsForDrag)) {
    source->updateDraggingItemsForDrag(*this, info);
  }
}

const pal::Ref<MZRMatrixViewDropIndicator>& MZRMatrixView::dropTargetIndicator() {
  if (!dropTargetIndicator_) {
    // The starting frame is provisional; displayDropIndicatorAt sets the real one straight after.
    dropTargetIndicator_ = std::make_shared<MZRMatrixViewDropIndicator>(
        pal::Rect{0, 0, kDropIndicatorWidth, cellViewSize_.height}, kDropIndicatorColor);
    addSubview(dropTargetIndicator_);
  }
  return dropTargetIndicator_;
}

void MZRMatrixView::removeDropIndicator() {
  if (dropTargetIndicator_) {
    dropTargetIndicator_->removeFromSuperview();
    dropTargetIndicator_.reset();
  }
}

void MZRMatrixView::displayDropIndicatorAt(std::size_t index, pal::TableViewDropOperation operation) {
  if (index == pal::NotFound || !layoutManager_) {
    removeDropIndicator();
    return;
  }
  const pal::Rect cell = layoutManager_->itemFrameAtIndex(index);
  pal::Rect frame = cell;
  if (operation == pal::TableViewDropOperation::Above) {
    // A line in the middle of the gap before the cell, kept half inside the view at either end.
    double x = cell.minX() - (cellViewSpacing_.width + kDropIndicatorWidth) / 2;
    if (x < 0) {
      x = -kDropIndicatorWidth / 2;
    } else if (x > bounds().maxX()) {
      x = bounds().maxX() - kDropIndicatorWidth / 2;
    }
    frame = {x, cell.minY(), kDropIndicatorWidth, cell.height()};
  }
  // A drop onto a cell covers that cell with the translucent indicator.
  dropTargetIndicator()->setFrame(frame);
}
