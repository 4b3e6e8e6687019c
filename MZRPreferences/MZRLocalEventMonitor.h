#pragma once
// MZRLocalEventMonitor: the process-wide list of local event monitors. A monitor sees every event of the
// types in its mask before the application handles it and answers the event to pass on (or none to swallow
// it). They are the application's monitors (pal::Application), which every event the desktop host delivers
// passes; dispatch() runs them alone. Main thread only.
//
// On Linux the Control key plays the part of the Command key: kMZRCommandModifierFlag is the modifier bit
// that shortcuts such as Command-comma test.

#include <cstdint>
#include <functional>
#include <optional>

#include "pal/ui/Event.h"

inline constexpr unsigned kMZRCommandModifierFlag = pal::EventModifierFlagControl;

// Mask bits are 1 << event type; key-down is 1024.
inline constexpr std::uint64_t kMZREventMaskKeyDown = 1ull << static_cast<unsigned>(pal::EventType::KeyDown);

class MZRLocalEventMonitor {
 public:
  using Handler = std::function<std::optional<pal::Event>(const pal::Event& event)>;
  using Token = std::uint64_t;

  // Installs a monitor and answers its token (never 0).
  static Token addLocalMonitorForEvents(std::uint64_t mask, Handler handler);
  // Removes the monitor; unknown tokens are ignored.
  static void removeMonitor(Token token);
  // Runs the event through every monitor whose mask has its type, in the order installed; answers what
  // reaches the application (none when a monitor swallowed it).
  static std::optional<pal::Event> dispatch(const pal::Event& event);
  static std::size_t monitorCount();
};
