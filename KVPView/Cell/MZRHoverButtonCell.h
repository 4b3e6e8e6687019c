#pragma once
// MZRHoverButtonCell: a button cell whose image, title attributes, background fill and border colour can
// be given per status (disabled, hover, pressed, normal, selected); it draws the set that matches the
// button's state at drawing time.

#include <map>
#include <optional>

#include "pal/ui/AttributeDictionary.h"
#include "pal/ui/ButtonCell.h"
#include "pal/ui/Color.h"
#include "pal/ui/Event.h"

// The look a hover button can take. Several can hold at once; drawing decides which one wins.
enum MZRHoverButtonStatus : long {
  MZRHoverButtonStatusDisabled = 0,
  MZRHoverButtonStatusHover = 1,
  MZRHoverButtonStatusPressed = 2,
  MZRHoverButtonStatusNormal = 3,
  MZRHoverButtonStatusSelected = 4,
};

class MZRHoverButtonCell : public pal::ButtonCell {
 public:
  using TitleAttributesTable = std::map<long, pal::AttributeDictionary>;
  using ImageTable = std::map<long, pal::Ref<pal::Image>>;
  using ColorTable = std::map<long, pal::Color>;

  MZRHoverButtonCell();

  bool isHovered() const { return hovered_; }
  // Both store the flag and update the look only when it changes.
  virtual void setHovered(bool hovered);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  // The platform's highlight, then the look is updated (always).
  void setHighlighted(bool highlighted) override;
  // Asks the control view to redraw.
  virtual void updateButtonAppearance();
  // Hover on and off; the event is not read.
  virtual void mouseHovered(const pal::Event& event);
  virtual void mouseUnhoverd(const pal::Event& event);

  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  // Whole points; no border at 0 or below.
  long borderWidth() const { return borderWidth_; }
  void setBorderWidth(long width) { borderWidth_ = width; }

  // Per-status values: a value is stored under the status in its table (made when missing), nothing
  // removes the entry; the look is then updated. An image for the normal status also becomes the cell's
  // own image. The getters answer the stored value or nothing, making the table when missing.
  void setTitleAttributes(std::optional<pal::AttributeDictionary> attributes, long status);
  std::optional<pal::AttributeDictionary> titleAttributesForStatus(long status);
  using pal::ButtonCell::setImage;
  void setImage(pal::Ref<pal::Image> image, long status);
  pal::Ref<pal::Image> imageForStatus(long status);
  void setBackgroundColor(std::optional<pal::Color> color, long status);
  std::optional<pal::Color> backgroundColorForStatus(long status);
  void setBorderColor(std::optional<pal::Color> color, long status);
  std::optional<pal::Color> borderColorForStatus(long status);

  // The tables, made empty on first read; the setters replace them (nothing removes a table).
  TitleAttributesTable& statusTitleAttributes();
  ImageTable& statusImages();
  ColorTable& statusBackgrounds();
  ColorTable& statusBorderColors();
  void setStatusTitleAttributes(std::optional<TitleAttributesTable> table) {
    titleAttributes_ = std::move(table);
  }
  void setStatusImages(std::optional<ImageTable> table) { images_ = std::move(table); }
  void setStatusBackgrounds(std::optional<ColorTable> table) { backgrounds_ = std::move(table); }
  void setStatusBorderColors(std::optional<ColorTable> table) { borderColors_ = std::move(table); }

  // The status title, background and border follow: disabled, else pressed, else hover, else selected,
  // else normal.
  long currentStatus() const;

  // Background and border for the current status (when their tables exist), then the button drawing.
  void drawWithFrame(pal::Rect cellFrame, pal::View& controlView) override;
  // The image of the state, taken from the image table when there is one.
  void drawImage(const pal::Ref<pal::Image>& image, pal::Rect frame, pal::View& controlView) override;
  // The title with the current status's attributes laid over it, when that status has some.
  pal::Rect drawTitle(const pal::AttributedString& title, pal::Rect frame, pal::View& controlView) override;

  std::string className() const override { return "MZRHoverButtonCell"; }

 private:
  pal::Ref<pal::Image> imageForState(const pal::Ref<pal::Image>& passedIn) const;

  bool hovered_ = false;
  bool selected_ = false;
  double cornerRadius_ = 0;
  long borderWidth_ = 0;
  std::optional<TitleAttributesTable> titleAttributes_;
  std::optional<ImageTable> images_;
  std::optional<ColorTable> backgrounds_;
  std::optional<ColorTable> borderColors_;
};
