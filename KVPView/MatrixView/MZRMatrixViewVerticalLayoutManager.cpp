/*
 * Fills the grid row by row, with a column count worked out anew from the view's current width at
 * each call. An item's row and column therefore change when the width does, and the divisions rely
 * on fit never returning zero.
 */
#include "KVPView/MatrixView/MZRMatrixViewVerticalLayoutManager.h"

#include "KVPView/MatrixView/MZRMatrixView.h"
#include "pal/ui/ScrollView.h"

MZRMatrixViewVerticalLayoutManager::MZRMatrixViewVerticalLayoutManager(
    const pal::Ref<MZRMatrixView>& matrixView)
    : MZRMatrixViewLayoutManager(matrixView) {
  if (matrixView) {
    if (auto* scroll = pal::enclosingScrollView(*matrixView)) {
      scroll->setHasHorizontalScroller(false);
    }
  }
}

std::size_t MZRMatrixViewVerticalLayoutManager::numberOfColumns() const {
  const MZRMatrixView* view = matrixView();
  return fit(view ? view->frame().width() : 0, cellSize().width, cellSpacing().width);
}

std::size_t MZRMatrixViewVerticalLayoutManager::cellIndexWithRowIndex(std::size_t row,
                                                                      std::size_t column) const {
  return numberOfColumns() * row + column;
}

std::size_t MZRMatrixViewVerticalLayoutManager::rowOfItem(std::size_t index) const {
  return index / numberOfColumns();
}

std::size_t MZRMatrixViewVerticalLayoutManager::columnOfItem(std::size_t index) const {
  return index % numberOfColumns();
}

void MZRMatrixViewVerticalLayoutManager::resizeMatrixViewWithCellsCount(std::size_t count) {
  // Read once, before the resize changes the width it depends on. Rounding up gives seven items in
  // three columns (7 + 2) / 3 = 3 rows, and no items 0 rows.
  const std::size_t columns = numberOfColumns();
  resizeToGrid((count + columns - 1) / columns, columns);
}
