#pragma once
// Window facts the playlist screens need and pal::Window does not keep: the smallest content size the user
// may resize the window to, and the type of the event the window is delivering right now.

#include <optional>

#include "pal/ui/Event.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Window.h"

namespace KVPWindowAdditions {

// The window's minimum size; zero when none was set.
pal::Size minSize(const pal::Window& window);
void setMinSize(pal::Window& window, pal::Size size);

// Delivers the event through the window while recording its type as the window's current event, so that
// views asked during the delivery (hit testing among them) can tell what is being delivered.
void sendEvent(pal::Window& window, const pal::Event& event);
// The type of the event sendEvent is delivering to the window, or none outside a delivery.
std::optional<pal::EventType> currentEventType(const pal::Window& window);

}  // namespace KVPWindowAdditions
