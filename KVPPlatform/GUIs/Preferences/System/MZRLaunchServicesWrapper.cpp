/*
 * Looks up and changes which application opens a file extension by default, working through the
 * MIME type GIO assigns to that extension. The static wrapper methods turn the extension into a
 * type, then ask a backend to list the type's handlers or set its default. The installed backend
 * is the one piece of shared state: a mutex guards its replacement and its lookup, while the
 * desktop calls themselves run outside that lock.
 */
#include "KVPPlatform/GUIs/Preferences/System/MZRLaunchServicesWrapper.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

namespace {

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) {
      g_object_unref(object);
    }
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// Frees the list nodes and drops the reference held on each element, as
// g_app_info_get_all_for_type hands over both.
struct GListDeleter {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GAppInfoList = std::unique_ptr<GList, GListDeleter>;

// Copies the id because GIO's string belongs to the info object, which callers release soon after.
// An application info can lack an id, hence the optional.
std::optional<std::string> appId(GAppInfo* info) {
  const char* id = info ? g_app_info_get_id(info) : nullptr;
  return id ? std::optional<std::string>(id) : std::nullopt;
}

// GIO over the XDG folders of the process ($XDG_DATA_HOME and $XDG_DATA_DIRS for desktop files and the
// MIME database, $XDG_CONFIG_HOME for mimeapps.list).
class GioBackend : public MZRLaunchServicesWrapper::Backend {
 public:
  std::optional<std::string> mimeTypeForExtension(const std::string& extension) override {
    // A slash would make GIO see a path: "file.a/b" would be judged by its last component "b", not
    // by the extension.
    if (extension.empty() || extension.find('/') != std::string::npos) {
      return std::nullopt;
    }
    gboolean uncertain = FALSE;
    const std::string fileName = "file." + extension;
    // With no data passed, the guess rests on the name alone, so "mp4" is tried as "file.mp4" and
    // no such file has to exist.
    GText type(g_content_type_guess(fileName.c_str(), nullptr, 0, &uncertain));
    // An uncertain guess still counts if it names a real type; it is dropped only when it is also
    // the generic unknown type.
    if (!type || (uncertain && g_content_type_is_unknown(type.get()))) {
      return std::nullopt;
    }
    GText mime(g_content_type_get_mime_type(type.get()));
    return mime ? std::optional<std::string>(mime.get()) : std::nullopt;
  }

  std::vector<std::string> handlersForMimeType(const std::string& mimeType) override {
    std::vector<std::string> ids;
    GText type(g_content_type_from_mime_type(mimeType.c_str()));
    if (!type) {
      return ids;
    }
    GAppInfoList list(g_app_info_get_all_for_type(type.get()));
    for (GList* node = list.get(); node; node = node->next) {
      if (auto id = appId(G_APP_INFO(node->data))) {
        ids.push_back(*id);
      }
    }
    return ids;
  }

  std::optional<std::string> defaultHandlerForMimeType(const std::string& mimeType) override {
    GText type(g_content_type_from_mime_type(mimeType.c_str()));
    if (!type) {
      return std::nullopt;
    }
    // FALSE also admits applications that accept only local paths and not URIs.
    GObjectPtr<GAppInfo> info(g_app_info_get_default_for_type(type.get(), FALSE));
    return appId(info.get());
  }

  bool setDefaultHandler(const std::string& mimeType, const std::string& desktopId) override {
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(desktopId.c_str()));
    GText type(g_content_type_from_mime_type(mimeType.c_str()));
    if (!info || !type) {
      MZR_LOG_WARN("No application " + desktopId + " to open " + mimeType);
      return false;
    }
    // GIO allocates the error on failure, so it is cleared once its message has been logged.
    GError* error = nullptr;
    const bool done = g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.get(), &error);
    if (!done) {
      MZR_LOG_WARN("Setting " + desktopId + " as viewer of " + mimeType +
                   " failed: " + (error ? error->message : "unknown error"));
      g_clear_error(&error);
    }
    return done;
  }
};

