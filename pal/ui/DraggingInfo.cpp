/*
 * Creates the drag description given to drop destinations, either from a bare pasteboard and mask
 * or from a running session.
 */
#include "pal/ui/DraggingInfo.h"

#include "pal/ui/DraggingSession.h"

namespace pal {

Ref<DraggingInfo> DraggingInfo::make(Ref<Pasteboard> pasteboard, unsigned sourceOperationMask) {
  if (!pasteboard) {
    pasteboard = Pasteboard::make("drag");
  }
  // The empty source makes draggingSource return nullptr, as for a drag from outside.
  return std::make_shared<DraggingInfo>(PrivateTag{}, std::move(pasteboard), sourceOperationMask,
                                        Weak<Object>(), 0);
}

Ref<DraggingInfo> DraggingInfo::makeForSession(DraggingSession& session) {
  // The mask is read once here, so the info keeps this value afterwards.
  const unsigned mask = session.sourceOperationMask(DraggingContext::WithinApplication);
  return std::make_shared<DraggingInfo>(PrivateTag{}, session.draggingPasteboard(), mask, session.source(),
                                        session.draggingSequenceNumber());
}

}  // namespace pal
