/*
 * Carries a pal::WebView's commands to a WebKitGTK widget, and the widget's signals back to the
 * view and its delegates. WebKit's functions are called through the loaded table, so no engine is
 * made without it. The signal handlers receive the engine as a plain pointer, which is why they
 * are disconnected before the widget is let go. Script results, policy decisions and chosen files
 * may be answered later, so their callbacks hold what they need themselves and do not rely on the
 * engine still being there.
 */
#include "pal/gtk/WebKitWebViewEngine.h"

#include <vector>

namespace pal::gtk {

namespace {

constexpr const char* kEngineErrorDomain = "pal.gtk.WebKit";

// Copies what it needs and leaves the GError to its owner. A null error becomes code -1 in the
// engine's own domain, without a description.
Ref<Error> errorFrom(const GError* error) {
  Dictionary info;
  if (error && error->message) {
    info["NSLocalizedDescription"] = Value(std::string(error->message));
  }
  return Error::make(error ? g_quark_to_string(error->domain) : kEngineErrorDomain, error ? error->code : -1,
                     std::move(info));
}

// Gives nothing when the action, its request or its address is null, or when the address does not
// parse as a URL. mainFrame is the caller's statement, not something read from WebKit.
std::optional<NavigationAction> navigationActionFrom(const WebKitLibrary& webkit,
                                                     WebKitNavigationAction* action,
                                                     bool mainFrame) {
  WebKitURIRequest* request = action ? webkit.navigationActionGetRequest(action) : nullptr;
  const char* uri = request ? webkit.uriRequestGetURI(request) : nullptr;
  auto url = uri ? URL::URLWithString(uri) : std::nullopt;
  if (!url) {
    return std::nullopt;
  }
  // request cannot be null here, since url came from it.
  const char* method = webkit.uriRequestGetHTTPMethod(request);
  return NavigationAction{URLRequest{*url, method ? method : "GET", std::nullopt}, mainFrame,
                          webkit.navigationActionIsUserGesture(action) != FALSE};
}

}  // namespace

void WebKitWebViewEngine::install() {
  WebView::setEngineFactory([](WebView& view) -> std::unique_ptr<WebViewEngine> {
    const WebKitLibrary* webkit = WebKitLibrary::get();
    if (webkit == nullptr) {
      return nullptr;  // a view without an engine shows nothing and loads nothing
    }
    return std::make_unique<WebKitWebViewEngine>(view, *webkit);
  });
}

WebKitWebViewEngine::WebKitWebViewEngine(WebView& view, const WebKitLibrary& webkit)
    : webkit_(webkit), view_(view), alive_(std::make_shared<bool>(true)) {
  // A plain cast, because the WEBKIT_WEB_VIEW macro would call a type function of the library,
  // which is reached only through the table.
  webView_ = reinterpret_cast<WebKitWebView*>(webkit_.webViewNew());
  // A new widget's reference is floating; sinking it makes it the engine's own, which the
  // destructor drops.
  g_object_ref_sink(webView_);
  gtk_widget_set_hexpand(GTK_WIDGET(webView_), FALSE);
  gtk_widget_set_vexpand(GTK_WIDGET(webView_), FALSE);
  g_signal_connect(webView_, "notify::title", G_CALLBACK(&WebKitWebViewEngine::titleChanged), this);
  g_signal_connect(webView_, "notify::estimated-load-progress",
                   G_CALLBACK(&WebKitWebViewEngine::progressChanged), this);
  g_signal_connect(webView_, "notify::uri", G_CALLBACK(&WebKitWebViewEngine::uriChanged), this);
  // The history list is an object of its own, so its handler is connected, and later disconnected,
  // apart from the widget's.
  g_signal_connect(webkit_.getBackForwardList(webView_), "changed",
                   G_CALLBACK(&WebKitWebViewEngine::historyChanged), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(&WebKitWebViewEngine::loadChanged), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(&WebKitWebViewEngine::loadFailed), this);
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(&WebKitWebViewEngine::decidePolicy), this);
  g_signal_connect(webView_, "create", G_CALLBACK(&WebKitWebViewEngine::create), this);
  g_signal_connect(webView_, "run-file-chooser", G_CALLBACK(&WebKitWebViewEngine::runFileChooser), this);
}

