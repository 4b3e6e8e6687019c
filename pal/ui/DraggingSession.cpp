/*
 * Starts drags, answers for their source and reports their end. begin() checks the source and
 * items, builds the session, whose constructor fills the drag pasteboard, records it as the last
 * one, tells the source and then calls the starter if one is set. The source is held weakly, so
 * each later call locks it again and copes with it being gone.
 */
#include "pal/ui/DraggingSession.h"

#include "pal/foundation/Exception.h"

namespace pal {

namespace {

// last is a strong reference, so a finished session and its items stay alive until the next
// begin() replaces it.
struct SessionRegistry {
  DraggingSession::Starter starter;
  Ref<DraggingSession> last;
  int nextSequence = 1;
};

SessionRegistry& sessions() {
  static SessionRegistry instance;  // main thread only
  return instance;
}

}  // namespace

DraggingSession::DraggingSession(PrivateTag,
                                 std::vector<Ref<DraggingItem>> items,
                                 const Event& event,
                                 Weak<Object> source,
                                 int sequence)
    : items_(std::move(items)),
      pasteboard_(Pasteboard::make("drag")),
      event_(event),
      source_(std::move(source)),
      sequence_(sequence) {
  std::vector<const PasteboardWriting*> writers;
  writers.reserve(items_.size());
  // The raw pointers are only borrowed; items_ keeps the writers alive during the write.
  for (const auto& item : items_) {
    writers.push_back(item->item().get());
  }
  pasteboard_->writeObjects(writers);
}

Ref<DraggingSession> DraggingSession::begin(std::vector<Ref<DraggingItem>> items,
                                            const Event& event,
                                            const Ref<Object>& source) {
  // A null source fails this cast too, and the check runs before the one for an empty list.
  if (dynamic_cast<DraggingSource*>(source.get()) == nullptr) {
    throw InvalidArgumentException("pal::DraggingSession: the source of a drag must be a dragging source");
  }
  if (items.empty()) {
    return nullptr;
  }
  auto& reg = sessions();
  auto session =
      std::make_shared<DraggingSession>(PrivateTag{}, std::move(items), event, source, reg.nextSequence++);
  // Recorded before the callbacks, so lastSession() already returns this session inside them.
  reg.last = session;
  session->draggingSource()->draggingSessionWillBeginAtPoint(*session, event.locationInWindow());
  if (reg.starter) {
    reg.starter(session);
  }
  return session;
}

// The strong reference ends on return, so the caller must keep the source alive while using the
// pointer.
DraggingSource* DraggingSession::draggingSource() const {
  auto source = source_.lock();
  return dynamic_cast<DraggingSource*>(source.get());
}

unsigned DraggingSession::sourceOperationMask(DraggingContext context) {
  auto source = source_.lock();  // keeps the source alive while it answers
  auto* dragging = dynamic_cast<DraggingSource*>(source.get());
  return dragging ? dragging->sourceOperationMaskForDraggingContext(*this, context) : DragOperationNone;
}

void DraggingSession::end(Point point, unsigned operation) {
  if (ended_) {
    return;
  }
  // Set before the source is told, so an end() call made from its callback returns at once.
  ended_ = true;
  auto source = source_.lock();
  if (auto* dragging = dynamic_cast<DraggingSource*>(source.get())) {
    dragging->draggingSessionEndedAtPoint(*this, point, operation);
  }
}

Ref<DraggingSession> DraggingSession::lastSession() {
  return sessions().last;
}

void DraggingSession::setSessionStarter(Starter starter) {
  sessions().starter = std::move(starter);
}

}  // namespace pal
