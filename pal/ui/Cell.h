#pragma once
// pal::Cell: the drawing and mouse-tracking part of a control, owned by its control view. It keeps the
// enabled, highlighted and on/off state, a value, an image and a title, draws itself into a frame of the
// control view and follows the mouse from press to release. Main thread only.

#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/AttributedString.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"

namespace pal {

class Control;
class View;

// The platform's numbering of a cell's state.
enum class CellState { Mixed = -1, Off = 0, On = 1 };

class Cell : public Object {
 public:
  Cell() = default;
  ~Cell() override;

  // The view the cell draws in and reports to (not owned; the control sets and clears it).
  View* controlView() const { return controlView_; }
  virtual void setControlView(View* view) { controlView_ = view; }
  // The control view when it is a control, else nullptr.
  Control* control() const;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  CellState state() const { return state_; }
  virtual void setState(CellState state);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }

  virtual double doubleValue() const { return doubleValue_; }
  virtual void setDoubleValue(double value);
  virtual std::string stringValue() const { return stringValue_; }
  virtual void setStringValue(std::string value);

  const Ref<Image>& image() const { return image_; }
  virtual void setImage(Ref<Image> image);
  const std::string& title() const { return title_; }
  virtual void setTitle(std::string title);
  const Font& font() const { return font_; }
  void setFont(Font font);
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment);

  // Drawing: the whole cell (border and interior), then the interior alone. The defaults draw nothing
  // besides calling drawInteriorWithFrame.
  virtual void drawWithFrame(Rect cellFrame, View& controlView);
  virtual void drawInteriorWithFrame(Rect cellFrame, View& controlView);

  // Mouse tracking, in the control view's coordinates. startTracking answers whether the cell wants the
  // rest of the press; continueTracking answers whether it goes on; stopTracking ends it (mouseIsUp is
  // false when the press was abandoned). The defaults accept and do nothing.
  virtual bool startTracking(Point point, View& controlView);
  virtual bool continueTracking(Point lastPoint, Point currentPoint, View& controlView);
  virtual void stopTracking(Point lastPoint, Point currentPoint, View& controlView, bool mouseIsUp);

  std::string className() const override { return "pal::Cell"; }

 protected:
  // Asks the control view, if any, to redraw.
  void updateControlView() const;

 private:
  View* controlView_ = nullptr;
  bool enabled_ = true;
  bool highlighted_ = false;
  CellState state_ = CellState::Off;
  bool continuous_ = false;
  double doubleValue_ = 0;
  std::string stringValue_;
  Ref<Image> image_;
  std::string title_;
  Font font_ = Font::systemFont(Font::systemFontSize());
  TextAlignment alignment_ = TextAlignment::Natural;
};

}  // namespace pal
