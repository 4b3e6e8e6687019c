/*
 * Shows message dialogs without blocking and hands each caller's completion a single answer. begin
 * attaches a Pending record to the dialog, lists the dialog as shown and presents it; the answer
 * arrives later through the response signal, or through destroy if the dialog goes away first.
 * Both handlers check and set the record's answered flag, which keeps the completion from running
 * twice. The list of shown dialogs is shared state without a lock, and respond consults it before
 * using a pointer.
 */
#include "pal/gtk/AlertDialog.h"

#include <algorithm>
#include <memory>

namespace pal::gtk {
namespace {

// What a shown dialog carries until it answers.
struct Pending {
  AlertDialog::Completion completion;
  // Upper bound for a GTK response to count as a button.
  std::size_t buttonCount = 0;
  bool answered = false;
};

// The pointers hold no reference. Both signal handlers take a dialog out of the list, so none
// stays in it after its destruction.
std::vector<GtkWindow*>& shownDialogs() {
  static std::vector<GtkWindow*> dialogs;
  return dialogs;
}

constexpr char kPendingKey[] = "pal-alert-pending";

GtkMessageType messageType(AlertDialog::Style style) {
  switch (style) {
    case AlertDialog::Style::Informational:
      return GTK_MESSAGE_INFO;
    case AlertDialog::Style::Critical:
      return GTK_MESSAGE_ERROR;
    case AlertDialog::Style::Warning:
    default:
      return GTK_MESSAGE_WARNING;
  }
}

void responded(GtkDialog* dialog, int gtkResponse, gpointer) {
  auto* pending = static_cast<Pending*>(g_object_get_data(G_OBJECT(dialog), kPendingKey));
  if (!pending || pending->answered) {
    return;
  }
  // Set before the window is destroyed below, because that runs destroyed() for the same dialog,
  // which would otherwise answer a second time as dismissed.
  pending->answered = true;
  // Buttons are added with their index as the GTK response; anything else (GTK's negative codes for a
  // close or Escape) is a dismissal.
  const long response = gtkResponse >= 0 && static_cast<std::size_t>(gtkResponse) < pending->buttonCount
                            ? AlertDialog::kFirstButtonResponse + gtkResponse
                            : AlertDialog::kDismissedResponse;
  // Moved to a local because destroying the dialog can free the record. The completion then runs
  // last, when the dialog is gone and unlisted, so it may show another one.
  AlertDialog::Completion completion = std::move(pending->completion);
  auto& dialogs = shownDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), GTK_WINDOW(dialog)), dialogs.end());
  gtk_window_destroy(GTK_WINDOW(dialog));
  if (completion) {
    completion(response);
  }
}

// A dialog destroyed before it answered (its application ending) answers as dismissed, so the caller's
// completion still runs once.
void destroyed(GtkWidget* dialog, gpointer) {
  // Finds nothing to erase when responded() has already unlisted the dialog.
  auto& dialogs = shownDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), GTK_WINDOW(dialog)), dialogs.end());
  auto* pending = static_cast<Pending*>(g_object_get_data(G_OBJECT(dialog), kPendingKey));
  if (!pending || pending->answered) {
    return;
  }
  pending->answered = true;
  AlertDialog::Completion completion = std::move(pending->completion);
  if (completion) {
    completion(AlertDialog::kDismissedResponse);
  }
}

constexpr int kMargin = 20;
constexpr int kButtonMargin = 16;
constexpr int kMessageWidth = 360;
constexpr int kMessageChars = 50;

}  // namespace

// Needs the labels and buttons to be in place already: it walks the existing children and finds
// the row through a button. Without a button only the text is given room.
void AlertDialog::giveRoom(GtkWidget* dialog, GtkWidget* button) {
  // GTK's message dialog leaves its text and buttons against the window's edges where the theme does not
  // pad it (a frame drawn by the window manager): a cramped 343 x 60 window.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  gtk_widget_set_margin_start(area, kMargin + 4);
  gtk_widget_set_margin_end(area, kMargin + 4);
  gtk_widget_set_margin_top(area, kMargin);
  gtk_widget_set_margin_bottom(area, kButtonMargin);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  // A minimum width, with the height left to the content. The side margins come on top: 360 + 2 *
  // 24 = 408.
  gtk_widget_set_size_request(area, kMessageWidth, -1);
  for (GtkWidget* child = gtk_widget_get_first_child(area); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_LABEL(child)) {
      // Without wrapping, a long message would stretch the dialog to the length of its line.
      gtk_label_set_wrap(GTK_LABEL(child), TRUE);
      gtk_label_set_max_width_chars(GTK_LABEL(child), kMessageChars);
    }
  }
  // The row of buttons is the parent of any of them.
  GtkWidget* row = button ? gtk_widget_get_parent(button) : nullptr;
  if (row && GTK_IS_BOX(row)) {
    gtk_widget_set_margin_start(row, kButtonMargin);
    gtk_widget_set_margin_end(row, kButtonMargin);
    gtk_widget_set_margin_bottom(row, kButtonMargin);
    gtk_box_set_spacing(GTK_BOX(row), 8);
  }
}

GtkWindow* AlertDialog::begin(GtkWindow* parent, const Content& content, Completion completion) {
  // The text goes through "%s" so that a percent sign in a message is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, messageType(content.style),
                                             GTK_BUTTONS_NONE, "%s", content.message.c_str());
  if (!content.information.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", content.information.c_str());
  }
  std::vector<std::string> buttons = content.buttons;
  if (buttons.empty()) {
    buttons.emplace_back("OK");
  }
  GtkWidget* firstButton = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The index is the GTK response, so three buttons give 0, 1 and 2, reported to the caller as
    // 1000, 1001 and 1002.
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), static_cast<int>(i));
    firstButton = firstButton ? firstButton : button;
  }
  giveRoom(dialog, firstButton);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  // Counts the local list, not content.buttons: with the substituted "OK" it is 1, so response 0
  // still counts as a button.
  auto* pending = new Pending{std::move(completion), buttons.size(), false};
  // The dialog owns the record from here and deletes it along with its other data.
  g_object_set_data_full(G_OBJECT(dialog), kPendingKey, pending,
                         [](gpointer data) { delete static_cast<Pending*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(&responded), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(&destroyed), nullptr);
  shownDialogs().push_back(GTK_WINDOW(dialog));
  gtk_window_present(GTK_WINDOW(dialog));
  return GTK_WINDOW(dialog);
}

// Returns a copy, so a caller can answer dialogs while going through it.
std::vector<GtkWindow*> AlertDialog::shown() {
  return shownDialogs();
}

void AlertDialog::respond(GtkWindow* dialog, long response) {
  const auto& dialogs = shownDialogs();
  // The pointer is only compared, not followed, so one kept from a dialog that has already
  // answered is ignored.
  if (std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end()) {
    return;
  }
  const long index = response - kFirstButtonResponse;
  // 1001 becomes index 1, while 0 becomes -1000 and is sent as a close. An index past the last
  // button is passed on and turned into a dismissal by responded().
  gtk_dialog_response(GTK_DIALOG(dialog), index >= 0 ? static_cast<int>(index) : GTK_RESPONSE_DELETE_EVENT);
}

}  // namespace pal::gtk
