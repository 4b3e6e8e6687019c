/*
 * Opens WebKitGTK at run time and fills a table of function pointers by symbol name, on the first
 * request for it. The library names are tried in order, then each function is looked up and the
 * first absent name is noted. The result is all or nothing: callers get a complete table or null,
 * so they need not test single pointers. A failed attempt is remembered and not repeated.
 */
#include "pal/gtk/WebKitLibrary.h"

#include <dlfcn.h>
#include <glib.h>

#include <optional>
#include <string>

namespace pal::gtk {

namespace {

// The library's name by its ABI version first (what the runtime package installs), then the development
// link.
constexpr const char* kLibraryNames[] = {"libwebkitgtk-6.0.so.4", "libwebkitgtk-6.0.so"};

// The field passed in sets Function, so dlsym's untyped address is cast to the signature that
// WebKit's headers declare for it. missing keeps the first name that failed: if the third and the
// fifth lookup fail, it holds the third's.
template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing.empty()) {
    missing = name;
  }
  return function != nullptr;
}

std::optional<WebKitLibrary> load() {
  void* library = nullptr;
  std::string failure;
  for (const char* name : kLibraryNames) {
    // RTLD_NOW binds the library's functions here, so an unresolved one fails this call and not a
    // later one in the middle of a page. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded afterwards.
    library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
      break;
    }
    const char* reason = dlerror();
    // If both names fail, the log gives the reason for the first; the second does not replace it.
    if (failure.empty() && reason != nullptr) {
      failure = reason;
    }
  }
  if (library == nullptr) {
    g_warning("The web engine cannot be loaded; web pages stay blank: %s", failure.c_str());
    return std::nullopt;
  }
  WebKitLibrary api{};
  std::string missing;
  bool all = true;
  // Unlike &&, &= still runs the lookup once all is false; a single failure keeps it false to the
  // end.
  all &= resolve(library, "webkit_web_view_new", api.webViewNew, missing);
  all &= resolve(library, "webkit_web_view_get_back_forward_list", api.getBackForwardList, missing);
  all &= resolve(library, "webkit_web_view_stop_loading", api.stopLoading, missing);
  all &= resolve(library, "webkit_web_view_load_request", api.loadRequest, missing);
  all &= resolve(library, "webkit_web_view_go_back", api.goBack, missing);
  all &= resolve(library, "webkit_web_view_go_forward", api.goForward, missing);
  all &= resolve(library, "webkit_web_view_reload", api.reload, missing);
  all &= resolve(library, "webkit_web_view_evaluate_javascript", api.evaluateJavaScript, missing);
  all &=
      resolve(library, "webkit_web_view_evaluate_javascript_finish", api.evaluateJavaScriptFinish, missing);
  all &= resolve(library, "webkit_web_view_get_title", api.getTitle, missing);
  all &=
      resolve(library, "webkit_web_view_get_estimated_load_progress", api.getEstimatedLoadProgress, missing);
  all &= resolve(library, "webkit_web_view_get_uri", api.getURI, missing);
  all &= resolve(library, "webkit_web_view_can_go_back", api.canGoBack, missing);
  all &= resolve(library, "webkit_web_view_can_go_forward", api.canGoForward, missing);
  all &= resolve(library, "webkit_uri_request_new", api.uriRequestNew, missing);
  all &= resolve(library, "webkit_uri_request_get_uri", api.uriRequestGetURI, missing);
  all &= resolve(library, "webkit_uri_request_get_http_method", api.uriRequestGetHTTPMethod, missing);
  all &= resolve(library, "webkit_navigation_action_get_request", api.navigationActionGetRequest, missing);
  all &= resolve(library, "webkit_navigation_action_is_user_gesture", api.navigationActionIsUserGesture,
                 missing);
  all &= resolve(library, "webkit_navigation_policy_decision_get_navigation_action",
                 api.navigationDecisionGetAction, missing);
  all &= resolve(library, "webkit_policy_decision_use", api.policyDecisionUse, missing);
  all &= resolve(library, "webkit_policy_decision_ignore", api.policyDecisionIgnore, missing);
  all &= resolve(library, "webkit_network_error_quark", api.networkErrorQuark, missing);
  all &= resolve(library, "webkit_file_chooser_request_get_select_multiple", api.fileChooserGetSelectMultiple,
                 missing);
  all &= resolve(library, "webkit_file_chooser_request_select_files", api.fileChooserSelectFiles, missing);
  all &= resolve(library, "webkit_file_chooser_request_get_mime_types", api.fileChooserGetMimeTypes, missing);
  all &= resolve(library, "webkit_file_chooser_request_cancel", api.fileChooserCancel, missing);
  if (!all) {
    g_warning("The web engine lacks %s; web pages stay blank.", missing.c_str());
    return std::nullopt;  // the library stays loaded: unloading a GObject library is never safe
  }
  return api;
}

}  // namespace

const WebKitLibrary* WebKitLibrary::get() {
  // The static's initializer runs once, and an empty optional is kept like a full one: later calls
  // then return null without another dlopen or warning.
  static const std::optional<WebKitLibrary> library = load();
  return library ? &*library : nullptr;
}

}  // namespace pal::gtk
