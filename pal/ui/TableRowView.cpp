/*
 * Paints a highlight over the dirty rectangle while the row is selected; an unselected row draws
 * nothing here.
 */
#include "pal/ui/TableRowView.h"

#include "pal/ui/GraphicsContext.h"

namespace pal {

void TableRowView::drawSelectionInRect(Rect dirtyRect) {
  if (GraphicsContext* context = GraphicsContext::current()) {
    context->setFillColor(Color::deviceWhite(1, 0.1));
    context->fillRect(dirtyRect);
  }
}

void TableRowView::drawRect(Rect dirtyRect) {
  if (selected_) {
    drawSelectionInRect(dirtyRect);
  }
}

}  // namespace pal
