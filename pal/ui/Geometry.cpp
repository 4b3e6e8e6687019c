/*
 * Turns geometry values into text and back, and does the arithmetic on rectangles. The parsers
 * share one scanner that looks only for numbers, so braces and commas carry no meaning and "1 2 3
 * 4" reads as the same rectangle as "{{1, 2}, {3, 4}}". Most rectangle methods compare minimum and
 * maximum edges, which come out in order only for non-negative sizes; standardized() puts a
 * negative size right first.
 */
#include "pal/ui/Geometry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace pal {

namespace {

// The shortest text that reads back as the same double ("1.5", "100", "0.1").
std::string formatNumber(double value) {
  if (value == 0) {
    return "0";  // also for -0
  }
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (result.ec != std::errc()) {
    return "0";
  }
  return std::string(buffer.data(), result.ptr);
}

// Reads up to N numbers from the text in order, skipping whatever is between them; missing ones are 0.
template <std::size_t N>
std::array<double, N> scanNumbers(std::string_view text) {
  std::array<double, N> numbers{};
  std::size_t found = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end && found < N) {
    char c = *p;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      double value = 0;
      auto result = std::from_chars(p, end, value);
      // from_chars also accepts forms such as "-inf", so the value must be finite as well;
      // otherwise the scan moves on by one character.
      if (result.ec == std::errc() && std::isfinite(value)) {
        numbers[found++] = value;
        p = result.ptr;
        continue;
      }
      if (result.ec == std::errc::result_out_of_range) {
        // Jumps over the whole number. Stepping one character into "1e999" would go on to read 999
        // from its tail.
        p = result.ptr;  // too large to hold: counts as missing
        continue;
      }
    }
    ++p;
  }
  return numbers;
}

}  // namespace

std::string Point::toString() const {
  return "{" + formatNumber(x) + ", " + formatNumber(y) + "}";
}

Point Point::fromString(std::string_view text) {
  auto n = scanNumbers<2>(text);
  return {n[0], n[1]};
}

std::string Size::toString() const {
  return "{" + formatNumber(width) + ", " + formatNumber(height) + "}";
}

Size Size::fromString(std::string_view text) {
  auto n = scanNumbers<2>(text);
  return {n[0], n[1]};
}

std::string Rect::toString() const {
  return "{" + origin.toString() + ", " + size.toString() + "}";
}

Rect Rect::fromString(std::string_view text) {
  auto n = scanNumbers<4>(text);
  return {n[0], n[1], n[2], n[3]};
}

std::string EdgeInsets::toString() const {
  return "{" + formatNumber(top) + ", " + formatNumber(left) + ", " + formatNumber(bottom) + ", " +
         formatNumber(right) + "}";
}

EdgeInsets EdgeInsets::fromString(std::string_view text) {
  auto n = scanNumbers<4>(text);
  return {n[0], n[1], n[2], n[3]};
}

// A negative size extends back from the origin, so the origin moves to the lower edge: x 10 with
// width -4 becomes x 6 with width 4.
Rect Rect::standardized() const {
  Rect r = *this;
  if (r.size.width < 0) {
    r.origin.x += r.size.width;
    r.size.width = -r.size.width;
  }
  if (r.size.height < 0) {
    r.origin.y += r.size.height;
    r.size.height = -r.size.height;
  }
  return r;
}

// The larger minimum and the smaller maximum bound the overlap: {0, 0, 10, 10} and {6, 4, 10, 10}
// give {6, 4, 4, 6}. The test up front keeps separate rectangles from producing a negative size.
Rect Rect::intersection(const Rect& other) const {
  if (maxX() <= other.minX() || other.maxX() <= minX() || maxY() <= other.minY() || other.maxY() <= minY()) {
    return {};
  }
  double x = std::max(minX(), other.minX());
  double y = std::max(minY(), other.minY());
  return {x, y, std::min(maxX(), other.maxX()) - x, std::min(maxY(), other.maxY()) - y};
}

Rect Rect::unionWith(const Rect& other) const {
  // An empty operand is dropped because its origin would otherwise stretch the result.
  if (isEmpty()) {
    return other.isEmpty() ? Rect() : other;
  }
  if (other.isEmpty()) {
    return *this;
  }
  double x = std::min(minX(), other.minX());
  double y = std::min(minY(), other.minY());
  return {x, y, std::max(maxX(), other.maxX()) - x, std::max(maxY(), other.maxY()) - y};
}

bool Rect::containsPoint(Point p) const {
  return containsMouse(p, true);
}

bool Rect::containsMouse(Point p, bool flipped) const {
  if (p.x < minX() || p.x >= maxX()) {
    return false;
  }
  // Exactly one of the two y edges counts, so rectangles stacked edge to edge never both claim a
  // point on the shared edge. For y from 0 to 10, flipped takes 0 but not 10, and unflipped takes
  // 10 but not 0.
  return flipped ? (p.y >= minY() && p.y < maxY()) : (p.y > minY() && p.y <= maxY());
}

bool Rect::containsRect(const Rect& other) const {
  return !other.isEmpty() && minX() <= other.minX() && minY() <= other.minY() && maxX() >= other.maxX() &&
         maxY() >= other.maxY();
}

bool Rect::intersects(const Rect& other) const {
  // The emptiness checks are needed: a rectangle of zero width at x 5 would pass the edge tests
  // against one from 0 to 10.
  return !isEmpty() && !other.isEmpty() &&
         !(maxX() <= other.minX() || other.maxX() <= minX() || maxY() <= other.minY() ||
           other.maxY() <= minY());
}

Rect Rect::offset(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width, size.height};
}

// The size shrinks by twice the inset because both edges move. Nothing stops it going negative:
// width 10 inset by 6 gives -2, which isEmpty() reports as empty.
Rect Rect::inset(double dx, double dy) const {
  return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
}

Rect Rect::integral() const {
  if (isEmpty()) {
    return {};
  }
  double x = std::floor(minX());
  double y = std::floor(minY());
  // Rounds the edges rather than the size: x 0.5 with width 1 ends at 1.5 and becomes 0 to 2,
  // where rounding the width alone would lose the right part.
  return {x, y, std::ceil(maxX()) - x, std::ceil(maxY()) - y};
}

// For {0, 0, 100, 50}, cutting 30 from MaxX gives slice {70, 0, 30, 50} and remainder {0, 0, 70,
// 50}. slice must not be this same rectangle, because the origin is read again after slice is
// written.
void Rect::divide(Rect& slice, Rect& remainder, double amount, RectEdge edge) const {
  if (isEmpty()) {
    slice = {};
    remainder = {};
    return;
  }
  amount = std::max(amount, 0.0);
  const double w = size.width;
  const double h = size.height;
  switch (edge) {
    case RectEdge::MinX: {
      double a = std::min(amount, w);
      slice = {minX(), minY(), a, h};
      remainder = {minX() + a, minY(), w - a, h};
      break;
    }
    case RectEdge::MaxX: {
      double a = std::min(amount, w);
      slice = {maxX() - a, minY(), a, h};
      remainder = {minX(), minY(), w - a, h};
      break;
    }
    case RectEdge::MinY: {
      double a = std::min(amount, h);
      slice = {minX(), minY(), w, a};
      remainder = {minX(), minY() + a, w, h - a};
      break;
    }
    case RectEdge::MaxY: {
      double a = std::min(amount, h);
      slice = {minX(), maxY() - a, w, a};
      remainder = {minX(), minY(), w, h - a};
      break;
    }
  }
}

}  // namespace pal
