#pragma once
// For tests that need a display and GTK: a wait that runs GLib's main context until a condition holds, and
// a fixture that starts GTK once per suite. A guard source ends a wait that nothing else would wake; a tick
// every 10 ms lets a condition that another thread changes be seen.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace testsupport {

// Runs the main context until done() holds or `seconds` pass; answers done().
template <class Done>
bool iterateUntil(Done done, int seconds = 10) {
  bool expired = false;
  const guint guard = g_timeout_add_seconds(
      seconds,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !expired) {
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  if (!expired) {
    g_source_remove(guard);
  }
  return done();
}

class GtkDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "no display (run under xvfb-run)"; }

  template <class Done>
  bool iterateUntil(Done done, int seconds = 10) {
    return testsupport::iterateUntil(done, seconds);
  }
};

}  // namespace testsupport
