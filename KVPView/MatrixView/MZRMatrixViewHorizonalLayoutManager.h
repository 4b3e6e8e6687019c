#pragma once
// MZRMatrixViewHorizonalLayoutManager: the grid of layout direction 1: as many rows as fit the view's
// height, items filling each column from the top, columns growing to the right.

#include "KVPView/MatrixView/MZRMatrixViewLayoutManager.h"

class MZRMatrixViewHorizonalLayoutManager : public MZRMatrixViewLayoutManager {
 public:
  // Also turns off the enclosing scroll view's vertical scroller.
  explicit MZRMatrixViewHorizonalLayoutManager(const pal::Ref<MZRMatrixView>& matrixView);

  std::size_t numberOfRows() const override;
  std::size_t numberOfColumns() const override { return kUnbounded; }
  std::size_t cellIndexWithRowIndex(std::size_t row, std::size_t column) const override;
  void resizeMatrixViewWithCellsCount(std::size_t count) override;

  std::string className() const override { return "MZRMatrixViewHorizonalLayoutManager"; }

 protected:
  std::size_t rowOfItem(std::size_t index) const override;
  std::size_t columnOfItem(std::size_t index) const override;
};
