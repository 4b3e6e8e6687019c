/*
 * Draws a button and follows a press on it. drawWithFrame picks the route: check boxes and radio
 * buttons get a state glyph with the title beside it, other types an optional bezel and then an
 * interior laid out for image and title. Output goes to the current GraphicsContext, and the steps
 * that paint do nothing when there is none. The tracking methods set the highlight and the state
 * during a press, and the drawing code reads both to choose colours and the image.
 */
#include "pal/ui/ButtonCell.h"

#include <algorithm>
#include <limits>

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

namespace pal {

namespace {

constexpr double kBezelInset = 2;
constexpr double kImageTitleSpacing = 2;
// Check boxes and radio buttons: the glyph's side and the gap between it and the title.
constexpr double kGlyphSide = 14;
constexpr double kGlyphTitleSpacing = 6;

// The image's size in points, shrunk (keeping its proportions) to fit within the frame.
Size fittedImageSize(const Image& image, Size frame) {
  Size size{double(image.width()), double(image.height())};
  if (size.width > frame.width || size.height > frame.height) {
    // The smaller ratio satisfies both sides: a 100 x 50 image in a 20 x 20 frame has ratios 0.2
    // and 0.4 and becomes 20 x 10. An image that already fits is not enlarged.
    const double scale = std::min(frame.width / size.width, frame.height / size.height);
    size = {size.width * scale, size.height * scale};
  }
  return size;
}

}  // namespace

ButtonCell::ButtonCell() {
  setAlignment(TextAlignment::Center);
}

void ButtonCell::setBordered(bool bordered) {
  bordered_ = bordered;
  updateControlView();
}

void ButtonCell::setBezelStyle(BezelStyle style) {
  bezelStyle_ = style;
  updateControlView();
}

void ButtonCell::setImagePosition(CellImagePosition position) {
  imagePosition_ = position;
  updateControlView();
}

void ButtonCell::setAlternateImage(Ref<Image> image) {
  alternateImage_ = std::move(image);
  updateControlView();
}

AttributedString ButtonCell::attributedTitle() const {
  TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = isEnabled() ? Color::blackColor() : Color::deviceWhite(0, 0.25);
  attributes.paragraphStyle.alignment = alignment();
  attributes.paragraphStyle.lineBreakMode = LineBreakMode::ByTruncatingTail;
  return AttributedString(title(), attributes);
}

Ref<Image> ButtonCell::imageToDisplay() const {
  const bool showsAlternate = (buttonType_ == ButtonType::MomentaryChange && isHighlighted()) ||
                              (buttonType_ == ButtonType::Toggle && state() == CellState::On);
  // Without an alternate image the ordinary one stays, so the button does not go blank while
  // pressed or on.
  return showsAlternate && alternateImage_ ? alternateImage_ : image();
}

void ButtonCell::drawWithFrame(Rect cellFrame, View& controlView) {
  if (buttonType_ == ButtonType::Switch || buttonType_ == ButtonType::Radio) {
    // Check boxes and radio buttons never draw a bezel: the glyph shows the state, the title follows it.
    const Rect glyph{cellFrame.minX() + 1, cellFrame.midY() - kGlyphSide / 2, kGlyphSide, kGlyphSide};
    drawStateGlyph(glyph.integral(), controlView);
    // For a cell starting at x = 0 the glyph spans 1 to 15 and the title starts at 21. The
    // position comes from the unrounded glyph rectangle, while the glyph is drawn in the rounded
    // one.
    const double titleX = glyph.maxX() + kGlyphTitleSpacing;
    const Rect titleRect{titleX, cellFrame.minY(), std::max(0.0, cellFrame.maxX() - titleX),
                         cellFrame.height()};
    const AttributedString title = attributedTitle();
    if (!title.isEmpty()) {
      TextAttributes attributes = title.attributes();
      // attributedTitle carries the cell's own alignment, which the constructor sets to centred,
      // so the title is rebuilt with left alignment to stay next to the glyph.
      attributes.paragraphStyle.alignment = TextAlignment::Left;
      drawTitle(AttributedString(title.string(), attributes), titleRect, controlView);
    }
    return;
  }
  if (bordered_) {
    drawBezelWithFrame(cellFrame, controlView);
  }
  drawInteriorWithFrame(cellFrame, controlView);
}

void ButtonCell::drawBezelWithFrame(Rect frame, View&) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context) {
    return;
  }
  // The outline is one unit wide and centred on the path. Moving the path in by half a unit keeps
  // the whole line inside the frame and, at a scale of 1 with a whole-number frame, on full
  // pixels.
  const Rect bezel = frame.inset(0.5, 0.5);
  const double radius = bezelStyle_ == BezelStyle::RoundRect || bezelStyle_ == BezelStyle::Inline
                            ? bezel.height() / 2
                            : (bezelStyle_ == BezelStyle::Rounded ? 4 : 0);
  BezierPath path = BezierPath::withRoundedRect(bezel, radius, radius);
  context->saveGraphicsState();
  context->setFillColor(isHighlighted() ? Color::deviceWhite(0.75) : Color::whiteColor());
  path.fill(*context);
  context->setStrokeColor(Color::deviceWhite(0.6));
  path.stroke(*context);
  context->restoreGraphicsState();
}

