/*
 * Paints two white bars, each 2 units thick, crossing at the frame's centre on top of the
 * inherited drawing.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/MZRPlaylistAddButtonCell.h"

#include <cmath>

#include "pal/ui/GraphicsContext.h"

// The cast drops the fraction: width 80 gives 11 + 15.75 = 26.75, so 26.
int MZRPlaylistAddButtonCell::plusLength(double frameWidth) {
  return static_cast<int>(std::floor(11 * frameWidth / 80 + 15.75));
}

void MZRPlaylistAddButtonCell::drawWithFrame(pal::Rect cellFrame, pal::View& controlView) {
  MZRHoverButtonCell::drawWithFrame(cellFrame, controlView);
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  const int length = plusLength(cellFrame.width());
  // Integer halving: a length of 27 reaches 13 before the centre and 14 past it.
  const int half = length / 2;
  const double midX = cellFrame.midX();
  const double midY = cellFrame.midY();
  context->saveGraphicsState();
  context->setFillColor(pal::Color::whiteColor());
  context->fillRect(pal::Rect{midX - half, midY - 1, double(length), 2});
  context->fillRect(pal::Rect{midX - 1, midY - half, 2, double(length)});
  context->restoreGraphicsState();
}
