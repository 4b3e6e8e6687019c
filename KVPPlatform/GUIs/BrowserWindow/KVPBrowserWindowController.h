#pragma once
// KVPBrowserWindowController: the feedback window, the view kit's browser window with the application's own
// button images and a watch on its navigation: the feedback service signals a submitted form by navigating
// to its own URL scheme, upon which a success sheet is shown and the window closes when it is dismissed.
// Every navigation is allowed. Main thread only.

#include <functional>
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
  // Shows the success sheet for the service's scheme; always allows.
  void decidePolicyForNavigationAction(pal::WebView& webView,
                                       const pal::NavigationAction& action,
                                       DecisionHandler decisionHandler) override;

  // What the success sheet shows: an informational alert with one button.
  struct Alert {
    std::string messageText;
    std::string buttonTitle;
  };
  // Shows the alert as a sheet on the window and calls `dismissed` once the user dismissed it. The desktop
  // installs its presenter; without one the alert is only logged and counts as dismissed at once.
  using SheetPresenter = std::function<
      void(const pal::Ref<pal::Window>& window, const Alert& alert, std::function<void()> dismissed)>;
  static void setSheetPresenter(SheetPresenter presenter);

  std::string className() const override { return "KVPBrowserWindowController"; }

 private:
  void showSuccessSheet();
};
