/*
 * Checks how GDK input is turned into pal's event values: key values into key codes and text,
 * modifier masks into flags, widget coordinates and scrolls into the platform's directions. Most
 * tests walk a table with EXPECT checks, so one bad row is reported with its input and the rest
 * still run. The translator is called through static functions, which makes its table rows
 * independent of each other. The click counter keeps state between presses, so its table is one
 * sequence whose order matters.
 */
#include <gtest/gtest.h>

#include "pal/gtk/ClickCounter.h"
#include "pal/gtk/EventTranslator.h"

namespace pal::gtk {
namespace {

TEST(EventTranslator, KeyCodesOfThePlatformLayout) {
  struct Case {
    guint keyval;
    // Empty means the key has no code. Zero can't say that, as it is the code expected for the A
    // key.
    std::optional<std::uint16_t> code;
  };
  // Shifted and unshifted values of one key must share a code: a and A both give 0, 1 and exclam
  // both give 18.
  const Case cases[] = {
      {GDK_KEY_Return, 36},
      {GDK_KEY_KP_Enter, 76},
      {GDK_KEY_a, 0},
      {GDK_KEY_A, 0},
      {GDK_KEY_space, 49},
      {GDK_KEY_Escape, 53},
      {GDK_KEY_Left, 123},
      {GDK_KEY_Right, 124},
      {GDK_KEY_Down, 125},
      {GDK_KEY_Up, 126},
      {GDK_KEY_Tab, 48},
      {GDK_KEY_BackSpace, 51},
      {GDK_KEY_Delete, 117},
      {GDK_KEY_F1, 122},
      {GDK_KEY_F12, 111},
      {GDK_KEY_1, 18},
      {GDK_KEY_exclam, 18},
      {GDK_KEY_plus, 24},
      {GDK_KEY_comma, 43},
      {GDK_KEY_period, 47},
      {GDK_KEY_eacute, std::nullopt},
      {GDK_KEY_VoidSymbol, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EventTranslator::keyCode(c.keyval), c.code) << gdk_keyval_name(c.keyval);
  }
}

TEST(EventTranslator, CharactersOfTextFunctionAndModifierKeys) {
  struct Case {
    guint keyval;
    const char* characters;
  };
  // Text is compared as UTF-8 bytes. Arrow keys yield private-use characters, while a bare
  // modifier key yields an empty string.
  const Case cases[] = {
      {GDK_KEY_a, "a"},
      {GDK_KEY_A, "A"},
      {GDK_KEY_Return, "\r"},
      {GDK_KEY_BackSpace, "\x7f"},
      {GDK_KEY_Up, "\xef\x9c\x80"},     // U+F700
      {GDK_KEY_Right, "\xef\x9c\x83"},  // U+F703
      {GDK_KEY_eacute, "\xc3\xa9"},
      {GDK_KEY_Shift_L, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EventTranslator::characters(c.keyval), c.characters) << gdk_keyval_name(c.keyval);
  }
}

TEST(EventTranslator, ModifierBits) {
  struct Case {
    GdkModifierType state;
    unsigned flags;
  };
  // Super and Meta both map to the command flag. The last row adds a mouse button bit, which must
  // not leak into the result.
  const Case cases[] = {
      {static_cast<GdkModifierType>(0), 0},
      {GDK_SHIFT_MASK, EventModifierFlagShift},
      {GDK_CONTROL_MASK, EventModifierFlagControl},
      {GDK_ALT_MASK, EventModifierFlagOption},
      {GDK_SUPER_MASK, EventModifierFlagCommand},
      {GDK_META_MASK, EventModifierFlagCommand},
      {GDK_LOCK_MASK, EventModifierFlagCapsLock},
      {static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_BUTTON1_MASK),
       EventModifierFlagShift | EventModifierFlagControl},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EventTranslator::modifierFlags(c.state), c.flags) << c.state;
  }
}

