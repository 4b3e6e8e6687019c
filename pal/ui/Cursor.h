#pragma once
// pal::Cursor: a mouse pointer shape by its desktop cursor name ("default", "pointer", ...), which the
// host turns into the desktop's cursor. Views place cursors over rectangles of themselves.

#include <functional>
#include <string>

#include "pal/foundation/Object.h"

namespace pal {

class Cursor : public Object {
 public:
  explicit Cursor(std::string name) : name_(std::move(name)) {}

  // The shared standard cursors.
  static Ref<Cursor> arrowCursor();         // "default"
  static Ref<Cursor> pointingHandCursor();  // "pointer"
  static Ref<Cursor> IBeamCursor();         // "text"

  // Hides the pointer until the mouse next moves (a window that gets a mouse-moved event shows it again).
  // The state is the program's; a host hears each change through the handler. Main thread only.
  static void setHiddenUntilMouseMoves(bool hidden);
  static bool isHiddenUntilMouseMoves();
  static void setHiddenUntilMouseMovesHandler(std::function<void(bool hidden)> handler);

  const std::string& name() const { return name_; }
  std::string className() const override { return "pal::Cursor"; }

 private:
  std::string name_;
};

}  // namespace pal
