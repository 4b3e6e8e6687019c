#pragma once
// pal::AttributeDictionary: a partial set of text attributes (font, foreground colour, paragraph style),
// each present or not, laid over a string's own attributes: present ones replace, absent ones keep.

#include <optional>

#include "pal/ui/AttributedString.h"

namespace pal {

struct AttributeDictionary {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  bool operator==(const AttributeDictionary&) const = default;

  bool isEmpty() const { return !font && !foregroundColor && !paragraphStyle; }

  // base with the present attributes put over it.
  TextAttributes appliedTo(TextAttributes base) const {
    if (font) {
      base.font = *font;
    }
    if (foregroundColor) {
      base.foregroundColor = *foregroundColor;
    }
    if (paragraphStyle) {
      base.paragraphStyle = *paragraphStyle;
    }
    return base;
  }
};

}  // namespace pal
