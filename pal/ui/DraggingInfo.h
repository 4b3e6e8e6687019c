#pragma once
// pal::DraggingInfo: what a drop destination learns of a drag over it: where the mouse is (window base
// coordinates), the pasteboard, the source (when the drag began in this application) and the operations
// the source allows. A desktop host fills one per drag; tests make their own.

#include "pal/ui/DragOperation.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Pasteboard.h"

namespace pal {

class DraggingSession;

class DraggingInfo : public Object {
 public:
  static Ref<DraggingInfo> make(Ref<Pasteboard> pasteboard, unsigned sourceOperationMask);
  // For a drag that this application's session started: its pasteboard, source and sequence number, and
  // the source's mask within the application.
  static Ref<DraggingInfo> makeForSession(DraggingSession& session);

  Point draggingLocation() const { return location_; }
  void setDraggingLocation(Point locationInWindow) { location_ = locationInWindow; }
  const Ref<Pasteboard>& draggingPasteboard() const { return pasteboard_; }
  // The object that started the drag, or nullptr for a drag from outside the application.
  Ref<Object> draggingSource() const { return source_.lock(); }
  unsigned draggingSourceOperationMask() const { return mask_; }
  int draggingSequenceNumber() const { return sequence_; }

  std::string className() const override { return "pal::DraggingInfo"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  DraggingInfo(PrivateTag, Ref<Pasteboard> pasteboard, unsigned mask, Weak<Object> source, int sequence)
      : pasteboard_(std::move(pasteboard)), source_(std::move(source)), mask_(mask), sequence_(sequence) {}

 private:
  Point location_;
  Ref<Pasteboard> pasteboard_;
  Weak<Object> source_;
  unsigned mask_ = DragOperationNone;
  int sequence_ = 0;
};

}  // namespace pal
