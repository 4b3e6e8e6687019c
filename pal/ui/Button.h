#pragma once
// pal::Button: a push button control over a ButtonCell: title, image, alternate image, border, button
// type and state; sends its action when the mouse is released over it.

#include "pal/ui/ButtonCell.h"
#include "pal/ui/Control.h"

namespace pal {

class Button : public Control {
 public:
  explicit Button(Rect frame = {});

  ButtonCell& buttonCell() const { return static_cast<ButtonCell&>(*cell()); }

  std::string title() const { return buttonCell().title(); }
  void setTitle(std::string title) { buttonCell().setTitle(std::move(title)); }
  Ref<Image> image() const { return buttonCell().image(); }
  void setImage(Ref<Image> image) { buttonCell().setImage(std::move(image)); }
  Ref<Image> alternateImage() const { return buttonCell().alternateImage(); }
  void setAlternateImage(Ref<Image> image) { buttonCell().setAlternateImage(std::move(image)); }
  bool isBordered() const { return buttonCell().isBordered(); }
  void setBordered(bool bordered) { buttonCell().setBordered(bordered); }
  BezelStyle bezelStyle() const { return buttonCell().bezelStyle(); }
  void setBezelStyle(BezelStyle style) { buttonCell().setBezelStyle(style); }
  ButtonType buttonType() const { return buttonCell().buttonType(); }
  void setButtonType(ButtonType type) { buttonCell().setButtonType(type); }
  CellImagePosition imagePosition() const { return buttonCell().imagePosition(); }
  void setImagePosition(CellImagePosition position) { buttonCell().setImagePosition(position); }
  CellState state() const { return buttonCell().state(); }
  void setState(CellState state) { buttonCell().setState(state); }
  Font font() const { return buttonCell().font(); }
  void setFont(Font font) { buttonCell().setFont(std::move(font)); }
  // Highlights or clears the highlight of the cell, as a press does.
  void highlight(bool flag) { buttonCell().setHighlighted(flag); }

  bool acceptsCell(const Cell& cell) const override {
    return dynamic_cast<const ButtonCell*>(&cell) != nullptr;
  }

  std::string className() const override { return "pal::Button"; }

 protected:
  // For subclasses with their own kind of button cell.
  Button(Rect frame, Ref<ButtonCell> cell);
};

}  // namespace pal
