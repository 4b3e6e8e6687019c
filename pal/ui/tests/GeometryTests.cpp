/*
 * Checks the arithmetic and the text forms of the rectangle, point, size and inset types. Most
 * tests hold a table of inputs with their expected results and run it through one loop, where
 * SCOPED_TRACE names the failing input because the cases share their assertion lines. No state
 * passes from one test to the next, so a case can be added by adding a row.
 */
#include <gtest/gtest.h>

#include <string>

#include "pal/ui/Geometry.h"

namespace {

using pal::EdgeInsets;
using pal::Point;
using pal::Rect;
using pal::RectEdge;
using pal::Size;

TEST(Geometry, EdgesAndEmptiness) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.minX(), 10);
  // The middle is origin plus half the extent: 10 + 30 / 2 = 25, and for y 20 + 40 / 2 = 40.
  EXPECT_EQ(r.midX(), 25);
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.minY(), 20);
  EXPECT_EQ(r.midY(), 40);
  EXPECT_EQ(r.maxY(), 60);
  EXPECT_FALSE(r.isEmpty());
  // One extent of zero or less is enough to make a rectangle empty, even when the other is
  // positive.
  EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
  EXPECT_TRUE(Rect(1, 1, 5, -1).isEmpty());
  EXPECT_TRUE(Rect().isEmpty());
  // A negative extent runs back from the origin. Width -4 from x = 10 covers 6 to 10, so the
  // origin moves to 6 and the width becomes 4.
  EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
  EXPECT_EQ(r.offset(-5, 5), Rect(5, 25, 30, 40));
  // An inset is taken from both sides, so the width is 30 - 2 * 5 = 20. A negative inset grows the
  // rectangle in the same way.
  EXPECT_EQ(r.inset(5, 10), Rect(15, 30, 20, 20));
  EXPECT_EQ(r.inset(-1, -1), Rect(9, 19, 32, 42));
}

TEST(Geometry, IntegralIsTheSmallestIntegralRectHoldingIt) {
  struct Case {
    Rect in;
    Rect out;
  };
  // Edges are rounded, not origin and size: x from 1.2 to 3.7 widens to 1 to 4, giving width 3.
  // Empty input gives the zero rectangle and loses its origin.
  const Case cases[] = {
      {{0.5, 0.5, 1, 1}, {0, 0, 2, 2}},     {{1.2, -0.7, 2.5, 1.4}, {1, -1, 3, 2}},
      {{3, 4, 5, 6}, {3, 4, 5, 6}},         {{-2.5, -2.5, 0.5, 0.5}, {-3, -3, 1, 1}},
      {{0.1, 0.1, 0.1, 0.1}, {0, 0, 1, 1}}, {{1.5, 1.5, 0, 5}, {0, 0, 0, 0}},
      {{3, 3, -2, 4}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toString());
    EXPECT_EQ(c.in.integral(), c.out);
  }
}

TEST(Geometry, IntersectionUnionAndOverlapTests) {
  struct Case {
    Rect a;
    Rect b;
    Rect intersection;
    Rect unionRect;
    bool intersects;
    bool aContainsB;
  };
  // Overlap needs a shared area, so rectangles that merely touch give the zero rectangle, not a
  // zero-width strip at x = 10. The union of two empty rectangles is zero as well.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true, false},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true, true},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, true, true},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}, false, false},  // touching edges
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {}, {0, 0, 25, 25}, false, false},
      {{-5, -5, 10, 10}, {0, -10, 3, 20}, {0, -5, 3, 10}, {-5, -10, 10, 20}, true, false},
      {{0, 0, 10, 10}, {30, 30, 0, 0}, {}, {0, 0, 10, 10}, false, false},  // empty operand left out
      {{4, 4, 0, 3}, {1, 1, 0, 0}, {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.toString() + " " + c.b.toString());
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    // Intersection and union must not depend on operand order, so both are run each way round.
    // Containment is one-sided and is tested from a alone.
    EXPECT_EQ(c.b.intersection(c.a), c.intersection);
    EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
    EXPECT_EQ(c.b.unionWith(c.a), c.unionRect);
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    EXPECT_EQ(c.a.containsRect(c.b), c.aContainsB);
  }
}

TEST(Geometry, PointsOnMinimumEdgesAreInsideAndOnMaximumEdgesOutside) {
  const Rect r(0, 0, 10, 10);
  struct Case {
    Point p;
    bool contains;
    bool mouseUnflipped;
  };
  // The second argument of containsMouse tells whether the coordinates are flipped. Unflipped, the
  // y rule turns round: y = 0 is outside and y = 10 inside, while x keeps its minimum edge.
  const Case cases[] = {
      {{0, 0}, true, false},  {{5, 5}, true, true},      {{10, 5}, false, false},    {{5, 10}, false, true},
      {{0, 10}, false, true}, {{-0.1, 5}, false, false}, {{9.99, 9.99}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.toString());
    EXPECT_EQ(r.containsPoint(c.p), c.contains);
    EXPECT_EQ(r.containsMouse(c.p, true), c.contains);
    EXPECT_EQ(r.containsMouse(c.p, false), c.mouseUnflipped);
  }
}

