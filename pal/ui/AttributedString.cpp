/*
 * Measures and draws text by building a fresh Pango layout for each call. Both paths go through
 * makeLayout, which turns the attributes, the size and the options into Pango settings, so drawn
 * lines break by the same rules as measured ones. Sizes are in points here and in Pango units
 * inside the layout. Drawing moves the origin to the visual top-left corner and flips the y axis
 * where needed, inside a saved graphics state.
 */
#include "pal/ui/AttributedString.h"

#include <cmath>

#include "pal/ui/GraphicsContext.h"
#include "pal/ui/PangoSupport.h"

namespace pal {

namespace {

// NaN, infinite, zero, negative and huge widths all mean no limit.
bool limitsWidth(double width) {
  return std::isfinite(width) && width > 0 && width < 1e7;
}

bool limitsHeight(double height) {
  return std::isfinite(height) && height > 0 && height < 1e7;
}

// Lays the text out as the options ask, in a context that measuring and drawing set up alike.
detail::GObjectPtr<PangoLayout> makeLayout(PangoContext* context,
                                           const std::string& text,
                                           const TextAttributes& attributes,
                                           Size size,
                                           unsigned options) {
  detail::GObjectPtr<PangoLayout> layout(pango_layout_new(context));
  PangoLayout* l = layout.get();
  pango_layout_set_text(l, text.data(), static_cast<int>(text.size()));
  pango_layout_set_font_description(l, detail::makeFontDescription(attributes.font).get());
  const ParagraphStyle& paragraph = attributes.paragraphStyle;
  if (paragraph.lineSpacing > 0) {
    // Pango counts in 1/1024 of a point, so a spacing of 2.5 becomes 2560.
    pango_layout_set_spacing(l, static_cast<int>(paragraph.lineSpacing * PANGO_SCALE));
  }
  switch (paragraph.alignment) {
    case TextAlignment::Right:
      pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::Center:
      pango_layout_set_alignment(l, PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::Justified:
      pango_layout_set_justify(l, TRUE);
      [[fallthrough]];
    case TextAlignment::Left:
      // With automatic direction on, Pango swaps left and right for right-to-left paragraphs.
      // Turning it off keeps Left at the left edge, while Natural leaves it on and lets such text
      // start at the right.
      pango_layout_set_auto_dir(l, FALSE);
      pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
      break;
    case TextAlignment::Natural:
      pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
      break;
  }
  if (!(options & StringDrawingUsesLineFragmentOrigin)) {
    // Line ends no longer start a new line; Pango shows a glyph in their place.
    pango_layout_set_single_paragraph_mode(l, TRUE);
    return layout;
  }
  // Wrapping and truncation need a width, so the break mode is not applied without one.
  if (!limitsWidth(size.width)) {
    return layout;
  }
  pango_layout_set_width(l, static_cast<int>(std::floor(size.width * PANGO_SCALE)));
  switch (paragraph.lineBreakMode) {
    case LineBreakMode::ByWordWrapping:
      pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
      break;
    case LineBreakMode::ByCharWrapping:
      pango_layout_set_wrap(l, PANGO_WRAP_CHAR);
      break;
    case LineBreakMode::ByClipping:
      // Removes the width again so the line is neither wrapped nor shortened; the cut comes from
      // the clip in drawWithRect.
      pango_layout_set_width(l, -1);
      break;
    case LineBreakMode::ByTruncatingHead:
      // No height is set for the truncating modes, and Pango's default then limits each paragraph
      // to one line.
      pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_START);
      break;
    case LineBreakMode::ByTruncatingTail:
      pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
      break;
    case LineBreakMode::ByTruncatingMiddle:
      pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_MIDDLE);
      break;
  }
  const bool wraps = paragraph.lineBreakMode == LineBreakMode::ByWordWrapping ||
                     paragraph.lineBreakMode == LineBreakMode::ByCharWrapping;
  // Wrapped text is shortened only when a usable height is given; the ellipsis then goes on the
  // last line that fits instead of on each paragraph.
  if (wraps && (options & StringDrawingTruncatesLastVisibleLine) && limitsHeight(size.height)) {
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(l, static_cast<int>(std::floor(size.height * PANGO_SCALE)));
  }
  return layout;
}

Size logicalSize(PangoLayout* layout) {
  PangoRectangle logical;
  // Uses the logical extents rather than the ink, so spaces count and empty text still has the
  // height of a line.
  pango_layout_get_extents(layout, nullptr, &logical);
  return {detail::fromPango(logical.width), detail::fromPango(logical.height)};
}

}  // namespace

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), attributes_(std::move(attributes)) {}

Size AttributedString::size() const {
  const auto layout =
      makeLayout(detail::measuringContext(), text_, attributes_, {}, StringDrawingUsesLineFragmentOrigin);
  return logicalSize(layout.get());
}

Rect AttributedString::boundingRectWithSize(Size size, unsigned options) const {
  const auto layout = makeLayout(detail::measuringContext(), text_, attributes_, size, options);
  const Size measured = logicalSize(layout.get());
  if (options & StringDrawingUsesLineFragmentOrigin) {
    return Rect({0, 0}, measured);
  }
  const double baseline = detail::fromPango(pango_layout_get_baseline(layout.get()));
  // Puts y = 0 on the baseline: a height of 15 with the baseline 12 below the top gives y = -3.
  return Rect(0, -(measured.height - baseline), measured.width, measured.height);
}

void AttributedString::drawInRect(GraphicsContext& context, Rect rect) const {
  context.saveGraphicsState();
  context.clipToRect(rect);
  drawWithRect(context, rect, StringDrawingUsesLineFragmentOrigin);
  context.restoreGraphicsState();
}

void AttributedString::drawWithRect(GraphicsContext& context, Rect rect, unsigned options) const {
  rect = rect.standardized();
  if (text_.empty()) {
    return;
  }
  cairo_t* cr = context.cairo();
  context.saveGraphicsState();
  if (attributes_.paragraphStyle.lineBreakMode == LineBreakMode::ByClipping) {
    // Must come before the translation below, as rect is in the caller's coordinates.
    context.clipToRect(rect);
  }
  // Pango lays out downwards from the top-left corner.
  if (context.isFlipped()) {
    context.translate(rect.minX(), rect.minY());
  } else {
    context.translate(rect.minX(), rect.maxY());
    // Turns y upwards for the layout: with rect from y = 10 to 40 the origin is at 40, and a point
    // 12 down in the layout lands at 28.
    context.scale(1, -1);
  }
  // Created after the transform is set, because Pango takes the current matrix from the cairo
  // context.
  detail::GObjectPtr<PangoContext> pangoContext(pango_cairo_create_context(cr));
  detail::configureContext(pangoContext.get());
  const auto layout = makeLayout(pangoContext.get(), text_, attributes_, rect.size, options);
  const Color& color = attributes_.foregroundColor;
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout.get());
  context.restoreGraphicsState();
}

void AttributedString::drawAtPoint(GraphicsContext& context, Point point) const {
  const Size measured = size();
  // Option 0 lays out one line and ignores the width. The height matters in an unflipped context,
  // where drawing starts at maxY: from y = 10 with a height of 15 the top is at 25 and the bottom
  // on the point.
  drawWithRect(context, Rect(point, {std::max(measured.width, 1.0), measured.height}), 0);
}

}  // namespace pal
