#pragma once
// KVPBrowserWindowController: the feedback window, the view kit's browser window with the application's own
// button images and a watch on its navigation: the feedback service signals a submitted form by navigating
// to its own URL scheme, upon which a success sheet is shown and the window closes when it is dismissed.
// The window shows the feedback service's pages only: the origin of the page it was asked to load and the
// blank page; a web address elsewhere that the user follows opens in the desktop's browser, and anything
// else (files, the program's own scheme, other schemes) is refused. Main thread only.

#include <optional>
#include <string>

#include "KVPView/BrowserWindow/MZRBrowserWindowController.h"

class KVPBrowserWindowController : public MZRBrowserWindowController {
 public:
  // The feedback service's signal that the form was submitted (compared exactly).
  static constexpr const char* kSuccessScheme = "lurema";
  static constexpr const char* kSuccessMessageKey = "提交成功，谢谢你的反馈。";
  static constexpr const char* kSuccessButtonKey = "确定";
  static constexpr const char* kWindowLayoutName = "KVPBrowserWindowController";

  static pal::Ref<KVPBrowserWindowController> init();

  // The base's setup, then: no title text, the buttons' status images and tool tips, a plain blue bar.
  void windowDidLoad() override;
  // What becomes of a navigation to `target` while the window shows pages of `servicePage`'s origin.
  enum class Route {
    Load,           // the service's own page or the blank page: shown here
    Success,        // the service's signal: the success sheet, nothing is loaded
    OpenInBrowser,  // a web page elsewhere that the user asked for: the desktop's browser shows it
    Refuse,         // anything else: not shown anywhere
  };
  static Route routeFor(const pal::URL& target,
                        const std::optional<pal::URL>& servicePage,
                        bool userInitiated);

  // Shows the success sheet for the service's scheme; lets only the service's pages load here.
  void decidePolicyForNavigationAction(pal::WebView& webView,
                                       const pal::NavigationAction& action,
                                       DecisionHandler decisionHandler) override;
  // A link meant for a new window: the service's own pages load here, other web pages open in the
  // desktop's browser (the user clicked it), anything else is refused.
  pal::Ref<pal::WebView> createWebView(pal::WebView& webView, const pal::NavigationAction& action) override;

  std::string className() const override { return "KVPBrowserWindowController"; }

 private:
  // An informational alert with one button over the window (KVPDesktop); the window closes once it is
  // dismissed.
  void showSuccessSheet();
  // Carries out a route other than Load; answers whether the page may load here.
  bool follow(Route route, const pal::URL& target);
};
