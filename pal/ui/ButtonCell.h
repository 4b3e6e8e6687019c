#pragma once
// pal::ButtonCell: the cell of a push button: an optional bezel, an image (and an alternate image that
// some button types show), a title, and the highlight while the mouse is pressed on it. The image and the
// title are drawn through drawImage and drawTitle so that subclasses can change what they draw.

#include <string>

#include "pal/ui/ActionCell.h"
#include "pal/ui/AttributedString.h"

namespace pal {

// The platform's numbering of button types.
enum class ButtonType {
  MomentaryLight = 0,
  PushOnPushOff = 1,
  Toggle = 2,  // the alternate image shows while the state is on
  Switch = 3,
  Radio = 4,
  MomentaryChange = 5,  // the alternate image shows while highlighted
  OnOff = 6,
  MomentaryPushIn = 7,
};

// The platform's numbering of bezel styles (only the look of bordered buttons depends on it).
enum class BezelStyle {
  Rounded = 1,
  RegularSquare = 2,
  ShadowlessSquare = 6,
  SmallSquare = 10,
  RoundRect = 12,
  Inline = 15,
};

// Where the image goes relative to the title. Above and below are laid out as overlapping.
enum class CellImagePosition {
  NoImage = 0,
  ImageOnly = 1,
  ImageLeft = 2,
  ImageRight = 3,
  ImageBelow = 4,
  ImageAbove = 5,
  ImageOverlaps = 6,
};

class ButtonCell : public ActionCell {
 public:
  ButtonCell();

  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered);
  BezelStyle bezelStyle() const { return bezelStyle_; }
  void setBezelStyle(BezelStyle style);
  ButtonType buttonType() const { return buttonType_; }
  void setButtonType(ButtonType type) { buttonType_ = type; }
  CellImagePosition imagePosition() const { return imagePosition_; }
  void setImagePosition(CellImagePosition position);
  const Ref<Image>& alternateImage() const { return alternateImage_; }
  void setAlternateImage(Ref<Image> image);
  // A disabled button draws its image at half opacity when this is on (the default).
  bool imageDimsWhenDisabled() const { return imageDimsWhenDisabled_; }
  void setImageDimsWhenDisabled(bool dims) { imageDimsWhenDisabled_ = dims; }

  // The title with the cell's font, alignment and the control text colour (grey when disabled).
  virtual AttributedString attributedTitle() const;
  // The image the cell shows now: the alternate one while the button type says so, else the image.
  Ref<Image> imageToDisplay() const;

  // Bezel (when bordered), then the interior. Check boxes and radio buttons draw their glyph and then the
  // title left-aligned beside it instead.
  void drawWithFrame(Rect cellFrame, View& controlView) override;
  // Lays out the image and the title and draws them through drawImage and drawTitle. drawImage is
  // called whenever the layout has room for an image, even when there is no image to pass.
  void drawInteriorWithFrame(Rect cellFrame, View& controlView) override;
  virtual void drawBezelWithFrame(Rect frame, View& controlView);
  // The check box (switch) or radio glyph of the state: hollow when off, accent-filled with a tick, a dash
  // (mixed) or a dot (radio) when on; darker while pressed and faded when disabled.
  virtual void drawStateGlyph(Rect frame, View& controlView);
  // Draws the image centred in frame at its own size, scaled down to fit when larger. Nothing for nullptr.
  virtual void drawImage(const Ref<Image>& image, Rect frame, View& controlView);
  // Draws the title centred vertically in frame; answers the rectangle the text took.
  virtual Rect drawTitle(const AttributedString& title, Rect frame, View& controlView);

  // Highlighted while the mouse is pressed inside; on release inside, toggling types change state and
  // the control's action is sent.
  bool startTracking(Point point, View& controlView) override;
  bool continueTracking(Point lastPoint, Point currentPoint, View& controlView) override;
  void stopTracking(Point lastPoint, Point currentPoint, View& controlView, bool mouseIsUp) override;

  std::string className() const override { return "pal::ButtonCell"; }

 private:
  bool togglesState() const;

  bool bordered_ = true;
  BezelStyle bezelStyle_ = BezelStyle::Rounded;
  ButtonType buttonType_ = ButtonType::MomentaryPushIn;
  CellImagePosition imagePosition_ = CellImagePosition::ImageOverlaps;
  Ref<Image> alternateImage_;
  bool imageDimsWhenDisabled_ = true;
};

}  // namespace pal