// A function-local static is built on first use, so calls made during static initialisation of
// other sources also find it ready.
std::mutex& backendMutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns a reference to the shared slot, so callers must hold backendMutex() while they read or
// assign it.
std::shared_ptr<MZRLaunchServicesWrapper::Backend>& installedBackend() {
  static std::shared_ptr<MZRLaunchServicesWrapper::Backend> backend = std::make_shared<GioBackend>();
  return backend;
}

}  // namespace

std::shared_ptr<MZRLaunchServicesWrapper::Backend> MZRLaunchServicesWrapper::setBackend(
    std::shared_ptr<Backend> backend) {
  std::lock_guard lock(backendMutex());
  // This is a copy of the pointer, not a reference to the slot, so it survives the assignment
  // below.
  auto previous = installedBackend();
  installedBackend() = backend ? std::move(backend) : std::make_shared<GioBackend>();
  return previous;
}

// Returns a shared pointer by value: a caller keeps its backend alive even if setBackend replaces
// it in the middle of an operation.
std::shared_ptr<MZRLaunchServicesWrapper::Backend> MZRLaunchServicesWrapper::backend() {
  std::lock_guard lock(backendMutex());
  return installedBackend();
}

// For the identifier "org.example.player" this gives "org.example.player.desktop"; with no
// identifier only ".desktop" is left.
std::string MZRLaunchServicesWrapper::myDesktopId() {
  return pal::Bundle::mainBundle()->bundleIdentifier().value_or("") + ".desktop";
}

std::optional<std::string> MZRLaunchServicesWrapper::UTIforFileExtension(const std::string& extension) {
  return backend()->mimeTypeForExtension(extension);
}

bool MZRLaunchServicesWrapper::setMyselfAsDefaultApplicationForFileExtension(const std::string& extension) {
  // One backend is held for both steps, so the type is applied by the same backend that resolved
  // it.
  auto services = backend();
  const auto mimeType = services->mimeTypeForExtension(extension);
  if (!mimeType) {
    MZR_LOG_WARN("No MIME type for the extension " + extension);
    return false;
  }
  return services->setDefaultHandler(*mimeType, myDesktopId());
}

bool MZRLaunchServicesWrapper::unsetMyselfAsDefaultApplicationForFileExtension(const std::string& extension) {
  MZR_LOG_INFO("unsetMyselfAsDefaultApplicationForFileExtension for " + extension);
  auto services = backend();
  const auto mimeType = services->mimeTypeForExtension(extension);
  if (!mimeType) {
    return false;
  }
  const std::vector<std::string> handlers = services->handlersForMimeType(*mimeType);
  MZR_LOG_INFO("roleHandles for `" + *mimeType + "` is (" + pal::join(handlers, ", ") + ")");
  const std::string myself = myDesktopId();
  // The first handler other than this application decides the result: for {own id, "a.desktop",
  // "b.desktop"} the role goes to "a.desktop", and if that fails "b.desktop" is not tried.
  for (const std::string& handler : handlers) {
    if (handler != myself) {
      return services->setDefaultHandler(*mimeType, handler);
    }
  }
  // No other application opens the type: the role stays with this one.
  return services->defaultHandlerForMimeType(*mimeType) != myself;
}

void MZRLaunchServicesWrapper::setMyselfAsDefaultApplicationForFileExtensions(
    const std::vector<std::string>& extensions) {
  // Individual results are dropped, so an extension that fails does not stop those after it.
  for (const std::string& extension : extensions) {
    setMyselfAsDefaultApplicationForFileExtension(extension);
  }
}

void MZRLaunchServicesWrapper::unsetMyselfAsDefaultApplicationForFileExtensions(
    const std::vector<std::string>& extensions) {
  for (const std::string& extension : extensions) {
    unsetMyselfAsDefaultApplicationForFileExtension(extension);
  }
}
