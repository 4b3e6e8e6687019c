#pragma once
// pal::gtk::GtkDisplaySleepAssertion: keeps the display awake by inhibiting the session's idle through the
// GTK application (the desktop portal or the GNOME session), or, when GTK reaches neither, through the
// org.freedesktop.ScreenSaver service; one inhibition per held assertion. Main thread only (GTK's rule).

#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "pal/gtk/ScreenSaverInhibitor.h"
#include "pal/system/DisplaySleepAssertion.h"

namespace pal::gtk {

class GtkDisplaySleepAssertion : public DisplaySleepAssertion {
 public:
  // The application must outlive the assertion; `window`, when given, names the window that asks. The
  // screen saver inhibitor is the fallback (made on first need over the session bus when none is given).
  explicit GtkDisplaySleepAssertion(GtkApplication* application,
                                    GtkWindow* window = nullptr,
                                    std::unique_ptr<ScreenSaverInhibitor> screenSaver = nullptr);
  ~GtkDisplaySleepAssertion() override;

  AssertionID hold(const std::string& reason) override;
  bool release(AssertionID assertion) override;
  std::size_t heldCount() const { return held_.size(); }

 private:
  struct Hold {
    bool throughGtk;
    std::uint32_t cookie;
  };

  GtkApplication* application_;
  GtkWindow* window_;
  std::unique_ptr<ScreenSaverInhibitor> screenSaver_;
  std::map<AssertionID, Hold> held_;
  AssertionID lastID_ = 0;
};

}  // namespace pal::gtk
