#pragma once
// Runs GLib's main context until the condition holds or 10 s have passed (a shown window maps, a popup
// goes); answers the condition. For tests of the desktop host, which has no other way to wait for GTK.

#include <glib.h>

namespace pal::gtk::testsupport {

template <class Done>
bool iterateUntil(Done done) {
  const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, FALSE);
  }
  return done();
}

}  // namespace pal::gtk::testsupport
