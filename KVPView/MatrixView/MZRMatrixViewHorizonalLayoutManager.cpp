/*
 * Maps item indexes to rows and columns of a grid filled column by column, with the row count
 * derived from the view's current height, so a height change renumbers the grid.
 */
#include "KVPView/MatrixView/MZRMatrixViewHorizonalLayoutManager.h"

#include "KVPView/MatrixView/MZRMatrixView.h"
#include "pal/ui/ScrollView.h"

MZRMatrixViewHorizonalLayoutManager::MZRMatrixViewHorizonalLayoutManager(
    const pal::Ref<MZRMatrixView>& matrixView)
    : MZRMatrixViewLayoutManager(matrixView) {
  if (matrixView) {
    if (auto* scroll = pal::enclosingScrollView(*matrixView)) {
      scroll->setHasVerticalScroller(false);
    }
  }
}

std::size_t MZRMatrixViewHorizonalLayoutManager::numberOfRows() const {
  const MZRMatrixView* view = matrixView();
  return fit(view ? view->frame().height() : 0, cellSize().height, cellSpacing().height);
}

std::size_t MZRMatrixViewHorizonalLayoutManager::cellIndexWithRowIndex(std::size_t row,
                                                                       std::size_t column) const {
  // With 3 rows, row 1 of column 2 is item 3 * 2 + 1 = 7; rowOfItem and columnOfItem reverse this
  // as 7 % 3 = 1 and 7 / 3 = 2.
  return numberOfRows() * column + row;
}

std::size_t MZRMatrixViewHorizonalLayoutManager::rowOfItem(std::size_t index) const {
  return index % numberOfRows();
}

std::size_t MZRMatrixViewHorizonalLayoutManager::columnOfItem(std::size_t index) const {
  return index / numberOfRows();
}

void MZRMatrixViewHorizonalLayoutManager::resizeMatrixViewWithCellsCount(std::size_t count) {
  const std::size_t rows = numberOfRows();
  // Rounds up so a partly filled last column counts: 7 items in 3 rows need 9 / 3 = 3 columns, and
  // 0 items need none.
  resizeToGrid(rows, (count + rows - 1) / rows);
}
