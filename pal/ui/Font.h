#pragma once
// pal::Font: a font by family, size in points (1 point is 1 unit of view coordinates) and weight, matched
// through fontconfig and Pango. The system font is the desktop's sans-serif face.

#include <string>

namespace pal {

// Weights on the CSS scale that Pango uses.
enum class FontWeight { Light = 300, Regular = 400, Medium = 500, Semibold = 600, Bold = 700 };

struct Font {
  std::string family = "Sans";
  double pointSize = 13;
  FontWeight weight = FontWeight::Regular;
  bool operator==(const Font&) const = default;

  static Font systemFont(double size);
  static Font boldSystemFont(double size);
  static Font systemFont(double size, FontWeight weight);
  // The platform's default sizes: regular controls 13, small 11, mini 9.
  static double systemFontSize() { return 13; }
  static double smallSystemFontSize() { return 11; }

  // Metrics of the matched face, in points: ascender above the baseline, descender below it (positive),
  // and the height of one line of text.
  double ascender() const;
  double descender() const;
  double lineHeight() const;

  std::string toString() const;  // "Sans 13 400"
};

}  // namespace pal
