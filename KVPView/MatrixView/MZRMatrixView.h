#pragma once
// MZRMatrixView: a grid of cell views living as the document view of a scroll view. It asks its data
// source for the item count and its delegate for the view of each item, keeps as subviews only the cells
// in the visible part, pools the views that leave sight by their identifier for reuse, keeps a selection
// set by clicks, reports double clicks, drags its selected cells and takes drops with an insertion line.
// A layout manager chosen by the layout direction places the cells. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KVPView/MatrixView/MZRMatrixViewDataSource.h"
#include "KVPView/MatrixView/MZRMatrixViewDelegate.h"
#include "KVPView/MatrixView/MZRMatrixViewDropIndicator.h"
#include "KVPView/MatrixView/MZRMatrixViewLayoutManager.h"
#include "pal/ui/DraggingDestination.h"
#include "pal/ui/DraggingSource.h"
#include "pal/ui/View.h"

class MZRMatrixView : public pal::View, public pal::DraggingSource, public pal::DraggingDestination {
 public:
  static constexpr pal::Size kMZRMatrixViewDefaultCellSize{100, 100};

  // Cell size 100 x 100, no spacing, layout direction 1.
  static pal::Ref<MZRMatrixView> make(pal::Rect frame = {});

  // Origin top left, y downwards.
  bool isFlipped() const override { return true; }

  MZRMatrixViewDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(const std::shared_ptr<MZRMatrixViewDelegate>& delegate) { delegate_ = delegate; }
  MZRMatrixViewDataSource* dataSource() const { return dataSource_.lock().get(); }
  void setDataSource(const std::shared_ptr<MZRMatrixViewDataSource>& source) { dataSource_ = source; }
  // The data source's item count; 0 without one.
  std::size_t numberOfItems();

  long layoutDirection() const { return layoutDirection_; }
  // A new direction replaces the layout manager (none for values other than 0 and 1); cells move at the
  // next reloadData.
  void setLayoutDirection(long direction);
  const pal::Ref<MZRMatrixViewLayoutManager>& layoutManager() const { return layoutManager_; }
  void setLayoutManager(pal::Ref<MZRMatrixViewLayoutManager> manager) { layoutManager_ = std::move(manager); }

  pal::Size cellViewSize() const { return cellViewSize_; }
  void setCellViewSize(pal::Size size);
  pal::Size cellViewSpacing() const { return cellViewSpacing_; }
  void setCellViewSpacing(pal::Size spacing);

  void reloadData();
  // After items were appended: only the frame grows; the new cells show at the next scroll or reload.
  void addCells(std::size_t count);
  // After the data source inserted count items at index, or removed the items of indexes.
  void insertCells(std::size_t count, std::size_t index);
  void removeCellsAtIndexes(const pal::IndexSet& indexes);

  // A pooled view with that identifier, prepared for reuse, or nullptr.
  pal::Ref<pal::View> makeViewWithIdentifier(const std::string& identifier);
  // The view on screen for the index; else, with makeIfNecessary, a new one from the delegate (not added
  // and not recorded); else nullptr.
  pal::Ref<pal::View> cellViewAtIndex(std::size_t index, bool makeIfNecessary);
  // The item under the point (view coordinates), or pal::NotFound.
  std::size_t indexOfItemAtPoint(pal::Point point) const;

  // The selection; no value means none.
  const std::optional<pal::IndexSet>& selectedCellIndexs() const { return selectedCellIndexs_; }
  // Stores the selection and tells the delegate, every time.
  void setSelectedCellIndexs(std::optional<pal::IndexSet> indexes);
  void selectCellAtPoint(pal::Point point);
  void selectCellsInRect(pal::Rect rect);
  void scrollIndexToVisible(std::size_t) {}

  void makeCellViewDisplay() { makeCellViewDisplay(false); }
  void makeCellViewDisplay(bool animated);
  void queueInvisibleCellViews();
  void queueCellViewAtIndex(std::size_t index);
  pal::Ref<pal::View> dequeueViewWithIdentifier(const std::string& identifier);
  void queueView(const pal::Ref<pal::View>& view);
  std::vector<pal::Ref<pal::View>>& recycleViewSetWithIdentifier(const std::string& identifier);
  void cleanCellViews();
  void resizeFrame();