void ButtonCell::drawStateGlyph(Rect frame, View&) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context || frame.isEmpty()) {
    return;
  }
  const bool radio = buttonType_ == ButtonType::Radio;
  const bool marked = state() != CellState::Off;
  const Rect box = frame.inset(0.5, 0.5);
  // For a 14 x 14 glyph the box is 13 x 13, and a radius of 6.5 turns the rounded rectangle into a
  // circle for radio buttons.
  const double radius = radio ? box.width() / 2 : 3;
  BezierPath outline = BezierPath::withRoundedRect(box, radius, radius);
  // The control accent for a marked glyph, a hollow light frame otherwise; both fade when disabled.
  const double alpha = isEnabled() ? 1 : 0.4;
  const Color accent = Color::deviceRGB(0, 0x96 / 255.0, 1, alpha);
  const Color pressedAccent = Color::deviceRGB(0, 0x78 / 255.0, 0.85, alpha);
  context->saveGraphicsState();
  if (marked) {
    context->setFillColor(isHighlighted() ? pressedAccent : accent);
    outline.fill(*context);
  } else {
    context->setFillColor(Color::deviceWhite(isHighlighted() ? 0.85 : 1, alpha));
    outline.fill(*context);
    context->setStrokeColor(Color::deviceWhite(0.6, alpha));
    outline.stroke(*context);
  }
  if (marked) {
    context->setFillColor(Color::deviceWhite(1, alpha));
    context->setStrokeColor(Color::deviceWhite(1, alpha));
    const double x = frame.minX();
    const double y = frame.minY();
    // The marks are laid out on a grid of 14 units, and s scales that grid to the width of the
    // frame passed in. At 28 wide, s is 2 and the radio dot is 12 across.
    const double s = frame.width() / kGlyphSide;
    // Radio is tested before the mixed state, so a radio button shows the dot for any state other
    // than Off.
    if (radio) {
      BezierPath::withOvalInRect(Rect{frame.midX() - 3 * s, frame.midY() - 3 * s, 6 * s, 6 * s})
          .fill(*context);
    } else if (state() == CellState::Mixed) {
      BezierPath dash;
      dash.moveTo({x + 4 * s, frame.midY()});
      dash.lineTo({x + 10 * s, frame.midY()});
      dash.setLineWidth(2 * s);
      dash.setLineCapStyle(LineCapStyle::Round);
      dash.stroke(*context);
    } else {
      // A tick drawn in a flipped-agnostic way: the glyph is symmetric enough top to bottom only when the
      // tick's low point follows the view's y direction.
      const bool flipped = context->isFlipped();
      // Here py counts down from the top of the glyph in either orientation. The tick's low point,
      // py = 10, lands at y + 10s in a flipped view and at y + 4s in an unflipped one, where y
      // grows upwards.
      auto at = [&](double px, double py) {
        return Point{x + px * s, flipped ? y + py * s : y + (14 - py) * s};
      };
      BezierPath tick;
      tick.moveTo(at(3.5, 7.5));
      tick.lineTo(at(6, 10));
      tick.lineTo(at(10.5, 4.5));
      tick.setLineWidth(2 * s);
      tick.setLineCapStyle(LineCapStyle::Round);
      tick.setLineJoinStyle(LineJoinStyle::Round);
      tick.stroke(*context);
    }
  }
  context->restoreGraphicsState();
}

