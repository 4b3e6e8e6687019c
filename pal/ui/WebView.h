#pragma once
// pal::WebView: a view that shows web pages. The page engine is the desktop host's (installed as an engine
// factory); the view keeps what the engine reports (title, load progress, back and forward availability, the
// current address) as observable keys, and hands navigation questions and failures to its navigation
// delegate and new-window and file-upload requests to its user-interface delegate. Without an engine (a
// headless program) every load fails. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Error.h"
#include "pal/foundation/URLRequest.h"
#include "pal/ui/NativeView.h"

namespace pal {

class WebView;

// A navigation the page or the program asks for.
struct NavigationAction {
  URLRequest request;
  // False when the navigation would open a new window (a link with a target of a new window).
  bool targetsMainFrame = true;
  // The user asked for it (a click, a key), rather than the page's script or the program.
  bool userInitiated = false;
};

enum class NavigationActionPolicy { Cancel, Allow };

class WebNavigationDelegate {
 public:
  using DecisionHandler = std::function<void(NavigationActionPolicy)>;
  virtual ~WebNavigationDelegate() = default;
  // Every navigation of the main frame; the default allows it. The handler is called exactly once.
  virtual void decidePolicyForNavigationAction(WebView& webView,
                                               const NavigationAction& action,
                                               DecisionHandler decisionHandler);
  // Whether didFailProvisionalNavigation is implemented (a caller may ask before calling it).
  virtual bool respondsToDidFailProvisionalNavigation() const { return false; }
  // The page could not be reached (before anything of it was shown).
  virtual void didFailProvisionalNavigation(WebView& /*webView*/, const Ref<Error>& /*error*/) {}
  // The page failed after it had begun to show.
  virtual void didFailNavigation(WebView& /*webView*/, const Ref<Error>& /*error*/) {}
  virtual void didFinishNavigation(WebView& /*webView*/) {}
};

struct OpenPanelParameters {
  bool allowsMultipleSelection = false;
  bool allowsDirectories = false;
  // What the page's file input accepts: media types ("image/png", "image/*") and extensions with their
  // dot (".pdf"); empty: any file.
  std::vector<std::string> acceptedTypes;
};

class WebUIDelegate {
 public:
  // The chosen files, or nothing for a cancelled choice.
  using OpenPanelCompletion = std::function<void(std::optional<std::vector<URL>> urls)>;
  virtual ~WebUIDelegate() = default;
  // A navigation that would open a new window; the web view answered is where it would open. The default
  // answers none (the navigation is dropped).
  virtual Ref<WebView> createWebView(WebView& webView, const NavigationAction& action);
  // A file input of the page asks for files. The default cancels. The completion is called exactly once.
  virtual void runOpenPanel(WebView& webView,
                            const OpenPanelParameters& parameters,
                            OpenPanelCompletion completion);
};

struct WebViewConfiguration {
  // Plug-ins: the desktop's engine has none, so the flag is kept and has no effect.
  bool pluginsEnabled = false;
};

// What the desktop host supplies for one web view.
class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;
  virtual void loadRequest(const URLRequest& request) = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  // Runs the script in the current page; the completion gets the error, or nothing when it ran.
  virtual void evaluateJavaScript(const std::string& script,
                                  std::function<void(Ref<Error> error)> completion) = 0;
  virtual void* nativeWidget() const = 0;
};

class WebView : public NativeView {
 public:
  // Observable keys.
  static constexpr const char* kTitleKey = "title";
  static constexpr const char* kEstimatedProgressKey = "estimatedProgress";
  static constexpr const char* kCanGoBackKey = "canGoBack";
  static constexpr const char* kCanGoForwardKey = "canGoForward";
  static constexpr const char* kURLKey = "URL";
  // Errors of a view without an engine.
  static constexpr const char* kErrorDomain = "pal.WebView";
  static constexpr long kNoEngineError = 1;

  using EngineFactory = std::function<std::unique_ptr<WebViewEngine>(WebView& view)>;
  // The host's factory for every web view made later; nullptr leaves web views without an engine.
  static void setEngineFactory(EngineFactory factory);

  static Ref<WebView> make(Rect frame, const WebViewConfiguration& configuration);
  WebView(Rect frame, WebViewConfiguration configuration);
  ~WebView() override;

  const WebViewConfiguration& configuration() const { return configuration_; }

  void loadRequest(const URLRequest& request);
  void goBack();
  void goForward();
  void reload();
  void evaluateJavaScript(const std::string& script, std::function<void(Ref<Error> error)> completion);

  const std::string& title() const { return title_; }
  double estimatedProgress() const { return estimatedProgress_; }
  bool canGoBack() const { return canGoBack_; }
  bool canGoForward() const { return canGoForward_; }
  const std::string& URLString() const { return url_; }

  // Delegates are held weakly.
  void setNavigationDelegate(const Ref<WebNavigationDelegate>& delegate) { navigationDelegate_ = delegate; }
  Ref<WebNavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
  void setUIDelegate(const Ref<WebUIDelegate>& delegate) { uiDelegate_ = delegate; }
  Ref<WebUIDelegate> UIDelegate() const { return uiDelegate_.lock(); }

  // What the engine reports; each change is announced to the key's observers.
  void noteTitle(const std::string& title);
  void noteEstimatedProgress(double progress);
  void noteBackForward(bool canGoBack, bool canGoForward);
  void noteURL(const std::string& url);

  WebViewEngine* engine() const { return engine_.get(); }
  void* nativeWidget() const override { return engine_ ? engine_->nativeWidget() : nullptr; }

  Value valueForKey(std::string_view key) const override;
  std::string className() const override { return "pal::WebView"; }

 private:
  void failWithoutEngine();

  WebViewConfiguration configuration_;
  std::unique_ptr<WebViewEngine> engine_;
  std::string title_;
  double estimatedProgress_ = 0;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  std::string url_;
  Weak<WebNavigationDelegate> navigationDelegate_;
  Weak<WebUIDelegate> uiDelegate_;
};

}  // namespace pal
