/*
 * Turns the layer's settings into an attributed string and draws it clipped to the bounds. Plain
 * and attributed text exclude each other: setting one drops the other. Measuring and drawing share
 * one conversion step, so both see the same text.
 */
#include "pal/ui/TextLayer.h"

#include "pal/ui/GraphicsContext.h"

namespace pal {

namespace {

// Compares by content, and a name that matches none of these falls back to natural alignment.
TextAlignment alignmentFor(const std::string& mode) {
  if (mode == TextLayerAlignment::Left) {
    return TextAlignment::Left;
  }
  if (mode == TextLayerAlignment::Right) {
    return TextAlignment::Right;
  }
  if (mode == TextLayerAlignment::Center) {
    return TextAlignment::Center;
  }
  if (mode == TextLayerAlignment::Justified) {
    return TextAlignment::Justified;
  }
  return TextAlignment::Natural;
}

// Wrapping takes precedence, so the truncation mode counts only for unwrapped text; "none" or an
// unknown name means clipping.
LineBreakMode lineBreakFor(bool wrapped, const std::string& truncation) {
  if (wrapped) {
    return LineBreakMode::ByWordWrapping;
  }
  if (truncation == TextLayerTruncation::Start) {
    return LineBreakMode::ByTruncatingHead;
  }
  if (truncation == TextLayerTruncation::Middle) {
    return LineBreakMode::ByTruncatingMiddle;
  }
  if (truncation == TextLayerTruncation::End) {
    return LineBreakMode::ByTruncatingTail;
  }
  return LineBreakMode::ByClipping;
}

}  // namespace

Ref<TextLayer> TextLayer::make() {
  return std::make_shared<TextLayer>();
}

void TextLayer::setString(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
}

void TextLayer::setAttributedString(AttributedString text) {
  attributed_ = std::move(text);
  text_.clear();
}

const std::string& TextLayer::string() const {
  return attributed_ ? attributed_->string() : text_;
}

AttributedString TextLayer::textToDraw() const {
  // An attributed string is returned untouched, so the layer's font, colour, alignment and
  // wrapping settings do not affect it.
  if (attributed_) {
    return *attributed_;
  }
  TextAttributes attributes;
  attributes.font = font_;
  // Replaces the size carried by the font, so setFont alone does not change how large the text is.
  attributes.font.pointSize = fontSize_;
  attributes.foregroundColor = foregroundColor_;
  attributes.paragraphStyle.alignment = alignmentFor(alignmentMode_);
  attributes.paragraphStyle.lineBreakMode = lineBreakFor(wrapped_, truncationMode_);
  return AttributedString(text_, attributes);
}

Size TextLayer::preferredFrameSize() const {
  return textToDraw().size();
}

void TextLayer::drawInContext(GraphicsContext& context) {
  const AttributedString text = textToDraw();
  if (text.isEmpty() || bounds().isEmpty()) {
    return;
  }
  // Saving and restoring keeps the clip from affecting what is drawn in this context afterwards.
  context.saveGraphicsState();
  context.clipToRect(bounds());
  text.drawWithRect(context, bounds(), StringDrawingUsesLineFragmentOrigin);
  context.restoreGraphicsState();
}

}  // namespace pal
