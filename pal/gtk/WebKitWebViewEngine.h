#pragma once
// pal::gtk::WebKitWebViewEngine: the page engine of a pal::WebView on the desktop, a WebKitGTK web view.
// It reports title, progress, address and history to the pal view, asks the view's navigation delegate about
// each main-frame navigation, reports failed loads (a cancelled load, replaced by the next one, is no
// failure), turns new-window requests into the UI delegate's question and file inputs into its open panel.
// Main thread only.

#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "pal/gtk/WebKitLibrary.h"
#include "pal/ui/WebView.h"

namespace pal::gtk {

class WebKitWebViewEngine : public WebViewEngine {
 public:
  WebKitWebViewEngine(WebView& view, const WebKitLibrary& webkit);
  ~WebKitWebViewEngine() override;
  WebKitWebViewEngine(const WebKitWebViewEngine&) = delete;
  WebKitWebViewEngine& operator=(const WebKitWebViewEngine&) = delete;

  // Makes every later pal::WebView a WebKit one; WebKitGTK is loaded when the first one is made.
  static void install();

  void loadRequest(const URLRequest& request) override;
  void goBack() override;
  void goForward() override;
  void reload() override;
  void evaluateJavaScript(const std::string& script,
                          std::function<void(Ref<Error> error)> completion) override;
  void* nativeWidget() const override { return webView_; }

  WebKitWebView* webKitWebView() const { return webView_; }

 private:
  static void titleChanged(GObject*, GParamSpec*, gpointer self);
  static void progressChanged(GObject*, GParamSpec*, gpointer self);
  static void uriChanged(GObject*, GParamSpec*, gpointer self);
  static void historyChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer self);
  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, char* uri, GError* error, gpointer self);
  static gboolean decidePolicy(WebKitWebView*,
                               WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type,
                               gpointer self);
  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean runFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self);

  const WebKitLibrary& webkit_;       // loaded for the process's life
  WebView& view_;                     // owns this engine
  WebKitWebView* webView_ = nullptr;  // one reference held
  std::shared_ptr<bool> alive_;       // answers that arrive after the engine went are dropped
};

}  // namespace pal::gtk
