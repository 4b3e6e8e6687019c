/*
 * Builds tracking areas through make, which checks the option bits before the object exists; the
 * constructor only stores what it is given.
 */
#include "pal/ui/TrackingArea.h"

#include <bit>

#include "pal/foundation/Exception.h"
#include "pal/ui/Responder.h"

namespace pal {

TrackingArea::TrackingArea(PrivateTag,
                           Rect rect,
                           unsigned options,
                           Weak<Responder> owner,
                           std::optional<Value> userInfo)
    : rect_(rect), options_(options), owner_(std::move(owner)), userInfo_(std::move(userInfo)) {}

Ref<TrackingArea> TrackingArea::make(Rect rect,
                                     unsigned options,
                                     const Ref<Responder>& owner,
                                     std::optional<Value> userInfo) {
  const unsigned kinds = TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingCursorUpdate;
  const unsigned actives = TrackingActiveWhenFirstResponder | TrackingActiveInKeyWindow |
                           TrackingActiveInActiveApp | TrackingActiveAlways;
  // Kinds may be combined, so this only rejects none at all.
  if ((options & kinds) == 0) {
    throw InvalidArgumentException("TrackingArea: the options name no kind of event to track");
  }
  // One set bit passes; 0x20 | 0x80 counts 2 and throws, as does a count of 0. Bits outside both
  // masks are stored unchecked.
  if (std::popcount(options & actives) != 1) {
    throw InvalidArgumentException("TrackingArea: the options need exactly one of the active-when options");
  }
  return std::make_shared<TrackingArea>(PrivateTag{}, rect, options, owner, std::move(userInfo));
}

}  // namespace pal
