#pragma once
// pal::gtk::ScreenSaverInhibitor: holds off the screen saver and display sleep through the
// org.freedesktop.ScreenSaver service of the session bus (Inhibit and UnInhibit), which many desktops
// and screen savers offer where neither the desktop portal nor the GNOME session is there. The service
// ends an inhibition when the connection that asked for it goes, so the connection is kept for the
// inhibitor's life; what is still held is released when the inhibitor ends.

#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "pal/gtk/GObjectPtr.h"

namespace pal::gtk {

class ScreenSaverInhibitor {
 public:
  static constexpr const char* kServiceName = "org.freedesktop.ScreenSaver";
  static constexpr const char* kObjectPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterfaceName = "org.freedesktop.ScreenSaver";

  // On the given connection; without one, on the session bus when there is one (else nothing is held).
  explicit ScreenSaverInhibitor(std::string applicationName, GDBusConnection* connection = nullptr);
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // The service's cookie, or nothing when there is no such service or it refused.
  std::optional<std::uint32_t> inhibit(const std::string& reason);
  // False for a cookie this inhibitor does not hold.
  bool uninhibit(std::uint32_t cookie);

 private:
  std::string applicationName_;
  GObjectPtr<GDBusConnection> connection_;
  std::set<std::uint32_t> cookies_;
};

}  // namespace pal::gtk