void ButtonCell::drawInteriorWithFrame(Rect cellFrame, View& controlView) {
  const Rect content = bordered_ ? cellFrame.inset(kBezelInset, kBezelInset) : cellFrame;
  const AttributedString title = attributedTitle();
  const bool hasTitle = !title.isEmpty() && imagePosition_ != CellImagePosition::ImageOnly;
  Rect imageRect = content;
  Rect titleRect = content;
  if (imagePosition_ == CellImagePosition::ImageLeft || imagePosition_ == CellImagePosition::ImageRight) {
    const Ref<Image>& own = image();
    // The width is taken from the ordinary image even when the alternate one is showing, so the
    // title does not shift during a press; the alternate image is shrunk to fit the same space.
    const double width = own ? std::min(fittedImageSize(*own, content.size).width, content.width()) : 0;
    // With 100 of content and an image 20 wide, the title gets 78 and, for ImageLeft, starts at
    // 22. The gap is taken off even when there is no image, and the lower limit of 0 covers an
    // image that fills the content.
    const double titleWidth = std::max(0.0, content.width() - width - kImageTitleSpacing);
    if (imagePosition_ == CellImagePosition::ImageLeft) {
      imageRect = {content.minX(), content.minY(), width, content.height()};
      titleRect = {content.maxX() - titleWidth, content.minY(), titleWidth, content.height()};
    } else {
      imageRect = {content.maxX() - width, content.minY(), width, content.height()};
      titleRect = {content.minX(), content.minY(), titleWidth, content.height()};
    }
  }
  if (imagePosition_ != CellImagePosition::NoImage) {
    drawImage(imageToDisplay(), imageRect, controlView);
  }
  if (hasTitle) {
    drawTitle(title, titleRect, controlView);
  }
}

void ButtonCell::drawImage(const Ref<Image>& image, Rect frame, View&) {
  GraphicsContext* context = GraphicsContext::current();
  if (!image || !context || frame.isEmpty()) {
    return;
  }
  const Size size = fittedImageSize(*image, frame.size);
  const Rect dest{frame.midX() - size.width / 2, frame.midY() - size.height / 2, size.width, size.height};
  const double opacity = !isEnabled() && imageDimsWhenDisabled_ ? 0.5 : 1;
  context->drawImage(*image, dest, std::nullopt, CompositingOperation::SourceOver, opacity);
}

Rect ButtonCell::drawTitle(const AttributedString& title, Rect frame, View&) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context || title.isEmpty()) {
    return {};
  }
  const Rect measured = title.boundingRectWithSize({frame.width(), std::numeric_limits<double>::infinity()},
                                                   StringDrawingUsesLineFragmentOrigin);
  // Text is measured with unlimited height and then capped. Text 16 high in a frame 24 high starts
  // 4 from its edge, while taller text starts at the edge itself instead of spilling over both
  // sides.
  const double height = std::min(measured.height(), frame.height());
  const Rect textRect{frame.minX(), frame.midY() - height / 2, frame.width(), height};
  title.drawInRect(*context, textRect);
  // The answer spans the full frame width, not the measured width of the text; only its height
  // follows the text.
  return textRect;
}

bool ButtonCell::togglesState() const {
  switch (buttonType_) {
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::Switch:
    case ButtonType::OnOff:
      return true;
    // Radio is not a toggle because stopTracking turns it On itself: clicking a radio button that
    // is already on leaves it on.
    case ButtonType::Radio:
    case ButtonType::MomentaryLight:
    case ButtonType::MomentaryChange:
    case ButtonType::MomentaryPushIn:
      return false;
  }
  return false;
}

bool ButtonCell::startTracking(Point, View&) {
  setHighlighted(true);
  return true;
}

bool ButtonCell::continueTracking(Point, Point currentPoint, View& controlView) {
  // Dragging out of the button clears the highlight but still answers true, so dragging back in
  // can highlight it again.
  setHighlighted(controlView.bounds().containsMouse(currentPoint, controlView.isFlipped()));
  return true;
}

void ButtonCell::stopTracking(Point, Point currentPoint, View& controlView, bool mouseIsUp) {
  // This comes before the early return so that a press released outside, or ended without a
  // mouse-up, does not leave the button highlighted.
  setHighlighted(false);
  if (!mouseIsUp || !controlView.bounds().containsMouse(currentPoint, controlView.isFlipped())) {
    return;
  }
  if (buttonType_ == ButtonType::Radio) {
    setState(CellState::On);
  } else if (togglesState()) {
    // Mixed counts as not on, so a click takes it to On and the next click to Off.
    setState(state() == CellState::On ? CellState::Off : CellState::On);
  }
  // The action goes out last, so its receiver sees the new state.
  sendActionFromControl();
}

}  // namespace pal
