#pragma once
// pal::DraggingSession: a drag in progress, headless: its items, the pasteboard they were written to, the
// press that started it and its source. A desktop host takes new sessions through the starter it
// installs and reports the end; without a host the session stays pending until end() is called.
// Main thread only.

#include <functional>
#include <vector>

#include "pal/ui/DraggingItem.h"
#include "pal/ui/DraggingSource.h"
#include "pal/ui/Event.h"
#include "pal/ui/Pasteboard.h"

namespace pal {

class DraggingSession : public Object {
 public:
  // Writes the items to a fresh drag pasteboard, tells the source the drag will begin at the event's
  // location, and hands the session to the host. source must be a DraggingSource (else
  // InvalidArgumentException); it is held weakly. An empty item list starts nothing (nullptr).
  static Ref<DraggingSession> begin(std::vector<Ref<DraggingItem>> items,
                                    const Event& event,
                                    const Ref<Object>& source);

  const std::vector<Ref<DraggingItem>>& draggingItems() const { return items_; }
  const Ref<Pasteboard>& draggingPasteboard() const { return pasteboard_; }
  const Event& mouseDownEvent() const { return event_; }
  Ref<Object> source() const { return source_.lock(); }
  DraggingSource* draggingSource() const;
  int draggingSequenceNumber() const { return sequence_; }
  // The operations the source allows in the context, or none once the source has gone.
  unsigned sourceOperationMask(DraggingContext context);

  bool isEnded() const { return ended_; }
  // The drag finished at point with operation (DragOperationNone when it was cancelled); the source hears
  // it once.
  void end(Point point, unsigned operation);

  // The last session begun (nullptr when none); for a host that drives one drag at a time, and tests.
  static Ref<DraggingSession> lastSession();
  using Starter = std::function<void(const Ref<DraggingSession>& session)>;
  static void setSessionStarter(Starter starter);

  std::string className() const override { return "pal::DraggingSession"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  DraggingSession(PrivateTag,
                  std::vector<Ref<DraggingItem>> items,
                  const Event& event,
                  Weak<Object> source,
                  int sequence);

 private:
  std::vector<Ref<DraggingItem>> items_;
  Ref<Pasteboard> pasteboard_;
  Event event_;
  Weak<Object> source_;
  int sequence_ = 0;
  bool ended_ = false;
};

}  // namespace pal
