// Alerts of the desktop host as real modal dialogs: the answer of each button, Return for the first, a
// close as a dismissal, and an answer exactly once even when the dialog is destroyed first.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "pal/gtk/AlertDialog.h"
#include "tests/support/GtkDisplayTest.h"

namespace pal::gtk {
namespace {

// Supplies a presented parent window and starts alerts over it, collecting their answers in a
// vector of the test's own.
class AlertDialogTest : public testsupport::GtkDisplayTest {
 protected:
  // Each call replaces the parent, so a test can run one alert after another on a new window. The
  // callback keeps a reference to answers, so the alert must be answered or destroyed while that
  // vector is alive.
  GtkWindow* begin(std::vector<long>& answers) {
    if (parent) {
      gtk_window_destroy(parent);
    }
    parent = GTK_WINDOW(gtk_window_new());
    gtk_window_present(parent);
    return AlertDialog::begin(parent, {AlertDialog::Style::Warning, "Clear the list?", "", {"OK", "Cancel"}},
                              [&answers](long response) { answers.push_back(response); });
  }
  ~AlertDialogTest() override {
    if (parent) {
      gtk_window_destroy(parent);
    }
  }

  GtkWindow* parent = nullptr;
};

TEST_F(AlertDialogTest, IsAModalDialogOverItsWindowWithItsButtonsInOrder) {
  std::vector<long> answers;
  GtkWindow* dialog = begin(answers);
  // Mapping needs turns of the main loop, so the dialog is not on screen as soon as begin returns.
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  EXPECT_EQ(gtk_window_get_transient_for(dialog), parent);
  EXPECT_EQ(AlertDialog::shown(), std::vector<GtkWindow*>{dialog});
  // GTK's response ids here are the button positions, while the callback receives 1000 plus the
  // position: OK is 0 and answers 1000, Cancel is 1 and answers 1001.
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0);
  GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 1);
  ASSERT_TRUE(ok && cancel);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(ok)), "OK");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(cancel)), "Cancel");
  EXPECT_TRUE(answers.empty()) << "begin returns before the answer";

  // Emitting the signal runs its handlers before returning, so the answer can be checked without
  // turning the loop.
  g_signal_emit_by_name(cancel, "clicked");
  EXPECT_EQ(answers, std::vector<long>{1001});
  EXPECT_TRUE(AlertDialog::shown().empty());
}

// The text and the buttons keep a margin from the window's edges; the bare message dialog was a cramped
// 343 x 60 window with its text and buttons against its edges.
TEST_F(AlertDialogTest, GivesItsTextAndButtonsRoom) {
  std::vector<long> answers;
  GtkWindow* dialog = begin(answers);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
  // A mapped widget may not have its size yet, so the measurements wait for a width.
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_width(GTK_WIDGET(dialog)) > 0; }));
  EXPECT_GE(gtk_widget_get_width(GTK_WIDGET(dialog)), 400);
  EXPECT_GE(gtk_widget_get_height(GTK_WIDGET(dialog)), 100);
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0);
  ASSERT_NE(ok, nullptr);
  graphene_point_t corner{};
  // The corner goes in as the button's own origin (0, 0) and comes back as that point in the
  // dialog's coordinates.
  ASSERT_TRUE(gtk_widget_compute_point(ok, GTK_WIDGET(dialog), &corner, &corner));
  EXPECT_GE(corner.x, 12) << "the first button stands clear of the left edge";
  // What remains under the button: a dialog 100 high with a 34 high button at y 54 leaves 100 - 88
  // = 12, just enough.
  const double below = gtk_widget_get_height(GTK_WIDGET(dialog)) - (corner.y + gtk_widget_get_height(ok));
  EXPECT_GE(below, 12) << "and of the bottom edge";
  GtkWidget* text = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  EXPECT_GE(gtk_widget_get_margin_top(text), 12);
  // Answers the dialog while the vector its callback writes to still exists.
  gtk_dialog_response(GTK_DIALOG(dialog), 1);
}

TEST_F(AlertDialogTest, ReturnChoosesTheFirstButtonAndACloseIsADismissal) {
  std::vector<long> answers;
  GtkWindow* first = begin(answers);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(first)); }));
  // The action Return triggers on a GTK window, activated directly so that no key event or
  // keyboard focus is needed.
  EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(first), "default.activate", nullptr));
  ASSERT_TRUE(iterateUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<long>{1000});

  // Emptied so that the wait below ends on the second dialog's answer and not on the first one's.
  answers.clear();
  GtkWindow* second = begin(answers);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(second)); }));
  gtk_window_close(second);
  ASSERT_TRUE(iterateUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<long>{AlertDialog::kDismissedResponse});
}

TEST_F(AlertDialogTest, AnswersOnceWhenDestroyedUnansweredOrAnsweredFromTheHost) {
  std::vector<long> answers;
  GtkWindow* dialog = begin(answers);
  // There is no wait for mapping and no loop turn here, so respond must work on a dialog not yet
  // shown and deliver the answer before it returns.
  AlertDialog::respond(dialog, 1001);
  AlertDialog::respond(dialog, 1000);  // gone: ignored
  EXPECT_EQ(answers, std::vector<long>{1001});

  answers.clear();
  dialog = begin(answers);
  // Destroying skips both the buttons and a close request, yet the callback must still hear a
  // dismissal, and before this call returns.
  gtk_window_destroy(dialog);
  EXPECT_EQ(answers, std::vector<long>{AlertDialog::kDismissedResponse});
  EXPECT_TRUE(AlertDialog::shown().empty());
}

}  // namespace
}  // namespace pal::gtk
