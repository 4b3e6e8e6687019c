/*
 * Builds dragging items and refuses a null writer, so a session can dereference each made item's
 * writer unchecked.
 */
#include "pal/ui/DraggingItem.h"

#include "pal/foundation/Exception.h"

namespace pal {

Ref<DraggingItem> DraggingItem::make(Ref<PasteboardWriting> writer) {
  if (!writer) {
    throw InvalidArgumentException("pal::DraggingItem: a dragging item needs a pasteboard writer");
  }
  return std::make_shared<DraggingItem>(PrivateTag{}, std::move(writer));
}

}  // namespace pal
