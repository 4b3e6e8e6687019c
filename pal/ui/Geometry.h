#pragma once
// Points, sizes, rectangles and edge insets with the platform's geometry rules: a rectangle is an origin
// and a size in doubles, y grows upwards unless a view is flipped, and a rectangle with no width or no
// height is empty. Text forms are "{x, y}", "{w, h}" and "{{x, y}, {w, h}}".

#include <string>
#include <string_view>

namespace pal {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;

  std::string toString() const;  // "{x, y}"
  // Reads the first two numbers of the text; missing ones are 0 ("{1, 2}" gives (1, 2)).
  static Point fromString(std::string_view text);
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;

  std::string toString() const;  // "{w, h}"
  static Size fromString(std::string_view text);
};

// The edges of a rectangle, for divide().
enum class RectEdge { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Point o, Size s) : origin(o), size(s) {}
  Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
  bool operator==(const Rect&) const = default;

  double minX() const { return origin.x; }
  double midX() const { return origin.x + size.width / 2; }
  double maxX() const { return origin.x + size.width; }
  double minY() const { return origin.y; }
  double midY() const { return origin.y + size.height / 2; }
  double maxY() const { return origin.y + size.height; }
  double width() const { return size.width; }
  double height() const { return size.height; }

  // No area: width or height zero or negative.
  bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
  // The same area with a non-negative size.
  Rect standardized() const;

  // The common part; the zero rectangle when the two do not overlap (touching edges do not overlap).
  Rect intersection(const Rect& other) const;
  // The smallest rectangle holding both; an empty operand is left out; two empty ones give zero.
  Rect unionWith(const Rect& other) const;
  // Minimum edges are inside, maximum edges are outside.
  bool containsPoint(Point p) const;
  // As containsPoint for a flipped view; for an unflipped one the minimum y edge is outside and the
  // maximum y edge inside (the mouse test of the platform).
  bool containsMouse(Point p, bool flipped) const;
  // other is not empty and lies wholly inside (edges may coincide).
  bool containsRect(const Rect& other) const;
  // Both are not empty and they overlap.
  bool intersects(const Rect& other) const;

  Rect offset(double dx, double dy) const;
  // Moves each edge inwards by dx and dy (negative values grow the rectangle).
  Rect inset(double dx, double dy) const;
  // The smallest rectangle with integral edges that holds this one; an empty one gives the zero rect.
  Rect integral() const;
  // Cuts a slice of amount from the given edge; the remainder is the rest. An amount larger than the
  // rectangle gives the whole rectangle as slice and an empty remainder at the far edge; an empty
  // rectangle gives two zero rectangles; a negative amount counts as 0.
  void divide(Rect& slice, Rect& remainder, double amount, RectEdge edge) const;

  std::string toString() const;  // "{{x, y}, {w, h}}"
  // Reads the first four numbers of the text; missing ones are 0.
  static Rect fromString(std::string_view text);
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;

  std::string toString() const;  // "{top, left, bottom, right}"
  static EdgeInsets fromString(std::string_view text);
};

}  // namespace pal
