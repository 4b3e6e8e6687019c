#pragma once
// MZRMatrixViewVerticalLayoutManager: the grid of layout direction 0: as many columns as fit the view's
// width, items filling each row from the left, rows growing downwards.

#include "KVPView/MatrixView/MZRMatrixViewLayoutManager.h"

class MZRMatrixViewVerticalLayoutManager : public MZRMatrixViewLayoutManager {
 public:
  // Also turns off the enclosing scroll view's horizontal scroller.
  explicit MZRMatrixViewVerticalLayoutManager(const pal::Ref<MZRMatrixView>& matrixView);

  std::size_t numberOfRows() const override { return kUnbounded; }
  std::size_t numberOfColumns() const override;
  std::size_t cellIndexWithRowIndex(std::size_t row, std::size_t column) const override;
  void resizeMatrixViewWithCellsCount(std::size_t count) override;

  std::string className() const override { return "MZRMatrixViewVerticalLayoutManager"; }

 protected:
  std::size_t rowOfItem(std::size_t index) const override;
  std::size_t columnOfItem(std::size_t index) const override;
};
