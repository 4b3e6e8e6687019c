#include "pal/gtk/GtkDisplaySleepAssertion.h"

namespace pal::gtk {

GtkDisplaySleepAssertion::GtkDisplaySleepAssertion(GtkApplication* application, GtkWindow* window)
    : application_(application), window_(window) {}

GtkDisplaySleepAssertion::~GtkDisplaySleepAssertion() {
  for (const auto& [id, cookie] : cookies_) {
    gtk_application_uninhibit(application_, cookie);
  }
}

DisplaySleepAssertion::AssertionID GtkDisplaySleepAssertion::hold(const std::string& reason) {
  const guint cookie =
      gtk_application_inhibit(application_, window_, GTK_APPLICATION_INHIBIT_IDLE, reason.c_str());
  if (cookie == 0) {
    return 0;
  }
  // The cookie itself is a fine identifier: GTK never hands out 0 for a success.
  cookies_[cookie] = cookie;
  return cookie;
}

bool GtkDisplaySleepAssertion::release(AssertionID assertion) {
  auto found = cookies_.find(assertion);
  if (found == cookies_.end()) {
    return false;
  }
  gtk_application_uninhibit(application_, found->second);
  cookies_.erase(found);
  return true;
}

}  // namespace pal::gtk
