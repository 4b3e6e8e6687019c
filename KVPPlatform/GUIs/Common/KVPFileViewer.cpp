/*
 * Sends each reveal request either to an installed handler or, when there is none, to the file
 * manager over D-Bus. The handler lives in a function-local static guarded by a mutex.
 */
#include "KVPPlatform/GUIs/Common/KVPFileViewer.h"

#include <gio/gio.h>

#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"

namespace KVPFileViewer {
namespace {

// The freedesktop file-manager interface: ShowItems(uris, startup id) opens the folders with the items
// selected.
void showItemsInFileManager(const std::string& path) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    MZR_LOG_ERROR(std::string("no session bus to reveal a file: ") + (error ? error->message : "unknown"));
    g_clear_error(&error);
    return;
  }
  // Gives null for a path that is not absolute; the request is then dropped, after releasing the
  // bus reference.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    g_object_unref(bus);
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri);
  // g_variant_new consumes the builder and the call takes over the floating result, so neither is
  // freed here.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  g_free(uri);
  g_object_unref(bus);
}

std::mutex& handlerLock() {
  static std::mutex lock;
  return lock;
}

RevealHandler& installedHandler() {
  static RevealHandler handler;
  return handler;
}

}  // namespace

void revealFile(const std::string& path) {
  if (path.empty()) {
    return;
  }
  // Copied under the lock and called outside it, so a handler may itself call setRevealHandler
  // without deadlocking.
  RevealHandler handler;
  {
    std::lock_guard guard(handlerLock());
    handler = installedHandler();
  }
  if (handler) {
    handler(path);
  } else {
    showItemsInFileManager(path);
  }
}

RevealHandler setRevealHandler(RevealHandler handler) {
  std::lock_guard guard(handlerLock());
  RevealHandler previous = std::move(installedHandler());
  installedHandler() = std::move(handler);
  return previous;
}

}  // namespace KVPFileViewer
