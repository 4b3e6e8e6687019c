/*
 * Fills just the part of the view being redrawn with its stored colour, and draws nothing without
 * a current graphics context.
 */
#include "KVPView/MatrixView/MZRMatrixViewDropIndicator.h"

#include "pal/ui/GraphicsContext.h"

void MZRMatrixViewDropIndicator::drawRect(pal::Rect dirtyRect) {
  if (auto* context = pal::GraphicsContext::current()) {
    context->setFillColor(color_);
    context->fillRect(dirtyRect);
  }
}
