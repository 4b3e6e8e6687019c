/*
 * Chooses the layout manager subclass from a plain number; callers must check the result, as a
 * direction other than the two listed gives a null reference.
 */
#include "KVPView/MatrixView/MZRMatrixViewLayoutManagerFactory.h"

#include "KVPView/MatrixView/MZRMatrixViewHorizonalLayoutManager.h"
#include "KVPView/MatrixView/MZRMatrixViewVerticalLayoutManager.h"

pal::Ref<MZRMatrixViewLayoutManager>
MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(
    long direction,
    const pal::Ref<MZRMatrixView>& matrixView) {
  switch (direction) {
    case 1:
      return std::make_shared<MZRMatrixViewHorizonalLayoutManager>(matrixView);
    case 0:
      return std::make_shared<MZRMatrixViewVerticalLayoutManager>(matrixView);
    default:
      return nullptr;
  }
}