WebKitWebViewEngine::~WebKitWebViewEngine() {
  *alive_ = false;
  // Handlers go first, so that a signal raised by stopping the load does not reach an engine being
  // destroyed. The list is reached through the widget, so this must also come before the unref.
  g_signal_handlers_disconnect_by_data(webkit_.getBackForwardList(webView_), this);
  g_signal_handlers_disconnect_by_data(webView_, this);
  webkit_.stopLoading(webView_);
  g_object_unref(webView_);
}

void WebKitWebViewEngine::loadRequest(const URLRequest& request) {
  // WebKitGTK loads no request body: a POST with a body reaches the page as a submitted form instead
  // (the browser window does that).
  WebKitURIRequest* uriRequest = webkit_.uriRequestNew(request.url.absoluteString().c_str());
  webkit_.loadRequest(webView_, uriRequest);
  // The view does not take over the reference that uriRequestNew gave us.
  g_object_unref(uriRequest);
}

void WebKitWebViewEngine::goBack() {
  webkit_.goBack(webView_);
}

void WebKitWebViewEngine::goForward() {
  webkit_.goForward(webView_);
}

void WebKitWebViewEngine::reload() {
  webkit_.reload(webView_);
}

// The script runs asynchronously, and completion gets null on success or the error on failure; the
// script's own value is released unread.
void WebKitWebViewEngine::evaluateJavaScript(const std::string& script,
                                             std::function<void(Ref<Error> error)> completion) {
  // Travels as the callback's user data and is freed there. It refers to the function table and
  // not to the engine, so the call can be finished and its result released even after the engine
  // has gone.
  struct Pending {
    std::function<void(Ref<Error>)> completion;
    std::weak_ptr<bool> alive;
    const WebKitLibrary& webkit;
  };
  // The length is given, so a zero byte inside the script does not end it. The three nulls are the
  // script world (the page's own), the source address and the cancellable.
  webkit_.evaluateJavaScript(
      webView_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        JSCValue* value = pending->webkit.evaluateJavaScriptFinish(reinterpret_cast<WebKitWebView*>(source),
                                                                   result, &error);
        if (value) {
          g_object_unref(value);
        }
        Ref<Error> failure = error ? errorFrom(error) : nullptr;
        if (error) {
          g_error_free(error);
        }
        auto alive = pending->alive.lock();
        // lock gives null once the flag is freed; the flag's value covers a destructor that has
        // begun while someone still holds a copy.
        if (alive && *alive && pending->completion) {
          pending->completion(failure);
        }
      },
      new Pending{std::move(completion), alive_, webkit_});
}

void WebKitWebViewEngine::titleChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // The title may be null, as before a page has given one; the view then gets an empty string.
  const char* title = self->webkit_.getTitle(self->webView_);
  self->view_.noteTitle(title ? title : "");
}

void WebKitWebViewEngine::progressChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  self->view_.noteEstimatedProgress(self->webkit_.getEstimatedLoadProgress(self->webView_));
}

void WebKitWebViewEngine::uriChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  const char* uri = self->webkit_.getURI(self->webView_);
  self->view_.noteURL(uri ? uri : "");
}

// The signal's added item and removed items are not used: both flags are read afresh from the
// widget.
void WebKitWebViewEngine::historyChanged(WebKitBackForwardList*,
                                         WebKitBackForwardListItem*,
                                         gpointer,
                                         gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  self->view_.noteBackForward(self->webkit_.canGoBack(self->webView_),
                              self->webkit_.canGoForward(self->webView_));
}

void WebKitWebViewEngine::loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  // History may change without the list's own signal (a reload, a same-document move).
  self->view_.noteBackForward(self->webkit_.canGoBack(self->webView_),
                              self->webkit_.canGoForward(self->webView_));
  if (event == WEBKIT_LOAD_FINISHED) {
    if (auto delegate = self->view_.navigationDelegate()) {
      delegate->didFinishNavigation(self->view_);
    }
  }
}

// event is the stage the load had reached: an unknown host typically fails at WEBKIT_LOAD_STARTED
// and is reported as provisional, a connection lost after WEBKIT_LOAD_COMMITTED as a failed
// navigation. TRUE keeps WebKit from showing its own error page.
gboolean WebKitWebViewEngine::loadFailed(WebKitWebView*,
                                         WebKitLoadEvent event,
                                         char*,
                                         GError* error,
                                         gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  if (error && g_error_matches(error, self->webkit_.networkErrorQuark(), WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return TRUE;
  }
  if (auto delegate = self->view_.navigationDelegate()) {
    // A failure before the load committed is a provisional one.
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
      delegate->didFailProvisionalNavigation(self->view_, errorFrom(error));
    } else {
      delegate->didFailNavigation(self->view_, errorFrom(error));
    }
  }
  // The view shows no engine error page of its own: the delegate decides what is shown.
  return TRUE;
}

