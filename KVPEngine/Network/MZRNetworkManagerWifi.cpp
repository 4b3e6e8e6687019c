/*
 * Finds the SSID by a chain of synchronous D-Bus property reads, each using the object path the
 * previous one returned: primary connection, devices, device type, access point, SSID. A failed
 * read of the first two ends the search, while a failure on one device moves on to the next. Each
 * call to the lookup connects anew and keeps no result, and the smart pointers release the GLib
 * references on every return path.
 */
#include "KVPEngine/Network/MZRNetworkManagerWifi.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kService = "org.freedesktop.NetworkManager";
constexpr unsigned kWifiDeviceType = 2;  // NM_DEVICE_TYPE_WIFI

// unique_ptr skips its deleter for null, so a failed connection or read needs no check before
// release.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// One property of one object of the service, or null (no answer, an error, another type).
Variant property(GDBusConnection* bus,
                 const std::string& path,
                 const char* interface,
                 const char* name,
                 const char* type) {
  GError* error = nullptr;
  // The call takes over the floating argument tuple, so it is not released here. The "(v)" reply
  // type makes GLib report a reply of another shape as an error, and the flag keeps the bus from
  // launching the service just to answer.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, path.c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
      MZRNetworkManagerWifi::kAnswerTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return nullptr;
  }
  GVariant* value = nullptr;
  // Unpacking "v" yields a new reference, so the value outlives the reply and is owned by the
  // holder below.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  Variant held(value);
  // The inner type is checked here because "(v)" admits any value, and the callers' typed getters
  // require the right one.
  if (!held || !g_variant_is_of_type(held.get(), G_VARIANT_TYPE(type))) {
    return nullptr;
  }
  return held;
}

std::optional<std::string> objectPath(GDBusConnection* bus,
                                      const std::string& path,
                                      const char* interface,
                                      const char* name) {
  Variant value = property(bus, path, interface, name, "o");
  if (!value) {
    return std::nullopt;
  }
  std::string found = g_variant_get_string(value.get(), nullptr);
  // "/" is the service's way of saying "none".
  return found == "/" ? std::nullopt : std::optional<std::string>(found);
}

Connection connect(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* bus = nullptr;
  if (address.empty()) {
    bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  } else {
    // A connection made from an address needs both flags: one to authenticate as the client, the
    // other to register with the message bus before calling services.
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
  }
  g_clear_error(&error);
  return Connection(bus);
}

}  // namespace

std::optional<std::string> MZRNetworkManagerWifi::networkName() const {
  const Connection bus = connect(busAddress_);
  if (!bus) {
    return std::nullopt;
  }
  const auto primary =
      objectPath(bus.get(), "/org/freedesktop/NetworkManager", kService, "PrimaryConnection");
  if (!primary) {
    return std::nullopt;
  }
  Variant devices =
      property(bus.get(), *primary, "org.freedesktop.NetworkManager.Connection.Active", "Devices", "ao");
  if (!devices) {
    return std::nullopt;
  }
  GVariantIter iter;
  g_variant_iter_init(&iter, devices.get());
  const gchar* device = nullptr;
  // "&o" borrows the path from the device array instead of copying it, so that array must stay
  // alive throughout the loop. With one Wi-Fi device the whole lookup makes five reads, which can
  // block for nearly 2.5 seconds at 500 ms each.
  while (g_variant_iter_next(&iter, "&o", &device)) {
    Variant type = property(bus.get(), device, "org.freedesktop.NetworkManager.Device", "DeviceType", "u");
    if (!type || g_variant_get_uint32(type.get()) != kWifiDeviceType) {
      continue;
    }
    const auto accessPoint =
        objectPath(bus.get(), device, "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint");
    if (!accessPoint) {
      continue;
    }
    Variant ssid =
        property(bus.get(), *accessPoint, "org.freedesktop.NetworkManager.AccessPoint", "Ssid", "ay");
    if (!ssid) {
      continue;
    }
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(ssid.get(), &length, 1));
    if (bytes && length > 0) {
      // An SSID is raw bytes without a terminating zero, so the length is passed explicitly; the
      // result need not be valid UTF-8.
      return std::string(bytes, length);
    }
  }
  return std::nullopt;
}
