#include "pal/ui/Cursor.h"

namespace pal {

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
