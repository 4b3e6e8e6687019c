/*
 * Passes each event to a copy of the callable made under the lock, so the callable runs unlocked
 * and may call setHandler.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPCoreEventHandler.h"

#include <utility>

namespace MZPlayer {

void ZNPCoreEventHandler::HandleEvent(ICoreEvent* event) {
  Handler handler;
  {
    std::lock_guard lock(handlerMutex_);
    handler = handler_;
  }
  if (handler) {
    handler(event);
  }
}

void ZNPCoreEventHandler::setHandler(Handler handler) {
  // Declared outside the locked block, so the old callable is destroyed after the lock is
  // released.
  Handler old;
  {
    std::lock_guard lock(handlerMutex_);
    old = std::exchange(handler_, std::move(handler));
  }
}

}  // namespace MZPlayer
