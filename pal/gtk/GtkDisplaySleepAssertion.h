#pragma once
// pal::gtk::GtkDisplaySleepAssertion: keeps the display awake by inhibiting the session's idle through the
// GTK application, one inhibit cookie per held assertion. Main thread only (GTK's rule).

#include <gtk/gtk.h>

#include <map>

#include "pal/system/DisplaySleepAssertion.h"

namespace pal::gtk {

class GtkDisplaySleepAssertion : public DisplaySleepAssertion {
 public:
  // The application must outlive the assertion; `window`, when given, names the window that asks.
  explicit GtkDisplaySleepAssertion(GtkApplication* application, GtkWindow* window = nullptr);
  ~GtkDisplaySleepAssertion() override;

  AssertionID hold(const std::string& reason) override;
  bool release(AssertionID assertion) override;
  std::size_t heldCount() const { return cookies_.size(); }

 private:
  GtkApplication* application_;
  GtkWindow* window_;
  std::map<AssertionID, guint> cookies_;
};

}  // namespace pal::gtk
