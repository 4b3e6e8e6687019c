/*
 * Stores two facts on the window itself as associated objects, so no table of windows is needed
 * here. The minimum size is kept as an array of width and height, the event type as an integer
 * that sendEvent sets for the length of a delivery.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPWindowAdditions.h"

#include "pal/runtime/AssociatedObjects.h"

namespace {

constexpr char kMinSizeKey[] = "KVPWindowAdditions.minSize";
constexpr char kCurrentEventKey[] = "KVPWindowAdditions.currentEventType";

}  // namespace

namespace KVPWindowAdditions {

pal::Size minSize(const pal::Window& window) {
  const pal::Value value = pal::runtime::associatedObject(window, kMinSizeKey);
  const pal::Array* pair = value.asArray();
  if (!pair || pair->size() != 2) {
    return {};
  }
  return {(*pair)[0].asDouble().value_or(0), (*pair)[1].asDouble().value_or(0)};
}

void setMinSize(pal::Window& window, pal::Size size) {
  pal::runtime::setAssociatedObject(window, kMinSizeKey, pal::Array{size.width, size.height});
}

void sendEvent(pal::Window& window, const pal::Event& event) {
  // If a key event is sent while a mouse event is being delivered, the inner call puts the mouse
  // type back and the outer one puts back null, which currentEventType reads as none. This value
  // must be declared before restore, whose destructor still reads it.
  const pal::Value previous = pal::runtime::associatedObject(window, kCurrentEventKey);
  pal::runtime::setAssociatedObject(window, kCurrentEventKey, static_cast<int>(event.type()));
  // Put back what was current before, also when the delivery throws (deliveries may nest).
  struct Restore {
    pal::Window& window;
    const pal::Value& previous;
    ~Restore() { pal::runtime::setAssociatedObject(window, kCurrentEventKey, previous); }
  } restore{window, previous};
  window.sendEvent(event);
}

std::optional<pal::EventType> currentEventType(const pal::Window& window) {
  const pal::Value value = pal::runtime::associatedObject(window, kCurrentEventKey);
  if (value.isNull()) {
    return std::nullopt;
  }
  return static_cast<pal::EventType>(value.asInteger().value_or(0));
}

}  // namespace KVPWindowAdditions
