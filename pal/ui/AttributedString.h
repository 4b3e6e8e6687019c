#pragma once
// pal::AttributedString: text with one set of attributes (font, foreground colour, paragraph alignment and
// line-break mode), measured and drawn through Pango the way the platform's string drawing does.

#include <string>

#include "pal/ui/Color.h"
#include "pal/ui/Font.h"
#include "pal/ui/Geometry.h"

namespace pal {

class GraphicsContext;

// The platform's numbering.
enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode {
  ByWordWrapping = 0,
  ByCharWrapping = 1,
  ByClipping = 2,
  ByTruncatingHead = 3,
  ByTruncatingTail = 4,
  ByTruncatingMiddle = 5,
};

// Options of measuring and drawing (bits combine; 0x21 is the common pair).
enum StringDrawingOptions : unsigned {
  StringDrawingUsesLineFragmentOrigin = 1u << 0,  // lay out lines within the width; else one line
  StringDrawingUsesFontLeading = 1u << 1,
  StringDrawingUsesDeviceMetrics = 1u << 3,
  StringDrawingTruncatesLastVisibleLine = 1u << 5,  // ends the last line that fits the height with "…"
};

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::ByWordWrapping;
  // Extra space between the lines of a paragraph, in points.
  double lineSpacing = 0;
  bool operator==(const ParagraphStyle&) const = default;
};

struct TextAttributes {
  Font font = Font::systemFont(12);
  Color foregroundColor = Color::blackColor();
  ParagraphStyle paragraphStyle;
  bool operator==(const TextAttributes&) const = default;
};

class AttributedString {
 public:
  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  const TextAttributes& attributes() const { return attributes_; }
  bool isEmpty() const { return text_.empty(); }

  // The size of the text drawn without a width limit (lines break only at line ends).
  Size size() const;
  // With StringDrawingUsesLineFragmentOrigin: the rectangle, from (0, 0), that the lines laid out within
  // size.width take (a width that is not finite or not positive means no limit); the line-break mode
  // decides between wrapping and truncating each paragraph to one line; with TruncatesLastVisibleLine only
  // the lines that fit size.height count. Without it: one line, origin at the baseline, so y is minus the
  // descent.
  Rect boundingRectWithSize(Size size, unsigned options) const;

  // Draws the lines laid out within rect's width from its top edge (the visual top, upright in flipped and
  // unflipped contexts), clipped to rect.
  void drawInRect(GraphicsContext& context, Rect rect) const;
  // As drawInRect with the options of boundingRectWithSize; clipped only for ByClipping.
  void drawWithRect(GraphicsContext& context, Rect rect, unsigned options) const;
  // One line from the point: its bottom-left in an unflipped context, its top-left in a flipped one.
  void drawAtPoint(GraphicsContext& context, Point point) const;

 private:
  std::string text_;
  TextAttributes attributes_;
};

}  // namespace pal
