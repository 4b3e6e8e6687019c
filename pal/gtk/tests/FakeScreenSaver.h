/*
 * Serves the two screen saver calls from a private GLib context on a worker thread, while the test
 * thread reads what was recorded. The constructor returns once the worker has finished its setup,
 * successful or not, so a test should check isServing() before relying on the service. The call
 * record, the held cookies and the two state flags are shared under one mutex, and a condition
 * variable announces changes to them. The destructor stops the loop and joins the worker, which
 * releases the GLib objects itself.
 */
#pragma once
// A stand-in org.freedesktop.ScreenSaver service for tests: it owns the name on the bus at the given
// address, answers Inhibit with cookies 1, 2, ... and UnInhibit of a cookie it handed out, and records
// every call ("Inhibit <application> <reason>", "UnInhibit <cookie>"). It runs its own main loop on a
// thread of its own, so a caller may block in a call to it. With `refuse`, Inhibit answers an error.

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeScreenSaver {
 public:
  explicit FakeScreenSaver(std::string busAddress, bool refuse = false)
      : address_(std::move(busAddress)), refuse_(refuse) {
    // Started in the body, not the initialiser list: serve() uses the mutex and other members
    // declared after thread_, which must be constructed first.
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
  }
  ~FakeScreenSaver() {
    // Without a bus connection there is no loop; the worker then ends by itself and only the join
    // is needed. Reading loop_ without the lock works because it was set before started_ was
    // published under the mutex.
    if (loop_) {
      // The quit is queued on the worker's context rather than called from here: a quit that came
      // before g_main_loop_run had begun would be lost, while a queued one runs inside the loop.
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    thread_.join();
  }
  FakeScreenSaver(const FakeScreenSaver&) = delete;
  FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

  // Whether the name was taken on the bus.
  bool isServing() const {
    std::lock_guard lock(mutex_);
    return serving_;
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The cookies handed out and not yet given back.
  std::set<std::uint32_t> held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // Waits, without a time limit of its own, until the condition on the calls holds or the caller's
  // `giveUp` says so; answers whether it held.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& condition,
               const std::function<bool()>& giveUp) const {
    // Both callbacks run with the mutex held, so they must not call calls(), held() or isServing()
    // on this object, which would lock it again.
    std::unique_lock lock(mutex_);
    while (!condition(calls_)) {
      if (giveUp()) {
        return false;
      }
      // The wait is cut into slices of 50 ms so that giveUp is asked again even when no call
      // arrives.
      changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  static void methodCall(GDBusConnection*,
                         const char*,
                         const char*,
                         const char*,
                         const char* method,
                         GVariant* parameters,
                         GDBusMethodInvocation* invocation,
                         gpointer data) {
    auto* self = static_cast<FakeScreenSaver*>(data);
    // Each call is recorded before its reply is sent, so a client that has its answer already
    // finds the call in calls(). The lock is dropped before notifying and replying, which lets a
    // woken waiter go on at once.
    std::unique_lock lock(self->mutex_);
    if (std::string(method) == "Inhibit") {
      const char* application = nullptr;
      const char* reason = nullptr;
      // The & forms borrow the strings from the parameters, so nothing is freed here; the record
      // below makes its own copy.
      g_variant_get(parameters, "(&s&s)", &application, &reason);
      self->calls_.push_back(std::string("Inhibit ") + application + " " + reason);
      // A refused call is still recorded, but takes no cookie and leaves held_ as it was.
      if (self->refuse_) {
        lock.unlock();
        self->changed_.notify_all();
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "refused by the test");
        return;
      }
      const std::uint32_t cookie = ++self->lastCookie_;
      self->held_.insert(cookie);
      lock.unlock();
      self->changed_.notify_all();
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
      return;
    }
    // The interface description declares just two methods, so whatever is not Inhibit is
    // UnInhibit.
    std::uint32_t cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    self->calls_.push_back("UnInhibit " + std::to_string(cookie));
    // Giving cookie 1 back twice is recorded twice, but the second erase removes nothing and gets
    // the error reply.
    const bool known = self->held_.erase(cookie) > 0;
    lock.unlock();
    self->changed_.notify_all();
    if (known) {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "unknown cookie");
    }
  }

  void serve() {
    context_ = g_main_context_new();
    // GDBus delivers an object's method calls to the context that was the thread default at
    // registration, so this must come before the object is registered.
    g_main_context_push_thread_default(context_);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    bool serving = false;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.ScreenSaver'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
        "</interface></node>",
        nullptr);
    if (connection) {
      static const GDBusInterfaceVTable vtable = {&FakeScreenSaver::methodCall, nullptr, nullptr, {}};
      // Registered before the name is requested, so whoever sees the name on the bus finds the
      // object already there.
      const guint registration = g_dbus_connection_register_object(
          connection, "/org/freedesktop/ScreenSaver", node->interfaces[0], &vtable, this, nullptr, nullptr);
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.ScreenSaver", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply) {
        std::uint32_t result = 0;
        g_variant_get(reply, "(u)", &result);
        // If another owner holds the name, the result is not 1 and serving stays false; the loop
        // still runs until the destructor quits it.
        serving = registration != 0 && result == 1 /* primary owner */;
        g_variant_unref(reply);
      }
      loop_ = g_main_loop_new(context_, FALSE);
    }
    {
      std::lock_guard lock(mutex_);
      serving_ = serving;
      // Set even when the connection failed, or the constructor would wait forever.
      started_ = true;
    }
    changed_.notify_all();
    if (loop_) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    if (connection) {
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  const std::string address_;
  const bool refuse_;
  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  mutable std::mutex mutex_;
  // Mutable, like the mutex, so that the const readers and waitFor can lock and wait.
  mutable std::condition_variable changed_;
  bool started_ = false;
  bool serving_ = false;
  std::vector<std::string> calls_;
  std::set<std::uint32_t> held_;
  std::uint32_t lastCookie_ = 0;
};

}  // namespace testsupport
