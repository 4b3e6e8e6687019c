// The feedback window with the desktop's web engine: the service's success scheme shows the sheet once and
// closes the window when the sheet is dismissed; other pages load without a sheet.

#include <gtest/gtest.h>

#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"
#include "KVPView/tests/gui/BrowserWindowTestSupport.h"
#include "pal/gtk/WindowPresenter.h"

namespace {

class FeedbackWindow : public browsertest::WebEngineTest {
 protected:
  FeedbackWindow() {
    KVPBrowserWindowController::setSheetPresenter([this](const pal::Ref<pal::Window>& window,
                                                         const KVPBrowserWindowController::Alert& alert,
                                                         std::function<void()> dismissed) {
      sheets.push_back({window, alert, std::move(dismissed)});
    });
    // The desktop host of every window, as in the program, so that closing reaches the GTK window.
    pal::Window::setHost(presenter);
    controller = KVPBrowserWindowController::init();
    controller->window()->orderFront();
  }
  ~FeedbackWindow() override {
    pal::Window::setHost(nullptr);
    presenter->closeAll();
    KVPBrowserWindowController::setSheetPresenter(nullptr);
  }

  void load(const std::string& path) {
    controller->loadRequest(pal::URLRequest::requestWithURL(*pal::URL::URLWithString(server.url(path))));
  }
  bool titleIs(const std::string& title) {
    return iterateUntil([&] { return controller->titleField()->stringValue() == title; });
  }

  struct Sheet {
    pal::Ref<pal::Window> window;
    KVPBrowserWindowController::Alert alert;
    std::function<void()> dismiss;
  };
  std::vector<Sheet> sheets;
  pal::Ref<KVPBrowserWindowController> controller;
  std::shared_ptr<pal::gtk::WindowPresenter> presenter = std::make_shared<pal::gtk::WindowPresenter>(nullptr);
};

TEST_F(FeedbackWindow, SuccessSchemeShowsTheSheetOnceAndDismissingItClosesTheWindow) {
  load("/page?title=Form");
  ASSERT_TRUE(titleIs("Form"));
  EXPECT_TRUE(sheets.empty()) << "an http page shows no sheet";

  controller->webView()->evaluateJavaScript("location.href = 'lurema://submitted?ok=1';", nullptr);
  ASSERT_TRUE(iterateUntil([&] { return !sheets.empty(); }));
  // The engine cannot show the scheme's address: the base shows its error view.
  ASSERT_TRUE(iterateUntil([&] { return controller->contentBoxView() == controller->errorView(); }));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].window, controller->window());
  EXPECT_EQ(sheets[0].alert.messageText, "Submitted. Thank you for your feedback.");
  EXPECT_EQ(sheets[0].alert.buttonTitle, "OK");
  EXPECT_TRUE(controller->window()->isVisible());

  sheets[0].dismiss();
  EXPECT_FALSE(controller->window()->isVisible());
  ASSERT_TRUE(iterateUntil([&] { return controller->webView()->URLString() == "about:blank"; }));
  EXPECT_EQ(sheets.size(), 1u);

  // The next feedback page loads in the same window, shown again.
  controller->window()->orderFront();
  EXPECT_TRUE(controller->window()->isVisible());
  load("/page?title=Again");
  ASSERT_TRUE(titleIs("Again"));
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
}

}  // namespace
