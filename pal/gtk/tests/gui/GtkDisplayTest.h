#pragma once
// A fixture for tests of the desktop host that need a display: GTK started once per suite, and a wait that
// runs GLib's main context until a condition holds.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace pal::gtk {

class GtkDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "no display (run under xvfb-run)"; }

  // Runs the main context until done() holds or ten seconds pass; answers done().
  template <class Done>
  bool iterateUntil(Done done) {
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
    }
    return done();
  }
};

}  // namespace pal::gtk
