// The feedback window with the desktop's web engine: the service's success scheme shows the sheet once and
// closes the window when the sheet is dismissed; other pages of the service load without a sheet; links to
// files, to the program's own scheme and to other sites never load in the window, and a link elsewhere
// meant for a new window goes to the desktop's browser.

#include <gtest/gtest.h>

#include <algorithm>

#include "KVPPlatform/GUIs/BrowserWindow/KVPBrowserWindowController.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "KVPView/tests/gui/BrowserWindowTestSupport.h"
#include "pal/gtk/WindowPresenter.h"

namespace {

class FeedbackWindow : public browsertest::WebEngineTest {
 protected:
  FeedbackWindow() {
    // The desktop host of every window, as in the program, so that closing reaches the GTK window.
    pal::Window::setHost(presenter);
    controller = KVPBrowserWindowController::init();
    controller->window()->orderFront();
  }
  ~FeedbackWindow() override {
    pal::Window::setHost(nullptr);
    presenter->closeAll();
  }

  void load(const std::string& path) {
    controller->loadRequest(pal::URLRequest::requestWithURL(*pal::URL::URLWithString(server.url(path))));
  }
  bool titleIs(const std::string& title) {
    return iterateUntil([&] { return controller->titleField()->stringValue() == title; });
  }

  InstalledTestDesktop desktop;
  const std::vector<TestDesktop::ShownAlert>& sheets = desktop->alerts;
  pal::Ref<KVPBrowserWindowController> controller;
  std::shared_ptr<pal::gtk::WindowPresenter> presenter = std::make_shared<pal::gtk::WindowPresenter>(nullptr);
};

TEST_F(FeedbackWindow, SuccessSchemeShowsTheSheetOnceAndDismissingItClosesTheWindow) {
  load("/page?title=Form");
  ASSERT_TRUE(titleIs("Form"));
  EXPECT_TRUE(sheets.empty()) << "an http page shows no sheet";

  controller->webView()->evaluateJavaScript("location.href = 'lurema://submitted?ok=1';", nullptr);
  ASSERT_TRUE(iterateUntil([&] { return !sheets.empty(); }));
  // The signal is not a page: the form stays under the sheet, no error view.
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
  EXPECT_EQ(controller->titleField()->stringValue(), "Form");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].over, controller->window().get());
  EXPECT_EQ(sheets[0].alert.style, KVPDesktop::AlertStyle::Informational);
  EXPECT_EQ(sheets[0].alert.message, "Submitted. Thank you for your feedback.");
  EXPECT_EQ(sheets[0].alert.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(controller->window()->isVisible());

  ASSERT_TRUE(desktop->answer(KVPDesktop::kFirstButtonResponse));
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

TEST_F(FeedbackWindow, OnlyTheServicesPagesLoadHereAndANewWindowLinkElsewhereGoesToTheBrowser) {
  const std::vector<std::string>& opened = desktop->openedURLs;
  std::vector<std::string> shown;
  auto seen =
      controller->webView()->addObserver(pal::WebView::kURLKey, pal::KeyValueObservingOptionNew,
                                         [&](pal::Object&, const std::string&, const pal::KeyValueChange&) {
                                           shown.push_back(controller->webView()->URLString());
                                         });
  // The service's page; its origin is this server's.
  load("/page?title=Service");
  ASSERT_TRUE(titleIs("Service"));
  const auto click = [&](const std::string& address, bool newWindow) {
    controller->webView()->evaluateJavaScript(
        "var a = document.createElement('a'); a.href = " +
            MZRBrowserWindowController::javaScriptStringLiteral(address) + ";" +
            (newWindow ? " a.target = '_blank';" : "") + " document.body.appendChild(a); a.click();",
        nullptr);
  };
  // Elsewhere: the same server under another name is another site.
  const std::string elsewhere = "http://localhost:" + std::to_string(server.port());
  click("file:///etc/hostname", false);
  click("kivoplayer://open?file=/etc/hostname", false);
  click(elsewhere + "/page?title=Elsewhere", false);
  click(elsewhere + "/page?title=Popup", true);
  ASSERT_TRUE(iterateUntil([&] {
    return std::find(opened.begin(), opened.end(), elsewhere + "/page?title=Popup") != opened.end();
  }));
  // A link for a new window on the service's own pages loads here; by then every click above was decided.
  click(server.url("/page?title=Here"), true);
  ASSERT_TRUE(titleIs("Here"));
  for (const auto& address : shown) {
    EXPECT_TRUE(address.rfind(server.url("/"), 0) == 0 || address == "about:blank") << address;
  }
  // Only web pages reach the browser: the file and the program's scheme went nowhere.
  for (const auto& address : opened) {
    EXPECT_EQ(address.rfind(elsewhere + "/", 0), 0u) << address;
  }
  EXPECT_TRUE(sheets.empty());
}

}  // namespace
