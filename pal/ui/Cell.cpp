/*
 * Stores what a cell shows and asks its control view to redraw after a change. The enabled,
 * highlighted and state setters do so only when the value differs, the other setters here on every
 * call. Drawing passes from drawWithFrame to drawInteriorWithFrame, which is empty here for a
 * subclass to fill.
 */
#include "pal/ui/Cell.h"

#include "pal/ui/Control.h"
#include "pal/ui/View.h"

namespace pal {

Cell::~Cell() = default;

Control* Cell::control() const {
  // The cast of a null pointer also gives nullptr, so one check by the caller covers both a
  // missing view and one that is not a control.
  return dynamic_cast<Control*>(controlView_);
}

void Cell::updateControlView() const {
  if (controlView_) {
    controlView_->setNeedsDisplay(true);
  }
}

void Cell::setEnabled(bool enabled) {
  if (enabled_ != enabled) {
    enabled_ = enabled;
    updateControlView();
  }
}

void Cell::setHighlighted(bool highlighted) {
  if (highlighted_ != highlighted) {
    highlighted_ = highlighted;
    updateControlView();
  }
}

void Cell::setState(CellState state) {
  if (state_ != state) {
    state_ = state;
    updateControlView();
  }
}

void Cell::setDoubleValue(double value) {
  doubleValue_ = value;
  updateControlView();
}

void Cell::setStringValue(std::string value) {
  stringValue_ = std::move(value);
  updateControlView();
}

void Cell::setImage(Ref<Image> image) {
  image_ = std::move(image);
  updateControlView();
}

void Cell::setTitle(std::string title) {
  title_ = std::move(title);
  updateControlView();
}

void Cell::setFont(Font font) {
  font_ = std::move(font);
  updateControlView();
}

void Cell::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  updateControlView();
}

void Cell::drawWithFrame(Rect cellFrame, View& controlView) {
  drawInteriorWithFrame(cellFrame, controlView);
}

void Cell::drawInteriorWithFrame(Rect, View&) {}

bool Cell::startTracking(Point, View&) {
  // Control::mouseDown keeps this answer; false would make it ignore the drags and the release.
  return true;
}

bool Cell::continueTracking(Point, Point, View&) {
  return true;
}

void Cell::stopTracking(Point, Point, View&, bool) {}

}  // namespace pal