TEST(Geometry, DivideCutsASliceFromTheGivenEdge) {
  const Rect r(10, 20, 100, 50);
  struct Case {
    double amount;
    RectEdge edge;
    Rect slice;
    Rect remainder;
  };
  // The amount is held between 0 and the extent along the cut: 150 takes the whole width of 100,
  // and -5 counts as 0. The leftover empty part stays at the far side, at x = 110 for MinX and x =
  // 10 for MaxX.
  const Case cases[] = {
      {30, RectEdge::MinX, {10, 20, 30, 50}, {40, 20, 70, 50}},
      {30, RectEdge::MaxX, {80, 20, 30, 50}, {10, 20, 70, 50}},
      {10, RectEdge::MinY, {10, 20, 100, 10}, {10, 30, 100, 40}},
      {10, RectEdge::MaxY, {10, 60, 100, 10}, {10, 20, 100, 40}},
      {150, RectEdge::MinX, {10, 20, 100, 50}, {110, 20, 0, 50}},
      {150, RectEdge::MaxX, {10, 20, 100, 50}, {10, 20, 0, 50}},
      {80, RectEdge::MaxY, {10, 20, 100, 50}, {10, 20, 100, 0}},
      {-5, RectEdge::MinX, {10, 20, 0, 50}, {10, 20, 100, 50}},
      {0, RectEdge::MinY, {10, 20, 100, 0}, {10, 20, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " edge " + std::to_string(int(c.edge)));
    // Both outputs start non-zero, so one that divide failed to write would show up.
    Rect slice(1, 1, 1, 1), remainder(1, 1, 1, 1);
    r.divide(slice, remainder, c.amount, c.edge);
    EXPECT_EQ(slice, c.slice);
    EXPECT_EQ(remainder, c.remainder);
  }
  Rect slice(1, 1, 1, 1), remainder(1, 1, 1, 1);
  Rect(5, 5, 0, 10).divide(slice, remainder, 3, RectEdge::MinX);
  EXPECT_EQ(slice, Rect());
  EXPECT_EQ(remainder, Rect());
}

TEST(Geometry, TextForms) {
  EXPECT_EQ(Rect(0, 0, 1440, 900).toString(), "{{0, 0}, {1440, 900}}");
  EXPECT_EQ(Rect(1.5, -2, 100, 0.25).toString(), "{{1.5, -2}, {100, 0.25}}");
  // Negative zero is printed without its sign.
  EXPECT_EQ((Point{-0.0, 0.1}).toString(), "{0, 0.1}");
  EXPECT_EQ((Size{1e21, 3}).toString(), "{1e+21, 3}");
  EXPECT_EQ((EdgeInsets{1, 2, 3, 4}).toString(), "{1, 2, 3, 4}");
}

TEST(Geometry, ParsingTextBack) {
  struct Case {
    const char* text;
    Rect rect;
  };
  // Numbers are taken in the order found and missing ones become 0. Text that is no number is
  // skipped without holding its place, so a lone minus shifts 7 into x. 1e999 overflows a double
  // and is skipped too.
  const Case cases[] = {
      {"{{1.5, -2}, {100, 0.25}}", {1.5, -2, 100, 0.25}},
      {"  {{ 1 ,2},{3,  4 }} ", {1, 2, 3, 4}},
      {"{{1, 2}}", {1, 2, 0, 0}},
      {"garbage", {}},
      {"", {}},
      {"{{-, 7}, {.5, 1e3}}", {7, 0.5, 1000, 0}},
      {"{{1e999, 2}, {3, 4}}", {2, 3, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Rect::fromString(c.text), c.rect);
  }
  EXPECT_EQ(Point::fromString("{3, -4.25}"), (Point{3, -4.25}));
  EXPECT_EQ(Size::fromString("{640, 480}"), (Size{640, 480}));
  EXPECT_EQ(EdgeInsets::fromString("{1, 2, 3, 4}"), (EdgeInsets{1, 2, 3, 4}));

  // These values need enough printed digits to come back exactly, and the negative width must
  // survive without being standardized.
  const Rect awkward(0.1, 1.0 / 3, -7e-9, 123456789.125);
  EXPECT_EQ(Rect::fromString(awkward.toString()), awkward);
}

}  // namespace
