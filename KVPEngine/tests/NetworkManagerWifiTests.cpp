// The Wi-Fi network's name from NetworkManager: a stand-in service on a bus of the test's own answers the
// properties the lookup walks (primary connection, its devices, the Wi-Fi device's access point, its
// SSID); every missing link gives no name.

#include "KVPEngine/Network/MZRNetworkManagerWifi.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

namespace {

// Runs a private D-Bus daemon and answers NetworkManager property reads on it, so that the Wi-Fi
// name lookup can be tested without a real NetworkManager. The constructor starts the daemon,
// reads its address and hands the rest to a server thread, which connects, registers the objects,
// claims the bus name and runs a GLib loop. Tests change the answers through set(), and property()
// reads them on the server thread, with one mutex guarding the shared map. A test checks serving()
// before it uses address(). The XML declares the properties' types; their values come from the
// map.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.NetworkManager"><property name="PrimaryConnection" type="o" access="read"/></interface>
  <interface name="org.freedesktop.NetworkManager.Connection.Active"><property name="Devices" type="ao" access="read"/></interface>
  <interface name="org.freedesktop.NetworkManager.Device"><property name="DeviceType" type="u" access="read"/></interface>
  <interface name="org.freedesktop.NetworkManager.Device.Wireless"><property name="ActiveAccessPoint" type="o" access="read"/></interface>
  <interface name="org.freedesktop.NetworkManager.AccessPoint"><property name="Ssid" type="ay" access="read"/></interface>
</node>)";

// A private message bus and, on it, a stand-in NetworkManager whose properties the test sets.
class FakeNetworkManager {
 public:
  FakeNetworkManager() {
    GError* error = nullptr;
    // --nofork keeps the daemon as this direct child, so the destructor can kill and reap it.
    // --print-address=1 writes the address to stdout, which is the pipe read below.
    daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--session", "--nofork",
                               "--print-address=1", nullptr);
    if (!daemon_) {
      g_clear_error(&error);
      return;
    }
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    // Blocks until the daemon prints its address. The returned line is an allocated copy that must
    // be freed with g_free.
    if (char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr)) {
      address_ = line;
      g_free(line);
    }
    g_object_unref(lines);
    // Started only after address_ is filled, because serve() reads it without the lock.
    server_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    // started_ is set whether or not the connection and the name request worked, so a failure ends
    // this wait too and shows up through serving().
    ready_.wait(lock, [this] { return started_; });
  }

  ~FakeNetworkManager() {
    // loop_ stays null when the daemon could not be started. Otherwise the quit runs as a callback
    // inside the loop's own context: a direct call made before the server thread had entered
    // g_main_loop_run would be lost, and join() would then wait forever.
    if (loop_) {
      g_main_context_invoke(
          context_,
          +[](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    if (server_.joinable()) {
      server_.join();
    }
    // The daemon is killed after the join, so the server thread closes its connection while the
    // bus still exists. The wait reaps the child process.
    if (daemon_) {
      g_subprocess_force_exit(daemon_);
      g_subprocess_wait(daemon_, nullptr, nullptr);
      g_object_unref(daemon_);
    }
  }

  const std::string& address() const { return address_; }
  bool serving() const { return owned_; }

  // Stores the answer for one property. The interface argument is only the suffix: ".Device"
  // becomes "org.freedesktop.NetworkManager.Device". No change signal is sent, so a client sees
  // the new value only by reading the property again.
  void set(const std::string& path, const std::string& interface, const std::string& name, GVariant* value) {
    std::lock_guard lock(mutex_);
    // operator[] creates a null slot on first use, and a replaced value gives up its reference
    // here. ref_sink takes over the floating reference of a freshly made GVariant, so callers must
    // not unref what they pass.
    auto& slot = values_[{path, "org.freedesktop.NetworkManager" + interface, name}];
    if (slot) {
      g_variant_unref(slot);
    }
    slot = g_variant_ref_sink(value);
  }

 private:
  void serve() {
    context_ = g_main_context_new();
    // GDBus delivers calls for a registered object to the context that was the thread's default at
    // registration. Without this push, the property reads would go to the global context, which
    // nothing here runs.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {nullptr, &FakeNetworkManager::property, nullptr, {}};
    const char* paths[] = {
        "/org/freedesktop/NetworkManager", "/org/freedesktop/NetworkManager/ActiveConnection/1",
        "/org/freedesktop/NetworkManager/Devices/1", "/org/freedesktop/NetworkManager/Devices/2",
        "/org/freedesktop/NetworkManager/AccessPoint/7"};
    if (bus && node) {
      // Each of the five paths gets all five interfaces, 25 registrations in all. What an object
      // really has is therefore decided by property(): DeviceType on the access point's path is
      // declared, yet reading it gives an error unless a test set it.
      for (const char* path : paths) {
        for (int i = 0; node->interfaces[i]; ++i) {
          g_dbus_connection_register_object(bus, path, node->interfaces[i], &vtable, this, nullptr, nullptr);
        }
      }
      // The name is requested after the objects are registered, so a client that finds the name
      // also finds the objects.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.NetworkManager", 4u), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      owned_ = reply != nullptr;
      if (reply) {
        g_variant_unref(reply);
      }
    }
    {
      // Taking the mutex keeps the constructor from missing the wake-up between its check and its
      // sleep. It also makes owned_, context_ and loop_, written earlier, visible to the
      // constructing thread.
      std::lock_guard lock(mutex_);
      started_ = true;
    }
    ready_.notify_all();
    g_main_loop_run(loop_);
    if (node) {
      g_dbus_node_info_unref(node);
    }
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    // The loop has ended by now, so no further property() call is dispatched and the map's
    // references can be dropped.
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : values_) {
      g_variant_unref(value);
    }
  }

  static GVariant* property(GDBusConnection*,
                            const char*,
                            const char* path,
                            const char* interface,
                            const char* name,
                            GError** error,
                            gpointer self) {
    auto* fake = static_cast<FakeNetworkManager*>(self);
    std::lock_guard lock(fake->mutex_);
    const auto found = fake->values_.find({path, interface, name});
    // A property that was never set answers with a D-Bus error. This is how the test gets a
    // service that is running but knows nothing yet.
    if (found == fake->values_.end()) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no %s", name);
      return nullptr;
    }
    // GDBus consumes the returned reference, so an extra one is taken and the map keeps its own
    // for later reads.
    return g_variant_ref(found->second);
  }

  GSubprocess* daemon_ = nullptr;
  std::string address_;
  std::thread server_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  bool owned_ = false;
  std::map<std::tuple<std::string, std::string, std::string>, GVariant*> values_;
};

