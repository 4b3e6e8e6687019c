/*
 * Each hold obtains a cookie from GTK or, when GTK returns 0, from the screen saver inhibitor, and
 * stores it under a new ID along with which of the two issued it. Release looks up the ID and
 * gives the cookie back to that same issuer, since a cookie means nothing to the other.
 */
#include "pal/gtk/GtkDisplaySleepAssertion.h"

namespace pal::gtk {

GtkDisplaySleepAssertion::GtkDisplaySleepAssertion(GtkApplication* application,
                                                   GtkWindow* window,
                                                   std::unique_ptr<ScreenSaverInhibitor> screenSaver)
    : application_(application), window_(window), screenSaver_(std::move(screenSaver)) {}

GtkDisplaySleepAssertion::~GtkDisplaySleepAssertion() {
  for (const auto& [id, hold] : held_) {
    if (hold.throughGtk) {
      gtk_application_uninhibit(application_, hold.cookie);
    }
  }
  // The screen saver inhibitor releases its own holds as it ends.
}

DisplaySleepAssertion::AssertionID GtkDisplaySleepAssertion::hold(const std::string& reason) {
  Hold hold{true,
            gtk_application_inhibit(application_, window_, GTK_APPLICATION_INHIBIT_IDLE, reason.c_str())};
  if (hold.cookie == 0) {
    // GTK reached neither the portal nor the GNOME session: many other desktops answer here.
    if (!screenSaver_) {
      const char* name = g_application_get_application_id(G_APPLICATION(application_));
      screenSaver_ = std::make_unique<ScreenSaverInhibitor>(name ? name : "player");
    }
    const auto cookie = screenSaver_->inhibit(reason);
    if (!cookie) {
      return 0;
    }
    hold = Hold{false, *cookie};
  }
  // Pre-increment makes the first ID 1, leaving 0 to report a failed hold.
  const AssertionID id = ++lastID_;
  held_[id] = hold;
  return id;
}

bool GtkDisplaySleepAssertion::release(AssertionID assertion) {
  auto found = held_.find(assertion);
  // An unknown ID, or one already released, ends here without touching any inhibition.
  if (found == held_.end()) {
    return false;
  }
  if (found->second.throughGtk) {
    gtk_application_uninhibit(application_, found->second.cookie);
  } else {
    // screenSaver_ is set here: hold() stores throughGtk as false only after using it.
    screenSaver_->uninhibit(found->second.cookie);
  }
  held_.erase(found);
  return true;
}

}  // namespace pal::gtk
