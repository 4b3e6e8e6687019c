/*
 * Asks the session's screen saver service over D-Bus to hold off, and keeps the cookie of each
 * hold until it is released. Calls are synchronous and block the calling thread until a reply or
 * the timeout. Without a connection both operations fail quietly.
 */
#include "pal/gtk/ScreenSaverInhibitor.h"

#include <cstdio>

namespace pal::gtk {

namespace {

// A call is bounded: a service that hangs must not stall the main thread for long.
constexpr int kCallTimeoutMs = 2000;

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(std::string applicationName, GDBusConnection* connection)
    : applicationName_(std::move(applicationName)) {
  if (connection) {
    // A connection passed in is shared, so it gets its own reference; g_bus_get_sync already
    // returns one to own, or null when there is no bus.
    connection_ = GObjectPtr<GDBusConnection>::retain(connection);
  } else {
    connection_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  }
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  // Iterates over a copy because uninhibit erases from cookies_.
  for (std::uint32_t cookie : std::set<std::uint32_t>(cookies_)) {
    uninhibit(cookie);
  }
}

std::optional<std::uint32_t> ScreenSaverInhibitor::inhibit(const std::string& reason) {
  if (!connection_) {
    return std::nullopt;
  }
  GError* error = nullptr;
  // GIO checks the reply against "(u)" and reports another type as an error, so the cookie can be
  // unpacked below without a check.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_.get(), kServiceName, kObjectPath, kInterfaceName, "Inhibit",
      g_variant_new("(ss)", applicationName_.c_str(), reason.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    // No such service on this desktop is the common case, not worth a line.
    if (error && !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) &&
        !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
      std::fprintf(stderr, "The screen saver refused to be held off: %s\n", error->message);
    }
    g_clear_error(&error);
    return std::nullopt;
  }
  std::uint32_t cookie = 0;
  g_variant_get(reply, "(u)", &cookie);
  g_variant_unref(reply);
  cookies_.insert(cookie);
  return cookie;
}

bool ScreenSaverInhibitor::uninhibit(std::uint32_t cookie) {
  // The cookie is forgotten before the call, so a release that fails is not tried again.
  if (cookies_.erase(cookie) == 0 || !connection_) {
    return false;
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(connection_.get(), kServiceName, kObjectPath, kInterfaceName,
                                                "UnInhibit", g_variant_new("(u)", cookie), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    std::fprintf(stderr, "The screen saver's hold could not be released: %s\n", error ? error->message : "");
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace pal::gtk
