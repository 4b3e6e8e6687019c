#pragma once
// pal::Cursor: a mouse pointer shape by its desktop cursor name ("default", "pointer", ...), which the
// host turns into the desktop's cursor. Views place cursors over rectangles of themselves.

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

  const std::string& name() const { return name_; }
  std::string className() const override { return "pal::Cursor"; }

 private:
  std::string name_;
};

}  // namespace pal
