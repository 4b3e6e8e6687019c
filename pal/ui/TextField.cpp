/*
 * Draws a single line of styled text. The string, font and alignment come from the control side,
 * while the colours and background flag are kept here. Measuring and drawing both build the same
 * attributed string, so the measured size matches what is drawn.
 */
#include "pal/ui/TextField.h"

#include "pal/ui/GraphicsContext.h"

namespace pal {

namespace {

constexpr double kSideMargin = 2;

}  // namespace

TextField::TextField(Rect frame) : Control(frame) {}

Ref<TextField> TextField::labelWithString(std::string text) {
  auto field = std::make_shared<TextField>();
  field->setStringValue(std::move(text));
  // Sized once, after the string is set, with the font the field starts with. A caller that
  // changes the font later has to size the label again.
  field->setFrameSize(field->intrinsicContentSize());
  return field;
}

void TextField::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws) {
  drawsBackground_ = draws;
  setNeedsDisplay(true);
}

void TextField::setBackgroundColor(Color color) {
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

AttributedString TextField::attributedStringValue() const {
  TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = textColor_;
  attributes.paragraphStyle.alignment = alignment();
  attributes.paragraphStyle.lineBreakMode = LineBreakMode::ByTruncatingTail;
  return AttributedString(stringValue(), attributes);
}

Size TextField::intrinsicContentSize() const {
  const Size text = attributedStringValue().size();
  // Adds the margin on both sides, so text 50 points wide needs a field of 54.
  return {text.width + 2 * kSideMargin, text.height};
}

void TextField::drawRect(Rect) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context) {
    return;
  }
  if (drawsBackground_) {
    context->setFillColor(backgroundColor_);
    // The background fills the full bounds, including the margins, and goes first so that it does
    // not cover the text.
    context->fillRect(bounds());
  }
  const AttributedString text = attributedStringValue();
  if (!text.isEmpty()) {
    text.drawInRect(*context, bounds().inset(kSideMargin, 0));
  }
}

}  // namespace pal
