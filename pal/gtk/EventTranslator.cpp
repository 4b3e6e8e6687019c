/*
 * Turns GDK key values, modifier bits and scroll steps into the values a pal Event carries, from
 * fixed tables and with no state kept between calls. keyEvent joins the key side: it takes the
 * held modifiers from modifierFlags, adds flags that depend on the key itself, then fills in the
 * text from characters and the code from keyCode. Scrolling takes its own path and gives bare
 * deltas, not an event.
 */
#include "pal/gtk/EventTranslator.h"

#include <array>
#include <utility>

namespace pal::gtk {

namespace {

// Key codes of the platform's keyboard layout (they name physical keys of a US layout).
constexpr std::array<std::pair<guint, std::uint16_t>, 84> kKeyCodes{{
    {GDK_KEY_a, 0},          {GDK_KEY_s, 1},          {GDK_KEY_d, 2},
    {GDK_KEY_f, 3},          {GDK_KEY_h, 4},          {GDK_KEY_g, 5},
    {GDK_KEY_z, 6},          {GDK_KEY_x, 7},          {GDK_KEY_c, 8},
    {GDK_KEY_v, 9},          {GDK_KEY_b, 11},         {GDK_KEY_q, 12},
    {GDK_KEY_w, 13},         {GDK_KEY_e, 14},         {GDK_KEY_r, 15},
    {GDK_KEY_y, 16},         {GDK_KEY_t, 17},         {GDK_KEY_1, 18},
    {GDK_KEY_2, 19},         {GDK_KEY_3, 20},         {GDK_KEY_4, 21},
    {GDK_KEY_6, 22},         {GDK_KEY_5, 23},         {GDK_KEY_equal, 24},
    {GDK_KEY_9, 25},         {GDK_KEY_7, 26},         {GDK_KEY_minus, 27},
    {GDK_KEY_8, 28},         {GDK_KEY_0, 29},         {GDK_KEY_bracketright, 30},
    {GDK_KEY_o, 31},         {GDK_KEY_u, 32},         {GDK_KEY_bracketleft, 33},
    {GDK_KEY_i, 34},         {GDK_KEY_p, 35},         {GDK_KEY_Return, 36},
    {GDK_KEY_l, 37},         {GDK_KEY_j, 38},         {GDK_KEY_apostrophe, 39},
    {GDK_KEY_k, 40},         {GDK_KEY_semicolon, 41}, {GDK_KEY_backslash, 42},
    {GDK_KEY_comma, 43},     {GDK_KEY_slash, 44},     {GDK_KEY_n, 45},
    {GDK_KEY_m, 46},         {GDK_KEY_period, 47},    {GDK_KEY_Tab, 48},
    {GDK_KEY_space, 49},     {GDK_KEY_grave, 50},     {GDK_KEY_BackSpace, 51},
    {GDK_KEY_Escape, 53},    {GDK_KEY_Super_R, 54},   {GDK_KEY_Super_L, 55},
    {GDK_KEY_Shift_L, 56},   {GDK_KEY_Caps_Lock, 57}, {GDK_KEY_Alt_L, 58},
    {GDK_KEY_Control_L, 59}, {GDK_KEY_Shift_R, 60},   {GDK_KEY_Alt_R, 61},
    {GDK_KEY_Control_R, 62}, {GDK_KEY_KP_Enter, 76},  {GDK_KEY_F5, 96},
    {GDK_KEY_F6, 97},        {GDK_KEY_F7, 98},        {GDK_KEY_F3, 99},
    {GDK_KEY_F8, 100},       {GDK_KEY_F9, 101},       {GDK_KEY_F11, 103},
    {GDK_KEY_F10, 109},      {GDK_KEY_F12, 111},      {GDK_KEY_Home, 115},
    {GDK_KEY_Page_Up, 116},  {GDK_KEY_Delete, 117},   {GDK_KEY_F4, 118},
    {GDK_KEY_End, 119},      {GDK_KEY_F2, 120},       {GDK_KEY_Page_Down, 121},
    {GDK_KEY_F1, 122},       {GDK_KEY_Left, 123},     {GDK_KEY_Right, 124},
    {GDK_KEY_Down, 125},     {GDK_KEY_Up, 126},       {GDK_KEY_ISO_Left_Tab, 48},
}};

// The platform's private-use characters of keys that type no text.
constexpr std::array<std::pair<guint, char32_t>, 24> kFunctionCharacters{{
    {GDK_KEY_Up, 0xF700},        {GDK_KEY_Down, 0xF701},  {GDK_KEY_Left, 0xF702},   {GDK_KEY_Right, 0xF703},
    {GDK_KEY_F1, 0xF704},        {GDK_KEY_F2, 0xF705},    {GDK_KEY_F3, 0xF706},     {GDK_KEY_F4, 0xF707},
    {GDK_KEY_F5, 0xF708},        {GDK_KEY_F6, 0xF709},    {GDK_KEY_F7, 0xF70A},     {GDK_KEY_F8, 0xF70B},
    {GDK_KEY_F9, 0xF70C},        {GDK_KEY_F10, 0xF70D},   {GDK_KEY_F11, 0xF70E},    {GDK_KEY_F12, 0xF70F},
    {GDK_KEY_Delete, 0xF728},    {GDK_KEY_Home, 0xF729},  {GDK_KEY_End, 0xF72B},    {GDK_KEY_Page_Up, 0xF72C},
    {GDK_KEY_Page_Down, 0xF72D}, {GDK_KEY_Return, U'\r'}, {GDK_KEY_KP_Enter, 0x03}, {GDK_KEY_BackSpace, 0x7F},
}};

// g_unichar_to_utf8 writes no terminating zero, so the string is cut to the length it returns.
// 0xF700 (Up) becomes the three bytes EF 9C 80.
std::string utf8(char32_t c) {
  char buffer[8] = {};
  int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

// Lower-casing first makes GDK_KEY_A and GDK_KEY_a both give 0. That 0 is a real code, so callers
// must test for a missing value and not for zero.
std::optional<std::uint16_t> EventTranslator::keyCode(guint keyval) {
  const guint lower = gdk_keyval_to_lower(keyval);
  for (const auto& [key, code] : kKeyCodes) {
    if (key == lower || key == keyval) {
      return code;
    }
  }
  // Shifted symbols ("!" on the "1" key and so on) are not in the table; the US layout's pairs are.
  static constexpr std::pair<guint, guint> kShifted[] = {
      {GDK_KEY_exclam, GDK_KEY_1},
      {GDK_KEY_at, GDK_KEY_2},
      {GDK_KEY_numbersign, GDK_KEY_3},
      {GDK_KEY_dollar, GDK_KEY_4},
      {GDK_KEY_percent, GDK_KEY_5},
      {GDK_KEY_asciicircum, GDK_KEY_6},
      {GDK_KEY_ampersand, GDK_KEY_7},
      {GDK_KEY_asterisk, GDK_KEY_8},
      {GDK_KEY_parenleft, GDK_KEY_9},
      {GDK_KEY_parenright, GDK_KEY_0},
      {GDK_KEY_underscore, GDK_KEY_minus},
      {GDK_KEY_plus, GDK_KEY_equal},
      {GDK_KEY_braceleft, GDK_KEY_bracketleft},
      {GDK_KEY_braceright, GDK_KEY_bracketright},
      {GDK_KEY_bar, GDK_KEY_backslash},
      {GDK_KEY_colon, GDK_KEY_semicolon},
      {GDK_KEY_quotedbl, GDK_KEY_apostrophe},
      {GDK_KEY_less, GDK_KEY_comma},
      {GDK_KEY_greater, GDK_KEY_period},
      {GDK_KEY_question, GDK_KEY_slash},
      {GDK_KEY_asciitilde, GDK_KEY_grave},
  };
  for (const auto& [shifted, base] : kShifted) {
    if (shifted == keyval) {
      // This goes one level deep, because each base key is itself in kKeyCodes: GDK_KEY_exclam
      // leads to GDK_KEY_1 and so to 18. Keep that true when adding a pair.
      return keyCode(base);
    }
  }
  return std::nullopt;
}

std::string EventTranslator::characters(guint keyval) {
  // The table is asked before GDK, so its entries win: Return gives a carriage return and
  // BackSpace gives 0x7F.
  for (const auto& [key, character] : kFunctionCharacters) {
    if (key == keyval) {
      return utf8(character);
    }
  }
  const gunichar unicode = gdk_keyval_to_unicode(keyval);
  // GDK answers 0 for a key without a character; encoding that would give a string holding one NUL
  // byte, not an empty one.
  return unicode == 0 ? std::string() : utf8(unicode);
}

unsigned EventTranslator::modifierFlags(GdkModifierType state) {
  unsigned flags = 0;
  if (state & GDK_SHIFT_MASK)
    flags |= EventModifierFlagShift;
  if (state & GDK_LOCK_MASK)
    flags |= EventModifierFlagCapsLock;
  if (state & GDK_CONTROL_MASK)
    flags |= EventModifierFlagControl;
  if (state & GDK_ALT_MASK)
    flags |= EventModifierFlagOption;
  // Super and Meta share one flag, so holding both is the same as holding either.
  if (state & (GDK_SUPER_MASK | GDK_META_MASK))
    flags |= EventModifierFlagCommand;
  return flags;
}

Event EventTranslator::keyEvent(EventType type,
                                guint keyval,
                                GdkModifierType state,
                                double timestamp,
                                bool isARepeat,
                                Point locationInWindow) {
  unsigned flags = modifierFlags(state);
  // These values are the keypad's own and include KP_Enter; the digits and Return of the main
  // keyboard lie outside the range and stay unflagged.
  if (keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9) {
    flags |= EventModifierFlagNumericPad;
  }
  for (const auto& [key, character] : kFunctionCharacters) {
    // Return, keypad Enter and BackSpace are in the table too, with ordinary control codes. The
    // bound keeps the Function flag off them, while Up (0xF700) and Delete (0xF728) get it.
    if (key == keyval && character >= 0xF700) {
      flags |= EventModifierFlagFunction;
    }
  }
  // A capital A carries "A" and, from the lower-cased key value, "a". A key without a code, such
  // as GDK_KEY_KP_1, goes out as 0xFFFF, since 0 would read as the A key.
  return Event::keyEvent(type, locationInWindow, flags, timestamp, characters(keyval),
                         characters(gdk_keyval_to_lower(keyval)), isARepeat,
                         keyCode(keyval).value_or(0xFFFF));
}

EventTranslator::ScrollDeltas EventTranslator::scrollDeltas(GdkScrollDirection direction,
                                                            double dx,
                                                            double dy,
                                                            bool pixelUnit) {
  // A wheel scrolls by notches, which go out as lines (1 a notch, fractions from a high-resolution
  // wheel), not precise; a touchpad's pixels go out as precise points.
  switch (direction) {
    // The four fixed directions ignore dx, dy and pixelUnit: each event counts as one whole line.
    case GDK_SCROLL_UP:
      return {0, 1, false};
    case GDK_SCROLL_DOWN:
      return {0, -1, false};
    case GDK_SCROLL_LEFT:
      return {1, 0, false};
    case GDK_SCROLL_RIGHT:
      return {-1, 0, false};
    case GDK_SCROLL_SMOOTH:
    default:
      // Negating both deltas gives them the signs of the fixed steps above. A wheel's dy of -0.25
      // becomes y 0.25, not precise; a touchpad's dy of 12 pixels becomes -12, precise.
      return {-dx, -dy, pixelUnit};
  }
}

}  // namespace pal::gtk
