#pragma once
// A fixture for tests of the desktop host that need a display: GTK started once per suite, and a wait that
// runs GLib's main context until a condition holds.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "pal/gtk/tests/gui/MainContextWait.h"

namespace pal::gtk {

class GtkDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "no display (run under xvfb-run)"; }

  // Runs the main context until done() holds or ten seconds pass; answers done().
  template <class Done>
  bool iterateUntil(Done done) {
    return testsupport::iterateUntil(done);
  }
};

}  // namespace pal::gtk
