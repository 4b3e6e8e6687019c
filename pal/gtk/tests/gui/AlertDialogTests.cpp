// Alerts of the desktop host as real modal dialogs: the answer of each button, Return for the first, a
// close as a dismissal, and an answer exactly once even when the dialog is destroyed first.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "pal/gtk/AlertDialog.h"
#include "pal/gtk/tests/gui/MainContextWait.h"

namespace pal::gtk {
namespace {

using testsupport::iterateUntil;

class AlertDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "no display (run under xvfb-run)"; }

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
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(dialog)); }));
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  EXPECT_EQ(gtk_window_get_transient_for(dialog), parent);
  EXPECT_EQ(AlertDialog::shown(), std::vector<GtkWindow*>{dialog});
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 0);
  GtkWidget* cancel = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), 1);
  ASSERT_TRUE(ok && cancel);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(ok)), "OK");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(cancel)), "Cancel");
  EXPECT_TRUE(answers.empty()) << "begin returns before the answer";

  g_signal_emit_by_name(cancel, "clicked");
  EXPECT_EQ(answers, std::vector<long>{1001});
  EXPECT_TRUE(AlertDialog::shown().empty());
}

TEST_F(AlertDialogTest, ReturnChoosesTheFirstButtonAndACloseIsADismissal) {
  std::vector<long> answers;
  GtkWindow* first = begin(answers);
  ASSERT_TRUE(iterateUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(first)); }));
  EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(first), "default.activate", nullptr));
  ASSERT_TRUE(iterateUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<long>{1000});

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
  AlertDialog::respond(dialog, 1001);
  AlertDialog::respond(dialog, 1000);  // gone: ignored
  EXPECT_EQ(answers, std::vector<long>{1001});

  answers.clear();
  dialog = begin(answers);
  gtk_window_destroy(dialog);
  EXPECT_EQ(answers, std::vector<long>{AlertDialog::kDismissedResponse});
  EXPECT_TRUE(AlertDialog::shown().empty());
}

}  // namespace
}  // namespace pal::gtk
