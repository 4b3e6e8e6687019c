#pragma once
// MZRBrowserWindowController: a small in-application web browser: a window with back, forward and reload
// buttons, a title field, a progress bar and a box that shows either the web view or an error view. It
// loads requests (a POST with a JSON body is sent as a submitted form of the page), opens links meant for a
// new window in the same view, answers file inputs with an open panel, shows the error view when a load
// fails and blanks the page when the window closes. Subclasses add their own window setup (windowDidLoad)
// and decide navigation policy as the web view's navigation delegate. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "KVPView/Cell/MZRHoverButton.h"
#include "KVPView/Sliders/MZRProgressIndicator.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/URLRequest.h"
#include "pal/ui/Control.h"
#include "pal/ui/TextField.h"
#include "pal/ui/WebView.h"
#include "pal/ui/Window.h"

class MZRBrowserWindowController : public pal::Object,
                                   public pal::ActionTarget,
                                   public pal::WebNavigationDelegate,
                                   public pal::WebUIDelegate {
 public:
  static constexpr pal::Size kContentSize{670, 500};
  static constexpr double kToolbarHeight = 40;
  static constexpr double kProgressHeight = 3;
  static constexpr const char* kBackgroundColor = "#2A2C30";
  // The error view's text (a localization key).
  static constexpr const char* kLoadFailedKey = "Web Page Load Failed";

  MZRBrowserWindowController();
  ~MZRBrowserWindowController() override;

  // The window, made with its layout on first use (then windowDidLoad runs once).
  const pal::Ref<pal::Window>& window();
  bool isWindowLoaded() const { return window_ != nullptr; }
  // The window setup: background, progress range, button actions and the web view's observations.
  virtual void windowDidLoad();
  // The page is blanked ("about:blank"), which stops whatever it played; the web view is kept.
  virtual void windowWillClose();

  void goForward(pal::Object* sender);
  void goBack(pal::Object* sender);
  void reload(pal::Object* sender);
  // A POST with a body is submitted as a form of the current page, anything else is loaded; then the web
  // view is shown in the box, the progress bar shows 0 and back and forward are disabled until the web view
  // says otherwise.
  void loadRequest(const pal::URLRequest& request);
  // The address of the request last given to loadRequest (none before the first).
  const std::optional<pal::URL>& requestedURL() const { return requestedURL_; }
  // The script that submits the request's JSON body as a form to its address. The address and the body
  // enter it only as escaped string literals, and the body is parsed as JSON inside the script.
  static std::string formPostScript(const pal::URLRequest& request);
  // A JavaScript string literal (double quotes) that stays one literal whatever the text holds: quotes,
  // backslashes, line ends, "</script>" and every control character are escaped.
  static std::string javaScriptStringLiteral(std::string_view text);
  void wkWebviewPostRequest(const pal::URLRequest& request);

  // The web view, made on first use (with this controller as its delegates).
  const pal::Ref<pal::WebView>& webView();

  // Outlets, set when the window loads.
  pal::Ref<pal::TextField> titleField() const { return titleField_.lock(); }
  pal::Ref<MZRProgressIndicator> progress() const { return progress_.lock(); }
  pal::Ref<MZRHoverButton> backwardButton() const { return backwardButton_.lock(); }
  pal::Ref<MZRHoverButton> forwardButton() const { return forwardButton_.lock(); }
  pal::Ref<MZRHoverButton> reloadButton() const { return reloadButton_.lock(); }
  pal::Ref<pal::View> contentBox() const { return contentBox_.lock(); }
  pal::Ref<pal::View> errorView() const { return errorView_.lock(); }
  // The view the box shows (the web view, the error view or none).
  pal::Ref<pal::View> contentBoxView() const;

  // pal::ActionTarget: "goBack:", "goForward:" and "reload:".
  bool performAction(std::string_view action, pal::Control& sender) override;

  // Navigation delegate: a failed load shows the error view. No navigation policy is decided here.
  bool respondsToDidFailProvisionalNavigation() const override { return true; }
  void didFailProvisionalNavigation(pal::WebView& webView, const pal::Ref<pal::Error>& error) override;
  void didFailNavigation(pal::WebView& webView, const pal::Ref<pal::Error>& error) override;
  // UI delegate: a navigation meant for a new window loads here; no second view is made.
  pal::Ref<pal::WebView> createWebView(pal::WebView& webView, const pal::NavigationAction& action) override;
  // An open panel as a sheet on the window (the parameters are not applied).
  void runOpenPanel(pal::WebView& webView,
                    const pal::OpenPanelParameters& parameters,
                    OpenPanelCompletion completion) override;

  std::string className() const override { return "MZRBrowserWindowController"; }

 protected:
  // The layout: the window and its outlets.
  virtual void loadWindowLayout();

 private:
  void observeValue(const std::string& keyPath);
  void showInBox(const pal::Ref<pal::View>& view);
  void showErrorView(const pal::Ref<pal::Error>& error);

  pal::Ref<pal::Window> window_;
  pal::Ref<pal::WebView> webView_;
  std::optional<pal::URL> requestedURL_;
  pal::Weak<pal::TextField> titleField_;
  pal::Weak<MZRProgressIndicator> progress_;
  pal::Weak<MZRHoverButton> backwardButton_;
  pal::Weak<MZRHoverButton> forwardButton_;
  pal::Weak<MZRHoverButton> reloadButton_;
  pal::Weak<pal::View> contentBox_;
  pal::Weak<pal::View> errorView_;
  pal::Ref<pal::View> errorViewHolder_;  // the layout's own reference: the error view is out of the tree most
                                         // of the time
  std::vector<pal::ObservationToken> observations_;
  pal::ObservationToken willCloseObservation_;
};
