/*
 * Adds a check image on top of the base class's selection drawing, placed from the row's bounds at
 * each draw.
 */
#include "KVPView/Navigation/MZRNavigationCheckItemRowView.h"

#include "pal/ui/GraphicsContext.h"

pal::Rect MZRNavigationCheckItemRowView::rectForCheckImage() {
  const pal::Ref<pal::Image> image = checkImage();
  if (!image) {
    return {};
  }
  const pal::Rect b = bounds();
  const double w = image->width();
  const double h = image->height();
  // A 16 by 16 image in a 200 by 40 row at the origin gets x = 200 - 16 - 20 = 164 and y = 20 - 8
  // = 12.
  return pal::Rect(b.origin.x + b.size.width - w - 20, b.origin.y + b.size.height / 2 - h / 2, w, h);
}

void MZRNavigationCheckItemRowView::drawSelectionInRect(pal::Rect dirtyRect) {
  MZRNavigationListItemRowView::drawSelectionInRect(dirtyRect);
  if (!isSelected()) {
    return;
  }
  const pal::Ref<pal::Image> image = checkImage();
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (image && context) {
    context->drawImage(*image, rectForCheckImage());
  }
}

void MZRNavigationCheckItemRowView::setSelected(bool selected) {
  MZRNavigationListItemRowView::setSelected(selected);
  // The check exists only as drawing, so it appears or goes only with a redraw.
  setNeedsDisplay(true);
}
