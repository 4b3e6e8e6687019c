// The browser window with the desktop's web engine against pages served on 127.0.0.1: titles and progress,
// history buttons, POST requests sent as forms, links meant for a new window, failed loads and closing.

#include <gtest/gtest.h>

#include "KVPView/BrowserWindow/MZRBrowserWindowController.h"
#include "KVPView/tests/gui/BrowserWindowTestSupport.h"
#include "pal/ui/WindowNotifications.h"

namespace {

using browsertest::WebEngineTest;

pal::URL url(const std::string& text) {
  auto parsed = pal::URL::URLWithString(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

pal::URLRequest post(const std::string& address, std::optional<std::string> body) {
  return pal::URLRequest{url(address), "POST", std::move(body)};
}

class BrowserWindow : public WebEngineTest {
 protected:
  BrowserWindow() {
    controller = std::make_shared<MZRBrowserWindowController>();
    host = std::make_unique<pal::gtk::HostWindow>(controller->window());
    host->show();
  }
  ~BrowserWindow() override { host.reset(); }

  bool titleIs(const std::string& title) {
    return iterateUntil([&] { return controller->titleField()->stringValue() == title; });
  }

  pal::Ref<MZRBrowserWindowController> controller;
  std::unique_ptr<pal::gtk::HostWindow> host;
};

TEST_F(BrowserWindow, GetPageShowsItsTitleAndTheProgressAndHistoryFollowTheWebView) {
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/page?title=First"))));
  // Right after the request: the web view in the box, progress 0 and shown, back and forward disabled.
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
  EXPECT_EQ(controller->progress()->doubleValue(), 0);
  EXPECT_FALSE(controller->progress()->isHidden());
  EXPECT_FALSE(controller->backwardButton()->isEnabled());
  EXPECT_FALSE(controller->forwardButton()->isEnabled());

  ASSERT_TRUE(titleIs("First"));
  ASSERT_TRUE(iterateUntil([&] { return controller->progress()->isHidden(); }));
  EXPECT_DOUBLE_EQ(controller->progress()->doubleValue(), 1.0);
  // The host placed the page's widget over the window, where the box is.
  host->syncNativeViews();
  ASSERT_EQ(host->nativeWidgets().size(), 1u);
  EXPECT_EQ(host->nativeWidgets()[0], controller->webView()->nativeWidget());

  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/page?title=Second"))));
  EXPECT_FALSE(controller->backwardButton()->isEnabled());
  ASSERT_TRUE(titleIs("Second"));
  ASSERT_TRUE(iterateUntil([&] { return controller->backwardButton()->isEnabled(); }));
  EXPECT_FALSE(controller->forwardButton()->isEnabled());

  // The buttons drive the web view's history.
  controller->backwardButton()->sendAction();
  ASSERT_TRUE(titleIs("First"));
  ASSERT_TRUE(iterateUntil([&] { return controller->forwardButton()->isEnabled(); }));
  controller->forwardButton()->sendAction();
  ASSERT_TRUE(titleIs("Second"));

  // A page without a title empties the field.
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/untitled"))));
  ASSERT_TRUE(titleIs(""));
}

TEST_F(BrowserWindow, PostBodyArrivesAsAFormWithExactlyTheValuesSent) {
  // Each value stays one value: quotes, a script end tag, backslashes, non-ASCII text and line ends
  // neither end the script's literal nor add fields. (A form sends every line end as CR LF.)
  const std::string body = R"({"a":"x'y","quote":"say \"hi\"","script":"</script><script>alert(1)</script>",)"
                           R"("slash":"back\\slash","text":"日本語 ✓ é","lines":"one\r\ntwo","amp":"a&b=c",)"
                           R"("number":42})";
  controller->loadRequest(post(server.url("/submit"), body));
  ASSERT_TRUE(titleIs("Received"));
  const auto posts = server.posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
  const std::map<std::string, std::vector<std::string>> expected = {
      {"a", {"x'y"}},
      {"quote", {"say \"hi\""}},
      {"script", {"</script><script>alert(1)</script>"}},
      {"slash", {"back\\slash"}},
      {"text", {"日本語 ✓ é"}},
      {"lines", {"one\r\ntwo"}},
      {"amp", {"a&b=c"}},
      {"number", {"42"}},
  };
  EXPECT_EQ(posts[0].fields, expected);
}

TEST_F(BrowserWindow, PostWithoutBodyGoesToTheWebViewAsItIs) {
  // The web engine loads it as a plain request (it carries no body to send).
  controller->loadRequest(post(server.url("/page?title=Plain"), std::nullopt));
  ASSERT_TRUE(titleIs("Plain"));
  EXPECT_TRUE(server.posts().empty());
}

TEST_F(BrowserWindow, PostBodyThatIsNotAJsonObjectShowsTheErrorView) {
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/page?title=Before"))));
  ASSERT_TRUE(titleIs("Before"));
  for (const char* body : {"[1,2]", "not json", "\"text\""}) {
    controller->loadRequest(post(server.url("/submit"), std::string(body)));
    EXPECT_EQ(controller->contentBoxView(), controller->webView());
    EXPECT_TRUE(iterateUntil([&] { return controller->contentBoxView() == controller->errorView(); }))
        << body;
  }
  EXPECT_TRUE(server.posts().empty());
}

TEST_F(BrowserWindow, LinkMeantForANewWindowLoadsInTheSameView) {
  auto* engine = static_cast<pal::gtk::WebKitWebViewEngine*>(controller->webView()->engine());
  // A script's click stands in for the user's, so the page may ask for the new window.
  webkit_settings_set_javascript_can_open_windows_automatically(
      webkit_web_view_get_settings(engine->webKitWebView()), TRUE);
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/opener"))));
  ASSERT_TRUE(titleIs("Opener"));
  bool ran = false;
  controller->webView()->evaluateJavaScript("document.getElementById('link').click();",
                                            [&](pal::Ref<pal::Error> error) {
                                              EXPECT_FALSE(error);
                                              ran = true;
                                            });
  ASSERT_TRUE(titleIs("Opened"));
  EXPECT_TRUE(ran);
  EXPECT_EQ(controller->webView()->URLString(), server.url("/page?title=Opened"));
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
}

TEST_F(BrowserWindow, StoppedServerGivesTheErrorViewAndTheNextLoadTheWebViewAgain) {
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/page?title=Up"))));
  ASSERT_TRUE(titleIs("Up"));
  const std::string address = server.url("/page?title=Again");
  server.stop();
  controller->loadRequest(pal::URLRequest::requestWithURL(url(address)));
  ASSERT_TRUE(iterateUntil([&] { return controller->contentBoxView() == controller->errorView(); }));
  // The page's widget leaves the window with its view.
  host->syncNativeViews();
  EXPECT_TRUE(host->nativeWidgets().empty());

  browsertest::PageServer other;
  controller->loadRequest(pal::URLRequest::requestWithURL(url(other.url("/page?title=Back"))));
  EXPECT_EQ(controller->contentBoxView(), controller->webView());
  ASSERT_TRUE(titleIs("Back"));
}

TEST_F(BrowserWindow, ClosingTheWindowBlanksThePageAndKeepsTheWebView) {
  controller->loadRequest(pal::URLRequest::requestWithURL(url(server.url("/page?title=Playing"))));
  ASSERT_TRUE(titleIs("Playing"));
  const auto webView = controller->webView();
  host->close();
  ASSERT_TRUE(iterateUntil([&] { return webView->URLString() == "about:blank"; }));
  EXPECT_EQ(controller->webView(), webView);
}

}  // namespace