// TRUE promises WebKit an answer, now or later; FALSE leaves the decision to WebKit's default
// handling, as happens without a delegate or a readable action.
gboolean WebKitWebViewEngine::decidePolicy(WebKitWebView*,
                                           WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type,
                                           gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;  // new windows are the UI delegate's ("create"), responses the engine's
  }
  auto delegate = self->view_.navigationDelegate();
  // The cast holds because the type was checked above.
  WebKitNavigationAction* webAction =
      self->webkit_.navigationDecisionGetAction(reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
  auto action = navigationActionFrom(self->webkit_, webAction, true);
  if (!delegate || !action) {
    return FALSE;
  }
  // The delegate may answer after this handler has returned, so the decision is kept until then;
  // the answer drops this reference.
  g_object_ref(decision);
  // Shared, because a std::function can be copied and all copies must see the first answer. A
  // second one would otherwise drop the reference twice.
  auto answered = std::make_shared<bool>(false);
  delegate->decidePolicyForNavigationAction(
      self->view_, *action, [decision, answered, &webkit = self->webkit_](NavigationActionPolicy policy) {
        if (*answered) {
          return;
        }
        *answered = true;
        if (policy == NavigationActionPolicy::Allow) {
          webkit.policyDecisionUse(decision);
        } else {
          webkit.policyDecisionIgnore(decision);
        }
        g_object_unref(decision);
      });
  return TRUE;
}

GtkWidget* WebKitWebViewEngine::create(WebKitWebView*, WebKitNavigationAction* webAction, gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  auto delegate = self->view_.UIDelegate();
  // The request is for a new window, so it is marked as not for this view's main frame.
  auto action = navigationActionFrom(self->webkit_, webAction, false);
  if (delegate && action) {
    // WebKitGTK can only open a new window in a view made related to this one, which a pal::WebView is
    // not: whatever the delegate answers, no second view opens here. The delegate loads the request where
    // it wants it.
    delegate->createWebView(self->view_, *action);
  }
  return nullptr;
}

// TRUE tells WebKit that the request is handled here: answer settles it once, by selecting files
// or by cancelling, and may be called after this handler has returned.
gboolean WebKitWebViewEngine::runFileChooser(WebKitWebView*,
                                             WebKitFileChooserRequest* request,
                                             gpointer data) {
  auto* self = static_cast<WebKitWebViewEngine*>(data);
  g_object_ref(request);
  auto answer = [request, answered = std::make_shared<bool>(false),
                 &webkit = self->webkit_](std::optional<std::vector<URL>> urls) {
    if (*answered) {
      return;
    }
    *answered = true;
    std::vector<std::string> paths;
    // Only file URLs count: from one file URL and one https URL, a single path is left. No list,
    // an empty list or one without file URLs ends as a cancel below.
    if (urls) {
      for (const URL& url : *urls) {
        if (url.isFileURL()) {
          paths.push_back(url.path());
        }
      }
    }
    if (paths.empty()) {
      webkit.fileChooserCancel(request);
    } else {
      // These pointers lead into the strings of paths, which must stay unchanged until the call is
      // done. The closing null marks the array's end for WebKit.
      std::vector<const char*> files;
      for (const auto& path : paths) {
        files.push_back(path.c_str());
      }
      files.push_back(nullptr);
      webkit.fileChooserSelectFiles(request, files.data());
    }
    g_object_unref(request);
  };
  OpenPanelParameters parameters;
  parameters.allowsMultipleSelection = self->webkit_.fileChooserGetSelectMultiple(request);
  // Null means that the page named no types, and acceptedTypes stays empty. The array belongs to
  // the request and is not freed here.
  if (const gchar* const* types = self->webkit_.fileChooserGetMimeTypes(request)) {
    for (; *types; ++types) {
      parameters.acceptedTypes.emplace_back(*types);
    }
  }
  if (auto delegate = self->view_.UIDelegate()) {
    delegate->runOpenPanel(self->view_, parameters, answer);
  } else {
    // With nobody to ask, the request is cancelled at once, which also drops the reference taken
    // above.
    answer(std::nullopt);
  }
  return TRUE;
}

}  // namespace pal::gtk
