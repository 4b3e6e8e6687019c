/*
 * Keeps one program-wide hidden flag with a handler that hears its changes, and hands out standard
 * cursors, each created on first request and then shared.
 */
#include "pal/ui/Cursor.h"

namespace pal {

namespace {

bool gHiddenUntilMouseMoves = false;

std::function<void(bool)>& hiddenHandler() {
  static std::function<void(bool)> handler;
  return handler;
}

}  // namespace

void Cursor::setHiddenUntilMouseMoves(bool hidden) {
  if (gHiddenUntilMouseMoves == hidden) {
    return;
  }
  // Stored before the handler runs, so the handler reads the new state and a repeated call with
  // the same value returns early.
  gHiddenUntilMouseMoves = hidden;
  if (hiddenHandler()) {
    hiddenHandler()(hidden);
  }
}

bool Cursor::isHiddenUntilMouseMoves() {
  return gHiddenUntilMouseMoves;
}

void Cursor::setHiddenUntilMouseMovesHandler(std::function<void(bool)> handler) {
  // The new handler is not told the current state, only later changes.
  hiddenHandler() = std::move(handler);
}

Ref<Cursor> Cursor::arrowCursor() {
  static const Ref<Cursor> cursor = std::make_shared<Cursor>("default");
  return cursor;
}

Ref<Cursor> Cursor::pointingHandCursor() {
  static const Ref<Cursor> cursor = std::make_shared<Cursor>("pointer");
  return cursor;
}

Ref<Cursor> Cursor::IBeamCursor() {
  static const Ref<Cursor> cursor = std::make_shared<Cursor>("text");
  return cursor;
}

}  // namespace pal
