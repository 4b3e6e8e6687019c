#pragma once
// pal::SliderCell: the cell of a linear slider: a value between a minimum and a maximum, a bar along
// the track and a round knob on it, and the mouse tracking that moves the value with the pointer.
// Subclasses replace the bar and knob geometry (barRectFlipped, knobRectFlipped) and their drawing.

#include <optional>

#include "pal/ui/ActionCell.h"

namespace pal {

class SliderCell : public ActionCell {
 public:
  // Sliders send their action while dragging by default.
  SliderCell();

  double minValue() const { return minValue_; }
  void setMinValue(double value);
  double maxValue() const { return maxValue_; }
  void setMaxValue(double value);
  // Values are pinned to the range when set (a range whose minimum is above its maximum pins nothing).
  void setDoubleValue(double value) override;

  // Vertical when set so; until set, when the control view is taller than it is wide.
  virtual bool isVertical() const;
  void setVertical(bool vertical);

  // The rectangle the slider occupies: the control view's bounds (zero without a control view).
  Rect trackRect() const;
  // The knob's extent along and across the track: 16 points, less when the track is thinner.
  double knobThickness() const;
  // The bar: 4 points thick (less on a thinner track), centred across the track, along its whole length.
  virtual Rect barRectFlipped(bool flipped) const;
  // The knob's square at the value's place; the maximum is at the right, or at the top of a vertical
  // slider (which is the minimum y of a flipped view).
  virtual Rect knobRectFlipped(bool flipped) const;

  // Bar, then knob.
  void drawWithFrame(Rect cellFrame, View& controlView) override;
  virtual void drawBarInside(Rect rect, bool flipped);
  // Draws the knob at knobRectFlipped for the control view's flipping.
  virtual void drawKnob();
  // A white disc with a grey edge; nothing for an empty rectangle.
  virtual void drawKnob(Rect knobRect);

  // The value under a point of the control view: the knob's centre travels between the track's ends
  // less half the knob; points beyond the ends give the minimum or the maximum.
  double valueForPoint(Point point, bool flipped) const;

  // Press and drags move the value to the pointer (sending the action when continuous); the release
  // moves it once more and sends the action.
  bool startTracking(Point point, View& controlView) override;
  bool continueTracking(Point lastPoint, Point currentPoint, View& controlView) override;
  void stopTracking(Point lastPoint, Point currentPoint, View& controlView, bool mouseIsUp) override;

  std::string className() const override { return "pal::SliderCell"; }

 protected:
  // (value - minimum) / (maximum - minimum); not a number for an empty range.
  double fraction() const;

 private:
  void trackTo(Point point, View& controlView);

  double minValue_ = 0;
  double maxValue_ = 1;
  std::optional<bool> vertical_;
};

}  // namespace pal
