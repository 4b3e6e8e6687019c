#pragma once
// pal::gtk::AlertDialog: an alert of the desktop host, shown as a modal message dialog over a window (a
// sheet in spirit: it answers later, the caller does not wait). Buttons answer 1000 for the first, 1001 for
// the next and so on; Return chooses the first, and a dialog closed without a button (Escape, the
// window's close) answers 0. The dialog owns itself and is destroyed once it has answered. Main thread
// only.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace pal::gtk {

class AlertDialog {
 public:
  static constexpr long kFirstButtonResponse = 1000;
  static constexpr long kDismissedResponse = 0;

  enum class Style { Warning, Informational, Critical };
  struct Content {
    Style style = Style::Warning;
    std::string message;
    std::string information;           // the smaller text under the message; may be empty
    std::vector<std::string> buttons;  // at least one ("OK" when empty)
  };
  using Completion = std::function<void(long response)>;

  // Shows the dialog over the parent (null: a dialog of its own) and returns at once; the completion runs
  // once, on the main loop, with the answer.
  static GtkWindow* begin(GtkWindow* parent, const Content& content, Completion completion);

  // Margins and a width for a GTK message dialog's text and for the row of buttons holding `button`, so
  // it reads as a dialog where the theme leaves it unpadded; every alert of the host gets them.
  static void giveRoom(GtkWidget* messageDialog, GtkWidget* button);

  // The dialogs shown now, oldest first (for the host's tests and diagnostics).
  static std::vector<GtkWindow*> shown();
  // Answers a shown dialog as if its button (or a dismissal) had been chosen.
  static void respond(GtkWindow* dialog, long response);
};

}  // namespace pal::gtk
