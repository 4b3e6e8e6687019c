#pragma once
// pal::gtk::EventTranslator: the pure mapping from GDK's input vocabulary to pal::Event's: key values to
// the platform key codes the player expects (Return is 36), key characters (function keys as the
// platform's private-use characters), modifier bits, top-left widget points to bottom-left base points
// and scroll deltas to the platform's signs.

#include <gdk/gdk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "pal/ui/Event.h"

namespace pal::gtk {

class EventTranslator {
 public:
  // The platform key code of a GDK key value (letters in either case give one code); no value for keys
  // the platform has no code for.
  static std::optional<std::uint16_t> keyCode(guint keyval);
  // The text a key types: its character, the platform's private-use character for arrows, function and
  // editing keys, or "" for a key that types nothing (a bare modifier).
  static std::string characters(guint keyval);
  static unsigned modifierFlags(GdkModifierType state);
  // A key press or release. charactersIgnoringModifiers is the text of the key without Shift.
  static Event keyEvent(EventType type,
                        guint keyval,
                        GdkModifierType state,
                        double timestamp,
                        bool isARepeat,
                        Point locationInWindow = {});

  // A point of a widget (origin top-left, y down) in the base coordinates of a content area that high.
  static Point basePoint(double x, double y, double contentHeight) { return {x, contentHeight - y}; }
  // GDK scrolls down with positive y; the platform reports scrolling up (content moving down) positive.
  struct ScrollDeltas {
    double x = 0;
    double y = 0;
    bool precise = false;
  };
  static ScrollDeltas scrollDeltas(GdkScrollDirection direction, double dx, double dy, bool pixelUnit);
};

}  // namespace pal::gtk