// An SSID travels as raw bytes (type "ay"), not as a D-Bus string: "Home Net" becomes 8 bytes with
// no terminator. The result is floating and is meant to go straight into set().
GVariant* ssid(const std::string& name) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, name.data(), name.size(), 1);
}

// These paths must match the list registered in serve(); a value set for another path would have
// no object to answer for it.
constexpr const char* kRoot = "/org/freedesktop/NetworkManager";
constexpr const char* kActive = "/org/freedesktop/NetworkManager/ActiveConnection/1";
constexpr const char* kWired = "/org/freedesktop/NetworkManager/Devices/1";
constexpr const char* kWifi = "/org/freedesktop/NetworkManager/Devices/2";
constexpr const char* kAccessPoint = "/org/freedesktop/NetworkManager/AccessPoint/7";

TEST(NetworkManagerWifi, NameOfTheAccessPointOfTheWifiDeviceOnThePrimaryConnection) {
  FakeNetworkManager manager;
  ASSERT_TRUE(manager.serving()) << "no private bus (dbus-daemon)";
  const MZRNetworkManagerWifi wifi(manager.address());
  EXPECT_EQ(wifi.networkName(), std::nullopt) << "nothing answered yet";

  // The wired device comes first, so the lookup has to pass over it to reach the Wi-Fi device.
  const char* bothDevices[] = {kWired, kWifi};
  manager.set(kRoot, "", "PrimaryConnection", g_variant_new_object_path(kActive));
  manager.set(kActive, ".Connection.Active", "Devices", g_variant_new_objv(bothDevices, 2));
  manager.set(kWired, ".Device", "DeviceType", g_variant_new_uint32(1));
  manager.set(kWifi, ".Device", "DeviceType", g_variant_new_uint32(2));
  manager.set(kWifi, ".Device.Wireless", "ActiveAccessPoint", g_variant_new_object_path(kAccessPoint));
  manager.set(kAccessPoint, ".AccessPoint", "Ssid", ssid("Home Net"));
  EXPECT_EQ(wifi.networkName(), "Home Net");

  // Each missing link gives no name.
  manager.set(kAccessPoint, ".AccessPoint", "Ssid", ssid(""));
  EXPECT_EQ(wifi.networkName(), std::nullopt) << "an empty SSID";
  manager.set(kAccessPoint, ".AccessPoint", "Ssid", ssid("Home Net"));
  // A D-Bus object path cannot be empty, so "/" stands for no object.
  manager.set(kWifi, ".Device.Wireless", "ActiveAccessPoint", g_variant_new_object_path("/"));
  EXPECT_EQ(wifi.networkName(), std::nullopt) << "the Wi-Fi device joined to no access point";
  // Each broken link is mended before the next one is cut, so every expectation tests a single
  // missing link.
  manager.set(kWifi, ".Device.Wireless", "ActiveAccessPoint", g_variant_new_object_path(kAccessPoint));
  const char* wiredOnly[] = {kWired};
  manager.set(kActive, ".Connection.Active", "Devices", g_variant_new_objv(wiredOnly, 1));
  EXPECT_EQ(wifi.networkName(), std::nullopt) << "a wired primary connection";
  manager.set(kActive, ".Connection.Active", "Devices", g_variant_new_objv(bothDevices, 2));
  manager.set(kRoot, "", "PrimaryConnection", g_variant_new_object_path("/"));
  EXPECT_EQ(wifi.networkName(), std::nullopt) << "no primary connection";
  manager.set(kRoot, "", "PrimaryConnection", g_variant_new_object_path(kActive));
  // The same lookup object finds the name again, so an earlier failure must not stick.
  EXPECT_EQ(wifi.networkName(), "Home Net");
}

TEST(NetworkManagerWifi, NoBusGivesNoName) {
  // The connection itself fails here, before any property can be read, and that too must come back
  // as no name.
  EXPECT_EQ(MZRNetworkManagerWifi("unix:path=/nonexistent/bus").networkName(), std::nullopt);
}

}  // namespace
