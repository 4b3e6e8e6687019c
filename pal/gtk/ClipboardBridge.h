#pragma once
// pal::gtk::ClipboardBridge: copies a pal::Pasteboard to the desktop clipboard (text, file paths and PNG
// images) and reads the clipboard back into a pasteboard, asynchronously on the main thread.

#include <gdk/gdk.h>

#include <functional>

#include "pal/ui/Pasteboard.h"

namespace pal {
// A PNG image, as bytes, on a pasteboard.
inline constexpr const char* kPasteboardTypePNG = "public.png";
}  // namespace pal

namespace pal::gtk {

class ClipboardBridge {
 public:
  // The display's clipboard (the default display when null).
  explicit ClipboardBridge(GdkDisplay* display = nullptr);

  // Offers the first item's text, file names and PNG image; false when the pasteboard offers none of them.
  bool write(const Pasteboard& pasteboard);
  // Reads file paths (else text) from the clipboard into a new pasteboard and hands it over; the
  // pasteboard is empty when the clipboard holds neither.
  void read(std::function<void(Ref<Pasteboard>)> done);

 private:
  GdkClipboard* clipboard_;
};

}  // namespace pal::gtk
