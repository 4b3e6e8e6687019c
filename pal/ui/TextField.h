#pragma once
// pal::TextField: a one-line text label: a string value drawn in a font, colour and alignment, on an
// optional background. Not editable.

#include "pal/ui/Control.h"

namespace pal {

class TextField : public Control {
 public:
  explicit TextField(Rect frame = {});
  // A label showing the string.
  static Ref<TextField> labelWithString(std::string text);

  Font font() const { return cell()->font(); }
  void setFont(Font font) { cell()->setFont(std::move(font)); }
  TextAlignment alignment() const { return cell()->alignment(); }
  void setAlignment(TextAlignment alignment) { cell()->setAlignment(alignment); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws);
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color);

  // The text's size with the field's font, plus the side margins.
  Size intrinsicContentSize() const;
  // The background when drawn, then the text from the top, 2 points in from the sides, truncated at the
  // end when it does not fit.
  void drawRect(Rect dirtyRect) override;

  std::string className() const override { return "pal::TextField"; }

 private:
  AttributedString attributedStringValue() const;

  Color textColor_ = Color::blackColor();
  bool drawsBackground_ = false;
  Color backgroundColor_ = Color::whiteColor();
};

}  // namespace pal
