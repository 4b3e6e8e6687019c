#pragma once
// MZRMatrixViewLayoutManagerFactory: the layout manager for a layout direction.

#include "KVPView/MatrixView/MZRMatrixViewLayoutManager.h"

class MZRMatrixViewLayoutManagerFactory {
 public:
  // Direction 1: horizontal; 0: vertical; nullptr for any other value.
  static pal::Ref<MZRMatrixViewLayoutManager> createLayoutManagerWithLayoutDirection(
      long direction,
      const pal::Ref<MZRMatrixView>& matrixView);
};
