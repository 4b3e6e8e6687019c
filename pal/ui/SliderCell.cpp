/*
 * Maps a value in a range to a knob position along the control view's bounds, and a pointer
 * position back to a value. Drawing goes from the value through fraction to knobRectFlipped, and
 * the filled part of the bar ends at that knob's centre. Mouse tracking goes the other way,
 * through valueForPoint and setDoubleValue, and then sends the action. Both directions take the
 * knob's size from knobRectFlipped and need the same flipped flag, or the knob would not land
 * under the pointer.
 */
#include "pal/ui/SliderCell.h"

#include <algorithm>

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

namespace pal {

namespace {

constexpr double kKnobDiameter = 16;
constexpr double kBarThickness = 4;

}  // namespace

SliderCell::SliderCell() {
  setContinuous(true);
}

void SliderCell::setMinValue(double value) {
  minValue_ = value;
  // Setting the value again pins it to the new range. A value meant for a new range therefore has
  // to be set after the limits: with the default maximum of 1, 50 is pinned to 1 and stays 1 when
  // the maximum then becomes 100.
  setDoubleValue(doubleValue());
}

void SliderCell::setMaxValue(double value) {
  maxValue_ = value;
  setDoubleValue(doubleValue());
}

void SliderCell::setDoubleValue(double value) {
  // std::clamp is undefined when the lower limit is above the upper one, which can happen briefly
  // while the two limits are set one after the other.
  if (minValue_ <= maxValue_) {
    value = std::clamp(value, minValue_, maxValue_);
  }
  Cell::setDoubleValue(value);
}

bool SliderCell::isVertical() const {
  if (vertical_) {
    return *vertical_;
  }
  const View* view = controlView();
  return view != nullptr && view->frame().height() > view->frame().width();
}

void SliderCell::setVertical(bool vertical) {
  vertical_ = vertical;
  updateControlView();
}

Rect SliderCell::trackRect() const {
  const View* view = controlView();
  return view ? view->bounds() : Rect{};
}

double SliderCell::knobThickness() const {
  const Rect track = trackRect();
  return std::max(0.0, std::min(kKnobDiameter, isVertical() ? track.width() : track.height()));
}

double SliderCell::fraction() const {
  return (doubleValue() - minValue_) / (maxValue_ - minValue_);
}

Rect SliderCell::barRectFlipped(bool) const {
  const Rect track = trackRect();
  if (isVertical()) {
    const double thickness = std::min(kBarThickness, track.width());
    return {track.midX() - thickness / 2, track.minY(), thickness, track.height()};
  }
  const double thickness = std::min(kBarThickness, track.height());
  return {track.minX(), track.midY() - thickness / 2, track.width(), thickness};
}

Rect SliderCell::knobRectFlipped(bool flipped) const {
  const Rect track = trackRect();
  const double knob = knobThickness();
  double f = fraction();
  // Written as a negation so that NaN, which an empty range gives (0/0), also puts the knob at the
  // minimum end.
  if (!(f >= 0)) {
    f = 0;
  }
  f = std::min(f, 1.0);
  if (isVertical()) {
    const double travel = std::max(0.0, track.height() - knob);
    // On a track 116 high with a knob of 16 the travel is 100, so a fraction of 0.25 puts the
    // knob's low y edge 25 above minY, or 75 when flipped, where the minimum lies at maxY.
    const double y = track.minY() + (flipped ? (1 - f) : f) * travel;
    return {track.midX() - knob / 2, y, knob, knob};
  }
  const double travel = std::max(0.0, track.width() - knob);
  return {track.minX() + f * travel, track.midY() - knob / 2, knob, knob};
}

void SliderCell::drawWithFrame(Rect, View& controlView) {
  const bool flipped = controlView.isFlipped();
  drawBarInside(barRectFlipped(flipped), flipped);
  drawKnob();
}

void SliderCell::drawBarInside(Rect rect, bool flipped) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context || rect.isEmpty()) {
    return;
  }
  const double radius = std::min(rect.width(), rect.height()) / 2;
  context->saveGraphicsState();
  context->setFillColor(Color::deviceWhite(0.8));
  BezierPath::withRoundedRect(rect, radius, radius).fill(*context);
  const Rect knob = knobRectFlipped(flipped);
  Rect filled = rect;
  if (isVertical()) {
    // The fill runs from the minimum end to the knob's centre. In a flipped view that end is maxY,
    // so the origin has to move to the knob's centre as well.
    filled.size.height = flipped ? rect.maxY() - knob.midY() : knob.midY() - rect.minY();
    if (flipped) {
      filled.origin.y = knob.midY();
    }
  } else {
    filled.size.width = knob.midX() - rect.minX();
  }
  if (!filled.isEmpty()) {
    context->setFillColor(Color::deviceRGB(0.0, 0.48, 1.0));
    BezierPath::withRoundedRect(filled, radius, radius).fill(*context);
  }
  context->restoreGraphicsState();
}

void SliderCell::drawKnob() {
  const View* view = controlView();
  drawKnob(knobRectFlipped(view != nullptr && view->isFlipped()));
}

void SliderCell::drawKnob(Rect knobRect) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context || knobRect.isEmpty()) {
    return;
  }
  // The inset keeps a stroke one point wide, which is centred on the path, inside the knob's
  // rectangle.
  BezierPath path = BezierPath::withOvalInRect(knobRect.inset(0.5, 0.5));
  context->saveGraphicsState();
  context->setFillColor(Color::whiteColor());
  path.fill(*context);
  context->setStrokeColor(Color::deviceWhite(0.6));
  path.stroke(*context);
  context->restoreGraphicsState();
}

double SliderCell::valueForPoint(Point point, bool flipped) const {
  const Rect track = trackRect();
  const Rect knob = knobRectFlipped(flipped);
  double f = 0;
  if (isVertical()) {
    const double travel = track.height() - knob.height();
    // Without room to travel f stays 0, which avoids dividing by zero and gives the minimum,
    // flipped or not.
    if (travel > 0) {
      f = (point.y - track.minY() - knob.height() / 2) / travel;
      if (flipped) {
        f = 1 - f;
      }
    }
  } else {
    const double travel = track.width() - knob.width();
    if (travel > 0) {
      // With a width of 116 and a knob of 16, a point 58 from the left gives (58 - 8) / 100 = 0.5.
      f = (point.x - track.minX() - knob.width() / 2) / travel;
    }
  }
  f = std::clamp(f, 0.0, 1.0);
  return minValue_ + f * (maxValue_ - minValue_);
}

void SliderCell::trackTo(Point point, View& controlView) {
  setDoubleValue(valueForPoint(point, controlView.isFlipped()));
}

bool SliderCell::startTracking(Point point, View& controlView) {
  trackTo(point, controlView);
  if (isContinuous()) {
    sendActionFromControl();
  }
  return true;
}

bool SliderCell::continueTracking(Point, Point currentPoint, View& controlView) {
  trackTo(currentPoint, controlView);
  if (isContinuous()) {
    sendActionFromControl();
  }
  return true;
}

void SliderCell::stopTracking(Point, Point currentPoint, View& controlView, bool mouseIsUp) {
  // Tracking that ends without a release keeps the last value and sends nothing. On a release the
  // action goes out even when the cell is not continuous, and is then the only one of the whole
  // drag.
  if (mouseIsUp) {
    trackTo(currentPoint, controlView);
    sendActionFromControl();
  }
}

}  // namespace pal