TEST(EventTranslator, KeyEventCarriesCodeTextAndFunctionFlag) {
  auto shiftedA = EventTranslator::keyEvent(EventType::KeyDown, GDK_KEY_A, GDK_SHIFT_MASK, 2.5, false);
  EXPECT_EQ(shiftedA.type(), EventType::KeyDown);
  EXPECT_EQ(shiftedA.keyCode(), 0);
  EXPECT_EQ(shiftedA.characters(), "A");
  // Shift stays in the text, "A", but is taken out of the text without modifiers, "a".
  EXPECT_EQ(shiftedA.charactersIgnoringModifiers(), "a");
  EXPECT_EQ(shiftedA.modifierFlags(), EventModifierFlagShift);
  EXPECT_DOUBLE_EQ(shiftedA.timestamp(), 2.5);

  auto up =
      EventTranslator::keyEvent(EventType::KeyUp, GDK_KEY_Up, static_cast<GdkModifierType>(0), 0, false);
  EXPECT_EQ(up.keyCode(), 126);
  // The state passed in was 0, so this flag has to come from the key itself. Return, below, must
  // not get it.
  EXPECT_TRUE(up.modifierFlags() & EventModifierFlagFunction);
  auto enter =
      EventTranslator::keyEvent(EventType::KeyDown, GDK_KEY_Return, static_cast<GdkModifierType>(0), 0, true);
  EXPECT_EQ(enter.keyCode(), 36);
  EXPECT_FALSE(enter.modifierFlags() & EventModifierFlagFunction);
  EXPECT_TRUE(enter.isARepeat());
}

TEST(EventTranslator, PointsFlipToBottomLeftAndScrollsTakeThePlatformSigns) {
  EXPECT_EQ(EventTranslator::basePoint(10, 0, 300), (Point{10, 300}));
  EXPECT_EQ(EventTranslator::basePoint(10, 300, 300), (Point{10, 0}));
  // The y axis is flipped within the height: 300 - 100 = 200, with x untouched.
  EXPECT_EQ(EventTranslator::basePoint(0, 100, 300), (Point{0, 200}));

  struct Case {
    GdkScrollDirection direction;
    double dx, dy;
    bool pixels;
    double x, y;
    bool precise;
  };
  // Smooth deltas change sign on both axes: 2, 3.5 becomes -2, -3.5.
  const Case cases[] = {
      // A wheel's notch is a line, not precise, discrete or smooth; pixel deltas stay as they are, precise.
      {GDK_SCROLL_UP, 0, 0, false, 0, 1, false},         {GDK_SCROLL_DOWN, 0, 0, false, 0, -1, false},
      {GDK_SCROLL_LEFT, 0, 0, false, 1, 0, false},       {GDK_SCROLL_RIGHT, 0, 0, false, -1, 0, false},
      {GDK_SCROLL_SMOOTH, 2, 3.5, true, -2, -3.5, true}, {GDK_SCROLL_SMOOTH, 0, -1, false, 0, 1, false},
  };
  for (const auto& c : cases) {
    auto d = EventTranslator::scrollDeltas(c.direction, c.dx, c.dy, c.pixels);
    EXPECT_DOUBLE_EQ(d.x, c.x) << c.direction;
    EXPECT_DOUBLE_EQ(d.y, c.y) << c.direction;
    EXPECT_EQ(d.precise, c.precise) << c.direction;
  }
}

TEST(ClickCounter, CountsQuickNearPressesOfOneButton) {
  struct Press {
    int button;
    Point at;
    double time;
    int expected;
  };
  // The limits are 0.4 and 5. The third press comes 0.5 after the first but 0.3 after the second,
  // so it counts 3; the fourth comes 0.5 after the third and starts again. The move from x 12 to
  // 30 is 18, beyond the distance.
  const Press presses[] = {
      {1, {10, 10}, 0.00, 1},  // first press
      {1, {12, 9}, 0.20, 2},   // near and quick
      {1, {12, 9}, 0.50, 3},   // counted from the previous press, not the first
      {1, {12, 9}, 1.00, 1},   // too slow
      {1, {30, 9}, 1.10, 1},   // too far
      {3, {30, 9}, 1.20, 1},   // other button
      {1, {30, 9}, 1.30, 1},   // back to the first button starts again
      {1, {30, 9}, 1.30, 2},   // same instant still counts
      {1, {30, 9}, 1.20, 1},   // a clock that went back starts again
  };
  ClickCounter counter(0.4, 5);
  for (const auto& p : presses) {
    EXPECT_EQ(counter.press(p.button, p.at, p.time), p.expected) << "press at " << p.time;
  }
  counter.reset();
  // The last press was 0.05 earlier with the same button and place, so without the reset this
  // would count 2.
  EXPECT_EQ(counter.press(1, {30, 9}, 1.25), 1);
}

}  // namespace
}  // namespace pal::gtk