  const std::map<std::string, std::vector<pal::Ref<pal::View>>>& recycleViews() const {
    return recycleViews_;
  }
  const pal::IndexSet& visibleCellIndexSet() const { return visibleCellIndexSet_; }
  const std::map<std::size_t, pal::Ref<pal::View>>& visibleCellViews() const { return visibleCellViews_; }
  const pal::IndexSet& draggingIndexSet() const { return draggingIndexSet_; }
  const std::optional<pal::Event>& mouseDownEventForDrag() const { return mouseDownEventForDrag_; }

  void beginDragSessionWithMouseDownEvent(const pal::Event& event);
  void displayDropIndicatorAt(std::size_t index, pal::TableViewDropOperation operation);
  // Made on first use and added as a subview.
  const pal::Ref<MZRMatrixViewDropIndicator>& dropTargetIndicator();
  // The indicator if one is shown, else nullptr.
  MZRMatrixViewDropIndicator* currentDropTargetIndicator() const { return dropTargetIndicator_.get(); }

  // Events.
  void mouseDown(const pal::Event& event) override;
  void mouseUp(const pal::Event& event) override;
  void rightMouseDown(const pal::Event& event) override;
  void viewWillMoveToWindow(pal::Window* window) override;
  void viewDidMoveToSuperview() override;
  void clipViewBoundsDidChange();
  void scrollViewFrameDidChange();

  // Dragging source.
  unsigned sourceOperationMaskForDraggingContext(pal::DraggingSession& session,
                                                 pal::DraggingContext context) override;
  void draggingSessionWillBeginAtPoint(pal::DraggingSession& session, pal::Point point) override;
  void draggingSessionEndedAtPoint(pal::DraggingSession& session,
                                   pal::Point point,
                                   unsigned operation) override;
  bool ignoreModifierKeysForDraggingSession(pal::DraggingSession&) override { return true; }

  // Dragging destination.
  unsigned draggingEntered(pal::DraggingInfo& info) override;
  unsigned draggingUpdated(pal::DraggingInfo& info) override;
  void draggingExited(pal::DraggingInfo* info) override;
  bool performDragOperation(pal::DraggingInfo& info) override;
  bool wantsPeriodicDraggingUpdates() override { return true; }
  void updateDraggingItemsForDrag(pal::DraggingInfo* info) override;

  std::string className() const override { return "MZRMatrixView"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  MZRMatrixView(PrivateTag, pal::Rect frame);

 private:
  void matrixViewInstanceInitialize();
  void observeScrolling();
  void removeDropIndicator();
  // Records the moved cells and the new selection, then shows what came into sight.
  void applyMovedCells(std::map<std::size_t, pal::Ref<pal::View>> moved,
                       std::optional<pal::IndexSet> selection);
  static void moveCell(const pal::Ref<pal::View>& view, pal::Rect frame);

  std::weak_ptr<MZRMatrixViewDelegate> delegate_;
  std::weak_ptr<MZRMatrixViewDataSource> dataSource_;
  long layoutDirection_ = 1;
  std::map<std::string, std::vector<pal::Ref<pal::View>>> recycleViews_;
  pal::Ref<MZRMatrixViewLayoutManager> layoutManager_;
  pal::IndexSet visibleCellIndexSet_;
  std::map<std::size_t, pal::Ref<pal::View>> visibleCellViews_;
  std::optional<pal::IndexSet> selectedCellIndexs_;
  pal::IndexSet draggingIndexSet_;
  pal::Ref<MZRMatrixViewDropIndicator> dropTargetIndicator_;
  std::optional<pal::Event> mouseDownEventForDrag_;
  std::uint64_t mouseDownSerial_ = 0;  // tells one armed press from the next
  pal::Size cellViewSize_ = kMZRMatrixViewDefaultCellSize;
  pal::Size cellViewSpacing_;
  pal::ObservationToken clipBoundsObservation_;
  pal::ObservationToken scrollFrameObservation_;
};
