#pragma once
// MZRHoverButton: a borderless push button whose look follows its status (normal, hover, pressed,
// disabled, selected) through an MZRHoverButtonCell. It has no tracking area of its own: a
// tracking-object container tells it when the mouse is over it.

#include <optional>
#include <vector>

#include "KVPView/Cell/MZRHoverButtonCell.h"
#include "KVPView/View/MZRTrackingObject.h"
#include "pal/ui/Button.h"
#include "pal/ui/Cursor.h"

class MZRHoverButton : public pal::Button, public MZRTrackingObject {
 public:
  explicit MZRHoverButton(pal::Rect frame = {});

  MZRHoverButtonCell& hoverCell() const { return static_cast<MZRHoverButtonCell&>(*cell()); }
  bool acceptsCell(const pal::Cell& cell) const override {
    return dynamic_cast<const MZRHoverButtonCell*>(&cell) != nullptr;
  }

  // Makes the button borderless and keeps an image it already has as the normal-status image.
  void hoverButtonInstanceInitialize();

  // Forwarded to the cell.
  void setHovered(bool hovered) { hoverCell().setHovered(hovered); }
  bool isHovered() const { return hoverCell().isHovered(); }
  void setSelected(bool selected) { hoverCell().setSelected(selected); }
  bool isSelected() const { return hoverCell().isSelected(); }
  void setCornerRadius(double radius) { hoverCell().setCornerRadius(radius); }
  double cornerRadius() const { return hoverCell().cornerRadius(); }
  void setBorderWidth(long width) { hoverCell().setBorderWidth(width); }
  long borderWidth() const { return hoverCell().borderWidth(); }

  // The cursor shown over the button; setting it has the cursor rectangles built again.
  const pal::Ref<pal::Cursor>& hoverCursor() const { return hoverCursor_; }
  void setHoverCursor(pal::Ref<pal::Cursor> cursor);
  // One rectangle over the bounds with the hover cursor, when there is one.
  void resetCursorRects() override;

  void setTitleAttributes(std::optional<pal::AttributeDictionary> attributes, long status) {
    hoverCell().setTitleAttributes(std::move(attributes), status);
  }
  std::optional<pal::AttributeDictionary> titleAttributesForStatus(long status) {
    return hoverCell().titleAttributesForStatus(status);
  }
  using pal::Button::setImage;
  // Also makes a pressed-status image the button's alternate image.
  void setImage(pal::Ref<pal::Image> image, long status);
  pal::Ref<pal::Image> imageForStatus(long status) { return hoverCell().imageForStatus(status); }
  void setBackgroundColor(std::optional<pal::Color> color, long status) {
    hoverCell().setBackgroundColor(color, status);
  }
  std::optional<pal::Color> backgroundColorForStatus(long status) {
    return hoverCell().backgroundColorForStatus(status);
  }
  void setBorderColor(std::optional<pal::Color> color, long status) {
    hoverCell().setBorderColor(color, status);
  }
  std::optional<pal::Color> borderColorForStatus(long status) {
    return hoverCell().borderColorForStatus(status);
  }

  void mouseHovered(const pal::Event& event) override { hoverCell().mouseHovered(event); }
  void mouseUnhoverd(const pal::Event& event) override { hoverCell().mouseUnhoverd(event); }

  // Element i goes to status fourStatus()[i]; elements after the fourth are ignored.
  void setFourStatusTitleAttributes(const std::vector<std::optional<pal::AttributeDictionary>>& attributes);
  void setFourStatusImages(const std::vector<pal::Ref<pal::Image>>& images);
  void setFourStatusBackgroundColor(const std::vector<std::optional<pal::Color>>& colors);
  void setFourStatusBorderColor(const std::vector<std::optional<pal::Color>>& colors);
  // Normal, hover, pressed, disabled: [3, 1, 2, 0], made anew on each call.
  static std::vector<long> fourStatus();

  // The help text of the button (kept as the program's other buttons keep theirs).
  const std::optional<std::string>& toolTip() const { return toolTip_; }
  void setToolTip(std::optional<std::string> text) { toolTip_ = std::move(text); }

  std::string className() const override { return "MZRHoverButton"; }

 private:
  std::optional<std::string> toolTip_;
  pal::Ref<pal::Cursor> hoverCursor_;
};
